// A bench's page script: its entry bundled with the client's own Vite into one
// script, held in memory, to be injected into a page of the real server.
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const clientDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../packages/client");

// `entry` is a plain TypeScript file (no JSX); `name` the global it may define.
export async function bundleEntry(entry, name) {
  const require = createRequire(path.join(clientDir, "package.json"));
  const { build } = await import(require.resolve("vite"));
  const result = await build({
    root: clientDir,
    configFile: false,
    logLevel: "silent",
    // Library mode leaves this to the host; the page has no `process`.
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: true,
      target: "es2022",
      lib: {
        entry,
        formats: ["iife"],
        name,
        fileName: () => `${name}.js`,
      },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  return outputs[0].output.find((chunk) => chunk.type === "chunk").code;
}
