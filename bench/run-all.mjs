// `make bench`: runs every benchmark in turn, each printing its own table,
// then prints one table of every figure against its target. A bench that
// fails is marked "failed" and the rest still run; the exit status is 1 when
// any failed (a missed target is reported, never a failure).
//
//   node bench/run-all.mjs <path-to-lectorin-server> <build-dir>
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const kBenchTimeoutMs = 30 * 60 * 1000; // far beyond the slowest bench

function benches(server, buildDir) {
  const node = (name, ...args) => ({ name, command: process.execPath, args: [path.join(here, name, "run.mjs"), ...args] });
  return [
    node("server", server),
    node("stats", server),
    node("ai-stream", server),
    node("load", server),
    node("export", server),
    node("client-load", server),
    node("client-boot", server),
    node("editor-typing", server),
    node("compare", server),
    node("snapshot-store", server),
    node("search", server),
    node("ai-render"),
    { name: "shell-start", command: path.join(here, "shell-start", "run"), args: [buildDir] },
    { name: "app-memory", command: path.join(here, "app-memory", "run"), args: [buildDir] },
  ];
}

// Runs one bench in a process group of its own, so that a bench that hangs
// can be ended with the servers and browsers it started; resolves with why
// it failed, or null.
function run({ command, args }, env) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { stdio: "inherit", env, detached: true });
    const end = (signal) => {
      try {
        process.kill(-child.pid, signal);
      } catch {
        // already gone
      }
    };
    const timer = setTimeout(() => end("SIGKILL"), kBenchTimeoutMs);
    const interrupted = () => {
      end("SIGTERM");
      process.exit(130);
    };
    process.on("SIGINT", interrupted).on("SIGTERM", interrupted);
    const settle = (failure) => {
      clearTimeout(timer);
      process.off("SIGINT", interrupted).off("SIGTERM", interrupted);
      resolve(failure);
    };
    child.on("error", (error) => settle(`could not start: ${error.message}`));
    child.on("exit", (code, signal) => {
      end("SIGKILL"); // whatever it left behind
      settle(code === 0 ? null : signal ? `killed by ${signal}` : `exit status ${code}`);
    });
  });
}

function readRows(file) {
  if (!fs.existsSync(file)) return [];
  return fs
    .readFileSync(file, "utf8")
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

function shownValue({ value, unit }) {
  return `${value} ${unit ?? ""}`.trim();
}

function printSummary(rows) {
  const columns = ["bench", "figure", "value", "target", "status"];
  const cells = rows.map((row) => [row.bench, row.figure, shownValue(row), row.target ?? "", row.status ?? ""]);
  const escape = (text) => String(text).replaceAll("|", "\\|");
  console.log(`| ${columns.join(" | ")} |`);
  console.log(`| ${columns.map(() => "---").join(" | ")} |`);
  for (const line of cells) console.log(`| ${line.map(escape).join(" | ")} |`);
  const count = (status) => rows.filter((row) => row.status === status).length;
  console.log(`\n${count("ok")} ok, ${count("over")} over, ${count("failed")} failed`);
}

async function main() {
  const [server, buildDir] = process.argv.slice(2);
  if (!server || !buildDir) {
    console.error("usage: node bench/run-all.mjs <path-to-lectorin-server> <build-dir>");
    process.exit(2);
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lectorin-bench-results-"));
  const file = path.join(folder, "results.jsonl");
  const env = { ...process.env, BENCH_RESULTS: file };
  const rows = [];
  let failed = 0;
  try {
    for (const bench of benches(path.resolve(server), buildDir)) {
      console.log(`\n## ${bench.name}\n`);
      fs.rmSync(file, { force: true });
      const failure = await run(bench, env);
      const recorded = readRows(file);
      rows.push(...recorded);
      if (failure || recorded.length === 0) {
        failed += 1;
        rows.push({ bench: bench.name, figure: "(the bench did not finish)", value: failure ?? "no figures", status: "failed" });
      }
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log("\n## All benchmarks\n");
  printSummary(rows);
  process.exit(failed > 0 ? 1 : 0);
}

await main();
