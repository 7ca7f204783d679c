// Passes the shell start-up benchmark's output through unchanged and records
// its medians (the lines after "medians of N runs:") for the summary of
// `make bench`, as the Node benches do.
//
//   shell_start_bench | node bench/shell-start/record.mjs
import readline from "node:readline";
import { recordFigure } from "../lib/results.mjs";

// "  shell RSS:   41.2 MiB   target < 60 MiB   met", "  web process RSS / PSS:   180.1 / 95.3 MiB"
const medianLine = /^\s+([^:(]+):\s+([\d.]+(?: \/ [\d.]+)?) (s|MiB)(?:\s+target (.+?)\s+(met|MISSED))?\s*$/;

let inMedians = false;
for await (const line of readline.createInterface({ input: process.stdin })) {
  console.log(line);
  if (line.startsWith("medians of")) inMedians = true;
  const match = inMedians && medianLine.exec(line);
  if (!match) continue;
  const [, figure, value, unit, target = "", mark] = match;
  recordFigure("shell-start", {
    figure,
    value: value.includes("/") ? value : Number(value),
    unit,
    target,
    status: mark === undefined ? "" : mark === "met" ? "ok" : "over",
  });
}
