// Opening the benchmark novel (1,000 paragraphs, 1,000,000 characters) in
// headless Chromium against the real lectorin-server: the time from loading
// the edit page to editable (the sidebar drawn and the editor taking keys on
// the paragraph the writer left off at), and, for reference, the data layer's
// boot alone (to `booting` false), the requests it made, and whether any was
// sent twice for the same key. It reports; it does not fail on a missed target.
//
//   node bench/client-boot/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { bundleEntry } from "../lib/bundle.mjs";
import { buildNovel, novelShape } from "../lib/novel.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";

const RUNS = 5;
const TARGET_MS = 1000;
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

// In the page: the milliseconds since the navigation began once the sidebar
// is drawn and the paragraph's editor holds its text and takes keys; false before.
function editableSince(length) {
  const field = document.querySelector(".editor-textarea textarea");
  const ready =
    document.querySelector(".chapter-block") &&
    field &&
    !field.disabled &&
    !field.readOnly &&
    field.value.length === length;
  return ready ? performance.now() : false;
}

// The writer opens the novel once and picks `paragraph` in the sidebar; the
// page keeps that as the novel's last view. Gives the browser storage then.
async function leaveOffAt(browser, url, docId, paragraph) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 820 },
  });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/#/pages/edit/index?docId=${docId}`);
    await page.locator(".fulltext-row .row-count").waitFor({ timeout: 60_000 });
    await page
      .locator(`[data-chapter-id="${paragraph.chapterId}"] .chapter-toggle`)
      .click();
    await page
      .locator(`[data-paragraph-id="${paragraph.paragraphId}"] .paragraph-label`)
      .click();
    await page.waitForFunction(editableSince, paragraph.length, {
      timeout: 60_000,
    });
    return await context.storageState();
  } finally {
    await context.close();
  }
}

// One opening of the edit page in a fresh browser context (no cache) that
// holds `storage`, the way a reopened novel comes back where the writer left off.
async function openToEditable(browser, url, docId, paragraph, storage) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 820 },
    storageState: storage,
  });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/#/pages/edit/index?docId=${docId}`);
    const since = await page.waitForFunction(editableSince, paragraph.length, {
      polling: "raf",
      timeout: 60_000,
    });
    return since.jsonValue();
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
  const { docId, chapters } = await buildNovel(server.url);
  // A paragraph half-way through the novel.
  const chapter = chapters[Math.floor(chapters.length / 2)];
  const paragraph = {
    chapterId: chapter.id,
    paragraphId: chapter.paragraphIds[0],
    length: novelShape.currentLength,
  };
  const storage = await leaveOffAt(browser, server.url, docId, paragraph);
  const editable = [];
  for (let i = 0; i < RUNS; i++)
    editable.push(
      await openToEditable(browser, server.url, docId, paragraph, storage),
    );
  const runs = [];
  for (let i = 0; i < RUNS; i++)
    runs.push(await boot(browser, server.url, script, docId));
  const ms = median(runs.map((run) => run.ms));
  const { requests } = runs[0];
  const duplicates = requests.length - new Set(requests).size;
  const row = (fields) => console.log(markdownRow("client-boot", fields));
  const openMs = median(editable);
  console.log(`Opening the benchmark novel: ${RUNS} cold openings`);
  console.log(markdownHeader);
  row({
    figure: "opening to editable, median",
    ...measured(openMs, 0, "ms"),
    target: `≤ ${TARGET_MS} ms`,
    status: verdict(openMs <= TARGET_MS),
  });
  row({
    figure: "opening to editable, slowest",
    ...measured(Math.max(...editable), 0, "ms"),
  });
  row({
    figure: "data layer boot to booting false, median",
    ...measured(ms, 0, "ms"),
  });
  row({
    figure: "data layer boot to booting false, slowest",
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
