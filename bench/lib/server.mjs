// Starts and stops lectorin-server for the benchmarks, each in a temporary
// home of its own so no benchmark touches the writer's real data.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";
import { callApi } from "./http.mjs";
import { median } from "./stats.mjs";

const kStartTimeoutMs = 10000;
const kStopTimeoutMs = 10000;
const kTicksPerSecond = 100; // Linux USER_HZ

export function makeHome() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "lectorin-bench-"));
}

export function removeHome(home) {
  fs.rmSync(home, { recursive: true, force: true });
}

// A port nobody listens on right now (the kernel picks it).
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function spawnServer(binary, home, port, extraEnv = {}) {
  const env = {
    ...extraEnv,
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: path.join(home, "data"),
    LECTORIN_CONFIG_DIR: path.join(home, "config"),
    HOST: "127.0.0.1",
    PORT: String(port),
  };
  const child = spawn(binary, [], { env, stdio: ["ignore", "ignore", "inherit"] });
  child.exited = new Promise((resolve) => child.once("exit", resolve));
  return child;
}

// One GET / on a fresh connection; resolves with the status, rejects when
// nothing listens yet.
function getRoot(url) {
  return new Promise((resolve, reject) => {
    const req = http.get(new URL("/", url), { agent: false }, (res) => {
      res.resume();
      res.on("end", () => resolve(res.statusCode));
    });
    req.on("error", reject);
  });
}

// Polls GET / every millisecond until the server answers it.
async function waitForAnswer(child, url) {
  const deadline = performance.now() + kStartTimeoutMs;
  let exited = false;
  child.exited.then(() => (exited = true));
  while (performance.now() < deadline) {
    if (exited) throw new Error(`lectorin-server exited with code ${child.exitCode} before answering`);
    try {
      if ((await getRoot(url)) === 200) return;
    } catch {
      // not listening yet
    }
    await sleep(1);
  }
  throw new Error(`lectorin-server did not answer GET / within ${kStartTimeoutMs} ms`);
}

async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), kStopTimeoutMs);
  await child.exited;
  clearTimeout(timer);
}

// Starts the server in `home` (a new temporary one when not given) and
// waits until it answers. The caller owns `home` when it passed one.
// `env` adds variables, e.g. LECTORIN_WEB_ROOT.
export async function startServer(binary, { home, env } = {}) {
  const ownHome = !home;
  const dir = home ?? makeHome();
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const startedAt = Date.now();
  const child = spawnServer(binary, dir, port, env);
  try {
    await waitForAnswer(child, url);
  } catch (error) {
    await stopChild(child);
    throw error;
  }
  const stop = async () => {
    await stopChild(child);
    if (ownHome) removeHome(dir);
  };
  return { url, pid: child.pid, home: dir, startedAt, stop };
}

// The port answers before the database is open; this waits for the latter.
export async function whenDataReady(url) {
  await callApi(url, "documents.list");
}

// Right after opening its database the server copies it to a backup,
// holding the database meanwhile; timings that should not include that copy
// wait for the backup written since the server started.
export async function whenStartupBackupDone(server) {
  const folder = path.join(server.home, "data", "lectorin", "backups");
  const deadline = performance.now() + kStartTimeoutMs;
  while (performance.now() < deadline) {
    if (newestBackupTime(folder) >= server.startedAt) return;
    await sleep(10);
  }
  throw new Error(`no start-up backup appeared in ${folder}`);
}

function newestBackupTime(folder) {
  if (!fs.existsSync(folder)) return 0;
  const finished = fs.readdirSync(folder).filter((name) => name.endsWith(".db"));
  return Math.max(0, ...finished.map((name) => fs.statSync(path.join(folder, name)).mtimeMs));
}

// Peak resident memory of a live process, in bytes (VmHWM of /proc/<pid>/status).
export function peakRssBytes(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  const line = status.split("\n").find((l) => l.startsWith("VmHWM:"));
  if (!line) throw new Error(`no VmHWM for process ${pid}`);
  return Number(line.match(/(\d+)\s*kB/)[1]) * 1024;
}

// CPU time (user + system) a live process has used so far, in seconds.
export function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / kTicksPerSecond;
}

// Milliseconds from spawning the server until it answers GET /.
async function timeOneStart(binary, home) {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const started = performance.now();
  const child = spawnServer(binary, home, port);
  try {
    await waitForAnswer(child, url);
    return performance.now() - started;
  } finally {
    await stopChild(child);
  }
}

// Median start-up time over `runs` starts. Without `home`, each start gets
// a new empty home; with it, every start opens the data already there.
export async function medianStartMs(binary, runs, { home } = {}) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const dir = home ?? makeHome();
    try {
      times.push(await timeOneStart(binary, dir));
    } finally {
      if (!home) removeHome(dir);
    }
  }
  return { median: median(times), times };
}
