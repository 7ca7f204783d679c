// The edit page's data layer boot in headless Chromium against the real
// lectorin-server, on the benchmark novel (1,000 paragraphs, 1,000,000
// characters): prints the time from the start of the boot to `booting` false,
// the requests it made, and whether any was sent twice for the same key. It
// reports; it does not fail on a missed target.
//
//   node bench/client-boot/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { bundleEntry } from "../lib/bundle.mjs";
import { buildNovel } from "../lib/novel.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";

const RUNS = 5;
const TARGET_MS = 1500;
const here = path.dirname(fileURLToPath(import.meta.url));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

// One boot in a fresh page: its time and the calls it sent.
async function boot(browser, url, script, docId) {
  const requests = [];
  // The bench script is injected inline, which the page's security policy forbids.
  const context = await browser.newContext({ bypassCSP: true });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error));
  await page.goto(`${url}/`);
  try {
    await page.addScriptTag({ content: script });
    if (problems.length > 0) throw problems[0];
    page.on("request", (request) => {
      const address = new URL(request.url());
      if (address.pathname.startsWith("/api/"))
        requests.push(`${address.pathname} ${request.postData() ?? ""}`);
    });
    const ms = await page.evaluate(
      ([id]) => window.runBoot(id, "novel"),
      [docId],
    );
    // templates.list was asked before the boot started.
    const bootRequests = requests.filter(
      (entry) => !entry.startsWith("/api/templates.list"),
    );
    return { ms, requests: bootRequests };
  } finally {
    await context.close();
  }
}

const server = await startServer(
  process.argv[2] ? { binary: process.argv[2] } : {},
);
const browser = await launchBrowser();
try {
  const script = await bundleEntry(path.join(here, "entry.ts"), "clientBoot");
  const { docId } = await buildNovel(server.url);
  const runs = [];
  for (let i = 0; i < RUNS; i++)
    runs.push(await boot(browser, server.url, script, docId));
  const ms = median(runs.map((run) => run.ms));
  const { requests } = runs[0];
  const duplicates = requests.length - new Set(requests).size;
  const row = (fields) => console.log(markdownRow("client-boot", fields));
  console.log(`Edit page data layer boot: benchmark novel, ${RUNS} cold boots`);
  console.log(markdownHeader);
  row({
    figure: "boot to booting false, median",
    ...measured(ms, 0, "ms"),
    target: `< ${TARGET_MS} ms`,
    status: verdict(ms < TARGET_MS),
  });
  row({
    figure: "boot to booting false, slowest",
    ...measured(Math.max(...runs.map((run) => run.ms)), 0, "ms"),
  });
  row({ figure: "requests made", value: requests.length });
  row({
    figure: "requests sent twice for one key",
    value: duplicates,
    target: "0",
    status: verdict(duplicates === 0),
  });
} finally {
  await browser.close();
  await server.stop();
}
process.exit(0);
