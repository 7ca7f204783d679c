// What the build put where, read from Vite's manifest in dist-h5.
import fs from "node:fs";
import path from "node:path";
import { webRoot } from "./server.mjs";

export function readManifest() {
  return JSON.parse(fs.readFileSync(path.join(webRoot, ".vite/manifest.json"), "utf8"));
}

// The chunk addresses a source module needs before it runs: its own chunk and
// everything it imports statically, transitively.
export function staticClosure(manifest, source) {
  const files = new Set();
  const visit = (key) => {
    const chunk = manifest[key];
    if (!chunk || files.has(`/${chunk.file}`)) return;
    files.add(`/${chunk.file}`);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  visit(source);
  return files;
}

// The chunks only the given page needs: none of them belongs on the home page.
export function pageOnlyChunks(source, homeSource = "pages/index/index.tsx") {
  const manifest = readManifest();
  const home = new Set([...staticClosure(manifest, "index.html"), ...staticClosure(manifest, homeSource)]);
  return new Set([...staticClosure(manifest, source)].filter((file) => !home.has(file)));
}
