// Starts the real lectorin-server over the built front end (dist-h5), in a
// temporary home of its own so no test touches the writer's data.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const clientDir = path.resolve(fileURLToPath(import.meta.url), "../../..");
const repoDir = path.resolve(clientDir, "../..");
export const webRoot = path.join(clientDir, "dist-h5");

const START_TIMEOUT_MS = 15_000;
const STOP_GRACE_MS = 5_000;

// LECTORIN_SERVER names the binary; by default the one `make build` makes.
export function serverBinary() {
  return process.env.LECTORIN_SERVER ?? path.join(repoDir, "build/server/lectorin-server");
}

function waitForAddress(child) {
  return new Promise((resolve, reject) => {
    let output = "";
    const timer = setTimeout(
      () => reject(new Error(`lectorin-server printed no address within ${START_TIMEOUT_MS} ms`)),
      START_TIMEOUT_MS,
    );
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = output.match(/listening on (http:\/\/127\.0\.0\.1:\d+)\//);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`lectorin-server exited with code ${code} before listening`));
    });
  });
}

// The port answers before the database is open; calls wait for it.
async function waitForData(url) {
  const response = await fetch(`${url}/api/documents.list`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: "{}",
    signal: AbortSignal.timeout(START_TIMEOUT_MS),
  });
  const reply = await response.json();
  if (!reply.success) throw new Error(`documents.list failed: ${reply.error}`);
}

function launch(binary, home, dataDir, port) {
  return spawn(binary, [], {
    env: {
      PATH: process.env.PATH,
      HOME: home,
      HOST: "127.0.0.1",
      ...(port ? { PORT: String(port) } : {}),
      LECTORIN_CONFIG_DIR: path.join(home, "config"),
      XDG_DATA_HOME: dataDir,
      LECTORIN_NO_KEYRING: "1",
      LECTORIN_WEB_ROOT: webRoot,
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
}

// `dataHome` replaces the data home (XDG_DATA_HOME) inside the temporary home,
// for tests that put the data on a file system of their own. `kill` ends the
// server as the shell does (SIGKILL unless told); `restart` starts it again
// on the same port over the same data, as a page that stays open would see it.
export async function startServer({ binary = serverBinary(), dataHome } = {}) {
  if (!fs.existsSync(path.join(webRoot, "index.html"))) {
    throw new Error(`no front-end build in ${webRoot}: run npm run build first`);
  }
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "lectorin-e2e-"));
  const dataDir = dataHome ?? path.join(home, "data");
  let child;
  let exited;
  const start = async (port) => {
    child = launch(binary, home, dataDir, port);
    exited = new Promise((resolve) => child.once("exit", resolve));
    const url = await waitForAddress(child);
    await waitForData(url);
    return url;
  };
  const kill = async (signal = "SIGKILL") => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill(signal);
    // A server that hangs on SIGTERM must not hang the suite with it.
    const timer = setTimeout(() => child.kill("SIGKILL"), STOP_GRACE_MS);
    await exited;
    clearTimeout(timer);
  };
  const stop = async () => {
    await kill("SIGTERM");
    fs.rmSync(home, { recursive: true, force: true });
  };
  try {
    const server = { url: await start(), home, dataDir: path.join(dataDir, "lectorin"), stop, kill };
    server.pid = child.pid;
    server.restart = async () => {
      await kill();
      await start(new URL(server.url).port);
      server.pid = child.pid;
    };
    return server;
  } catch (error) {
    await stop();
    throw error;
  }
}
