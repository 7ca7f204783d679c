// Every bench prints its own table for a person to read. When BENCH_RESULTS
// names a file, each row is also appended there as one JSON line
// {bench, figure, value, unit, target, status}, which bench/run-all.mjs
// gathers into one table at the end of `make bench`.
//
// `status` is "ok" or "over" against the target, "" for a figure shown for
// reference only.
import fs from "node:fs";

export function recordFigure(bench, { figure, value, unit = "", target = "", status = "" }) {
  const file = process.env.BENCH_RESULTS;
  if (!file) return;
  fs.appendFileSync(file, `${JSON.stringify({ bench, figure, value, unit, target, status })}\n`);
}

// "ok" or "over", for a figure with a target.
export function verdict(met) {
  return met ? "ok" : "over";
}

// Records one row and returns it as a line of the bench's markdown table
// (figure | value | target | ok/over). `shown` is the value as the table
// prints it, when that is more than the number and its unit.
export function markdownRow(bench, { figure, value, unit = "", shown, target = "", status = "" }) {
  recordFigure(bench, { figure, value, unit, target, status });
  return `| ${figure} | ${shown ?? `${value} ${unit}`.trim()} | ${target} | ${status} |`;
}

// A measured number as a row takes it: rounded to `digits` decimals, in
// `unit`, shown the way the tables print it ("12.35 ms").
export function measured(value, digits, unit) {
  return { value: Number(value.toFixed(digits)), unit, shown: `${value.toFixed(digits)} ${unit}` };
}

// The header of such a table.
export const markdownHeader = "| figure | value | target | |\n| --- | --- | --- | --- |";

