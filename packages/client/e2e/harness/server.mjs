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
  });
  const reply = await response.json();
  if (!reply.success) throw new Error(`documents.list failed: ${reply.error}`);
}

export async function startServer({ binary = serverBinary() } = {}) {
  if (!fs.existsSync(path.join(webRoot, "index.html"))) {
    throw new Error(`no front-end build in ${webRoot}: run npm run build first`);
  }
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "lectorin-e2e-"));
  const child = spawn(binary, [], {
    env: {
      PATH: process.env.PATH,
      HOME: home,
      HOST: "127.0.0.1",
      LECTORIN_CONFIG_DIR: path.join(home, "config"),
      XDG_DATA_HOME: path.join(home, "data"),
      LECTORIN_NO_KEYRING: "1",
      LECTORIN_WEB_ROOT: webRoot,
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill("SIGTERM");
      await exited;
    }
    fs.rmSync(home, { recursive: true, force: true });
  };
  try {
    const url = await waitForAddress(child);
    await waitForData(url);
    return { url, home, pid: child.pid, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
