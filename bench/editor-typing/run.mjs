// Typing in the document editor in headless Chromium against the real
// lectorin-server, on the benchmark novel (1,000 paragraphs, 1,000,000
// characters) with one paragraph grown to 99,800 characters (100,000 after typing): prints the time
// from each key's input event to the next paint over 200 keys, beside the
// same keys typed in a bare <textarea> holding the same text in the same run
// (on a busy machine the ratio is the figure that counts), the time to switch
// between two paragraphs and the time to show the full text. It reports; it
// does not fail on a missed target.
//
//   node bench/editor-typing/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { callApi } from "../lib/http.mjs";
import { buildNovel, paragraphText } from "../lib/novel.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";
import { median, percentile } from "../lib/stats.mjs";

const KEYS = 200;
const SWITCHES = 6;
const FULLTEXT_RUNS = 3;
// Typing 200 keys brings it to the paragraph limit of 100,000 characters.
const LONG_LENGTH = 100_000 - KEYS;
const TARGET_RATIO = 1.1; // × the bare textarea

// 100,000 characters of the novel's own prose.
function longText() {
  let text = "";
  for (let v = 0; text.length < LONG_LENGTH; v++)
    text += paragraphText(0, 0, v % 3) + "\n";
  return text.slice(0, LONG_LENGTH);
}

// In the page: records, for every key-down, the time from the event to the
// frame after it has been painted (a task posted from the next animation frame).
function installProbe() {
  window.__latencies = [];
  document.addEventListener(
    "keydown",
    (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () =>
          window.__latencies.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    },
    true,
  );
}

// In the page: clicks `selector` and waits for `done` (a function source) to
// hold, then for the next painted frame; returns the milliseconds.
function timeClick([selector, doneSource]) {
  const done = new Function(`return (${doneSource})();`);
  return new Promise((resolve) => {
    const start = performance.now();
    document.querySelector(selector).click();
    const check = () => {
      if (!done()) return requestAnimationFrame(check);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - start);
        channel.port2.postMessage(null);
      });
    };
    check();
  });
}

// Presses KEYS letters in the focused field at the end of its text; gives
// each key's time to the next paint.
async function typeKeys(page, selector) {
  await page.locator(selector).focus();
  await page.evaluate((query) => {
    const element = document.querySelector(query);
    element.setSelectionRange(element.value.length, element.value.length);
  }, selector);
  await page.evaluate(installProbe);
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(String.fromCharCode(97 + (i % 26)));
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  return page.evaluate(() => window.__latencies);
}

// The same keys in a bare <textarea> of the editor's size holding `text`.
async function typeInBareTextarea(context, text) {
  const page = await context.newPage();
  await page.setContent(
    '<!doctype html><html><body style="margin:0"><textarea style="width:900px;height:700px"></textarea></body></html>',
  );
  await page.evaluate((value) => {
    document.querySelector("textarea").value = value;
  }, text);
  const latencies = await typeKeys(page, "textarea");
  await page.close();
  return latencies;
}

const valueLength = (length) =>
  `() => document.querySelector(".editor-textarea textarea")?.value.length === ${length}`;

const server = await startServer(
  process.argv[2] ? { binary: process.argv[2] } : {},
);
const browser = await launchBrowser();
try {
  const { docId, chapters } = await buildNovel(server.url);
  const [longId, shortId] = chapters[0].paragraphIds;
  const content = longText();
  await callApi(server.url, "paragraphDrafts.create", {
    docId,
    chapterId: chapters[0].id,
    paragraphId: longId,
    content,
  });

  const context = await browser.newContext({
    viewport: { width: 1280, height: 820 },
  });
  const page = await context.newPage();
  await page.goto(`${server.url}/#/pages/edit/index?docId=${docId}`);
  await page.locator(".fulltext-row .row-count").waitFor({ timeout: 60_000 });
  await page
    .locator(".chapter-block")
    .first()
    .locator(".chapter-toggle")
    .click();

  const longRow = `[data-paragraph-id="${longId}"] .paragraph-label`;
  const shortRow = `[data-paragraph-id="${shortId}"] .paragraph-label`;
  await page.locator(longRow).click();
  await page.waitForFunction(valueLength(LONG_LENGTH));

  const switches = [];
  for (let i = 0; i < SWITCHES; i++) {
    switches.push(
      await page.evaluate(timeClick, [shortRow, valueLength(1000)]),
    );
    switches.push(
      await page.evaluate(timeClick, [longRow, valueLength(LONG_LENGTH)]),
    );
  }

  const fullText = [];
  for (let i = 0; i < FULLTEXT_RUNS; i++) {
    fullText.push(
      await page.evaluate(timeClick, [
        ".fulltext-row",
        `() => (document.querySelector(".editor-readonly")?.textContent.length ?? 0) > 1000000`,
      ]),
    );
    await page.evaluate(timeClick, [longRow, valueLength(LONG_LENGTH)]);
  }

  // Type at the end of the long paragraph, one key at a time, then the same
  // keys in a bare textarea.
  const field = page.locator(".editor-textarea textarea");
  const latencies = await typeKeys(page, ".editor-textarea textarea");
  const typed = await field.evaluate((element) => element.value.length);
  if (typed !== LONG_LENGTH + KEYS)
    console.log(
      `note: ${typed - LONG_LENGTH} of ${KEYS} keys reached the text`,
    );
  const bare = await typeInBareTextarea(context, content);

  const p95 = percentile(latencies, 95);
  const bareP95 = percentile(bare, 95);
  const ratio = p95 / bareP95;
  console.log(
    `Editor typing: benchmark novel, typing a paragraph from ${LONG_LENGTH} to ${typed} characters`,
  );
  const row = (fields) => console.log(markdownRow("editor-typing", fields));
  console.log(markdownHeader);
  row({
    figure: `key to next paint, p50 (${KEYS} keys)`,
    ...measured(median(latencies), 1, "ms"),
  });
  row({
    figure: "key to next paint, p95",
    ...measured(p95, 1, "ms"),
  });
  row({
    figure: "bare <textarea> with the same text, key to next paint p95",
    ...measured(bareP95, 1, "ms"),
  });
  row({
    figure: "key to next paint p95, editor vs bare <textarea>",
    ...measured(ratio, 2, "×"),
    target: `≤ ${TARGET_RATIO}×`,
    status: verdict(ratio <= TARGET_RATIO),
  });
  row({
    figure: `switch between two paragraphs, median (${switches.length})`,
    ...measured(median(switches), 0, "ms"),
  });
  row({
    figure: "switch between two paragraphs, slowest",
    ...measured(Math.max(...switches), 0, "ms"),
  });
  row({
    figure: `show the full text, median (${FULLTEXT_RUNS})`,
    ...measured(median(fullText), 0, "ms"),
  });
  await context.close();
} finally {
  await browser.close();
  await server.stop();
}
process.exit(0);
