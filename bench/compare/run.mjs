// Comparing two versions of a text in the document editor, in headless
// Chromium against the real lectorin-server, on the benchmark novel: one
// paragraph with two 100,000-character versions and one with two
// 1,000-character versions, each pair differing in 1 % of its sentences.
// Prints the time from the click on "compare with current" in a version
// tab's menu to the comparison drawn, inline and side by side. It reports;
// it does not fail on a missed target.
//
//   node bench/compare/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { callApi } from "../lib/http.mjs";
import { buildNovel, prng, sentence } from "../lib/novel.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";
import { median } from "../lib/stats.mjs";

const RUNS = 7;
const CHANGED_SHARE = 0.01;
const cases = [
  { name: "100,000", length: 100_000, target: 300 },
  { name: "1,000", length: 1_000, target: 30 },
];

// A text of the novel's sentences, exactly `length` characters, a line break
// every twenty sentences; and the same with 1 % of its sentences reworded
// (two characters replaced in each, so both stay within the paragraph limit).
function versionPair(length, seed) {
  const random = prng(seed);
  const sentences = [];
  let total = 0;
  while (total < length) {
    const next = sentence(random) + (sentences.length % 20 === 19 ? "\n" : "");
    sentences.push(next);
    total += next.length;
  }
  const older = sentences.join("").slice(0, length - 1) + "。";
  const every = Math.round(1 / CHANGED_SHARE);
  const reworded = sentences.map((text, index) =>
    index % every === every >> 1 ? text.slice(0, 2) + "忽而" + text.slice(4) : text,
  );
  const newer = reworded.join("").slice(0, length - 1) + "。";
  return { older, newer, changed: Math.floor(sentences.length / every) || 1 };
}

// In the page: clicks the first entry of the open tab menu ("compare with
// current") and waits for the comparison's text, then for the next painted
// frame; returns the milliseconds.
function timeComparison() {
  return new Promise((resolve) => {
    const start = performance.now();
    document.querySelector(".tab-menu [role=menuitem]").click();
    const check = () => {
      if (!document.querySelector(".comparison .diff-text")) return requestAnimationFrame(check);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - start);
        channel.port2.postMessage(null);
      });
    };
    check();
  });
}

async function measure(page, paragraphId, length) {
  await page.locator(`[data-paragraph-id="${paragraphId}"] .paragraph-label`).click();
  await page.waitForFunction(
    (expected) => document.querySelector(".editor-textarea textarea")?.value.length === expected,
    length,
  );
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    // The second tab: the older of the pair, beside the current newer one.
    await page.locator("[data-version-tab='1']").click({ button: "right" });
    await page.locator(".tab-menu").waitFor();
    times.push(await page.evaluate(timeComparison));
    await page.getByRole("button", { name: "返回编辑" }).click();
    await page.locator(".editor-textarea textarea").waitFor();
  }
  return times;
}

const server = await startServer(process.argv[2] ? { binary: process.argv[2] } : {});
const browser = await launchBrowser();
try {
  const { docId, chapters } = await buildNovel(server.url);
  const chapter = chapters[0];
  const pairs = [];
  for (const [index, entry] of cases.entries()) {
    const paragraphId = chapter.paragraphIds[index];
    const pair = versionPair(entry.length, 7 + index);
    for (const content of [pair.older, pair.newer]) {
      await callApi(server.url, "paragraphDrafts.create", { docId, chapterId: chapter.id, paragraphId, content });
    }
    pairs.push({ ...entry, paragraphId, changed: pair.changed });
  }

  const context = await browser.newContext({ locale: "zh-CN", viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  await page.goto(`${server.url}/#/pages/edit/index?docId=${docId}`);
  await page.locator(".fulltext-row .row-count").waitFor({ timeout: 60_000 });
  await page.locator(".chapter-block").first().locator(".chapter-toggle").click();

  const results = [];
  for (const layout of ["inline", "side"]) {
    await page.evaluate((chosen) => localStorage.setItem("lectorin-compare-layout", JSON.stringify({ data: chosen })), layout);
    for (const pair of pairs) results.push({ layout, pair, times: await measure(page, pair.paragraphId, pair.length) });
  }

  console.log(
    `Comparing versions: benchmark novel; two versions of ${pairs.map((pair) => pair.name).join(" and of ")} characters, ` +
      `1 % of their sentences reworded; menu click to the comparison drawn, ${RUNS} runs each`,
  );
  console.log(markdownHeader);
  for (const { layout, pair, times } of results) {
    const typical = median(times);
    const where = layout === "inline" ? "inline" : "side by side";
    const row = (fields) => console.log(markdownRow("compare", fields));
    row({
      figure: `${pair.name} characters, ${where}, median`,
      ...measured(typical, 1, "ms"),
      ...(layout === "inline" ? { target: `< ${pair.target} ms`, status: verdict(typical < pair.target) } : {}),
    });
    row({ figure: `${pair.name} characters, ${where}, slowest`, ...measured(Math.max(...times), 1, "ms") });
  }
  await context.close();
} finally {
  await browser.close();
  await server.stop();
}
process.exit(0);
