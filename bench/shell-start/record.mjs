// Passes a native benchmark's output through unchanged and records its
// figures (the lines after the one beginning with `marker`, "medians of" by
// default) under the bench's name for the summary of `make bench`, as the
// Node benches do.
//
//   shell_start_bench | node bench/shell-start/record.mjs
//   app_memory_bench | node bench/shell-start/record.mjs app-memory "app-memory:"
import readline from "node:readline";
import { recordFigure } from "../lib/results.mjs";

// "  shell RSS:   41.2 MiB   target < 60 MiB   met", "  web process RSS / PSS:   180.1 / 95.3 MiB"
const medianLine = /^\s+([^:(]+):\s+([\d.]+(?: \/ [\d.]+)?) (s|MiB)(?:\s+target (.+?)\s+(met|MISSED))?\s*$/;

const [bench = "shell-start", marker = "medians of"] = process.argv.slice(2);
let inMedians = false;
for await (const line of readline.createInterface({ input: process.stdin })) {
  console.log(line);
  if (line.startsWith(marker)) inMedians = true;
  const match = inMedians && medianLine.exec(line);
  if (!match) continue;
  const [, figure, value, unit, target = "", mark] = match;
  recordFigure(bench, {
    figure,
    value: value.includes("/") ? value : Number(value),
    unit,
    target,
    status: mark === undefined ? "" : mark === "met" ? "ok" : "over",
  });
}
