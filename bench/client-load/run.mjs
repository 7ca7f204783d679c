// Home page load in headless Chromium against the real lectorin-server:
// prints the first contentful paint (median of cold loads) and the
// JavaScript the page loads, gzip-compressed, against their targets. It
// reports; it does not fail on a missed target.
//
//   node bench/client-load/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import zlib from "node:zlib";
import { launchBrowser, openPage } from "../../packages/client/e2e/harness/browser.mjs";
import { pageOnlyChunks } from "../../packages/client/e2e/harness/build.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";

const RUNS = 7;
const JS_TARGET_BYTES = 120 * 1024;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

// One cold load in a fresh profile: its FCP and the scripts it fetched.
async function loadHome(browser, url) {
  const scripts = [];
  const { page, context } = await openPage(browser, `${url}/`, {
    onRequest: (request) => {
      if (request.resourceType() === "script") scripts.push(request);
    },
  });
  try {
    await page.locator(".works-card").waitFor();
    // The paint entry can arrive a little after the content shows.
    const fcp = await page.evaluate(
      () =>
        new Promise((resolve) =>
          new PerformanceObserver((list) => {
            const entry = list.getEntriesByName("first-contentful-paint")[0];
            if (entry) resolve(entry.startTime);
          }).observe({ type: "paint", buffered: true }),
        ),
    );
    const bodies = await Promise.all(
      scripts.map(async (request) => ({
        path: new URL(request.url()).pathname,
        body: await (await request.response()).body(),
      })),
    );
    return { fcp, bodies };
  } finally {
    await context.close();
  }
}

const server = await startServer(process.argv[2] ? { binary: process.argv[2] } : {});
const browser = await launchBrowser();
try {
  const loads = [];
  for (let i = 0; i < RUNS; i++) loads.push(await loadHome(browser, server.url));
  const fcp = median(loads.map((load) => load.fcp));
  const { bodies } = loads[0];
  const raw = bodies.reduce((sum, { body }) => sum + body.length, 0);
  const gzip = bodies.reduce((sum, { body }) => sum + zlib.gzipSync(body, { level: 9 }).length, 0);
  const editorChunks = pageOnlyChunks("pages/edit/index.tsx");
  const editorLoaded = bodies.filter(({ path }) => editorChunks.has(path)).map(({ path }) => path);

  const kb = (bytes) => measured(bytes / 1024, 1, "KB");
  const row = (fields) => console.log(markdownRow("client-load", fields));
  console.log(`Home page load: ${RUNS} cold loads, scripts: ${bodies.map(({ path }) => path).join(", ")}`);
  console.log(markdownHeader);
  row({ figure: "first contentful paint, median", ...measured(fcp, 0, "ms") });
  row({ figure: "JavaScript loaded, raw", ...kb(raw) });
  row({
    figure: "JavaScript loaded, gzip",
    ...kb(gzip),
    target: `≤ ${kb(JS_TARGET_BYTES).shown}`,
    status: verdict(gzip <= JS_TARGET_BYTES),
  });
  row({
    figure: "editor chunks loaded",
    value: editorLoaded.length ? editorLoaded.join(", ") : "none",
    target: "none",
    status: verdict(editorLoaded.length === 0),
  });
} finally {
  await browser.close();
  await server.stop();
}
