// Search benchmark: finding and replacing across the benchmark novel.
// The novel gets two more versions per paragraph (five in all), the newest of
// every other paragraph carrying a Latin word, so that there is a Latin word to
// find, every stored version to search and a word in 500 paragraphs to replace.
// Then, in headless Chromium, the longest frame while the search panel draws
// its hits. It reports; it does not fail on a missed target.
//
// Usage: node bench/search/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import { performance } from "node:perf_hooks";
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { callApi, mapPool } from "../lib/http.mjs";
import { buildNovel, novelShape, paragraphText } from "../lib/novel.mjs";
import {
  markdownHeader,
  markdownRow,
  measured,
  verdict,
} from "../lib/results.mjs";
import { median, percentile } from "../lib/stats.mjs";

const kWarmUpCalls = 20;
const kTimedCalls = 200;
const kAllVersionsCalls = 30;
const kReplaceRuns = 3;
const kConcurrency = 8;
const kChineseWord = "林远"; // a name the novel's sentences use throughout
const kLatinWord = "Lantern";
const kLatinQuery = "lantern"; // found by folding case
const kOtherWord = "Lamp";
const kFrameTargetMs = 16;

function log(line) {
  process.stderr.write(`${line}\n`);
}

// The version with the Latin word: the current text with the word in place
// of its first characters, so its length stays at the novel's.
function withLatinWord(text) {
  return `${kLatinWord} ${text.slice(kLatinWord.length + 1)}`;
}

// Versions 4 and 5 of every paragraph; the 5th, now current, of every other
// paragraph holds the Latin word once.
async function addVersions(url, docId, chapters) {
  const paragraphs = chapters.flatMap((chapter, c) =>
    chapter.paragraphIds.map((paragraphId, p) => ({
      chapterId: chapter.id,
      paragraphId,
      c,
      p,
    })),
  );
  const current = novelShape.versionsPerParagraph - 1;
  await mapPool(
    paragraphs,
    kConcurrency,
    async ({ chapterId, paragraphId, c, p }, index) => {
      const text = paragraphText(c, p, current);
      const ids = { docId, chapterId, paragraphId };
      await callApi(url, "paragraphDrafts.create", {
        ...ids,
        content: `${text.slice(0, -1)}！`,
      });
      await callApi(url, "paragraphDrafts.create", {
        ...ids,
        content: index % 2 === 0 ? withLatinWord(text) : text,
      });
    },
  );
  return paragraphs.length / 2;
}

async function timedSearch(url, body, warmUp, timed) {
  const times = [];
  let reply;
  for (let i = 0; i < warmUp + timed; i++) {
    const started = performance.now();
    reply = await callApi(url, "documents.search", body);
    const ms = performance.now() - started;
    if (i >= warmUp) times.push(ms);
  }
  return {
    p50: percentile(times, 50),
    p99: percentile(times, 99),
    total: reply.total,
  };
}

// Replaces the Latin word and back again, timing each; every run must
// change the expected number of paragraphs.
async function timedReplaceAll(url, docId, expected) {
  const seconds = [];
  let [from, to] = [kLatinWord, kOtherWord];
  for (let run = 0; run < kReplaceRuns; run++) {
    const started = performance.now();
    const reply = await callApi(url, "documents.replace", {
      docId,
      query: from,
      replacement: to,
      caseSensitive: true,
    });
    seconds.push((performance.now() - started) / 1000);
    if (reply.versions.length !== expected) {
      throw new Error(
        `replace-all changed ${reply.versions.length} paragraphs, expected ${expected}`,
      );
    }
    [from, to] = [to, from];
  }
  return median(seconds);
}

// In the page: from now on, the work of every frame, from its animation
// frame callbacks to the first task after its paint.
function installFrameProbe() {
  window.__frames = [];
  window.__probing = true;
  const frame = () => {
    if (!window.__probing) return;
    const start = performance.now();
    const channel = new MessageChannel();
    channel.port1.onmessage = () =>
      window.__frames.push(performance.now() - start);
    channel.port2.postMessage(null);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// In the page: waits until the list of hits stops growing (every part drawn
// and painted), ends the probe and answers how many rows were drawn.
async function whenListDrawn() {
  let rows = -1;
  for (let still = 0; still < 10;) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const now = document.querySelectorAll(".search-hit").length;
    still = now === rows ? still + 1 : 0;
    rows = now;
  }
  window.__probing = false;
  return rows;
}

// Opens the novel, searches it in the panel and answers the longest frame
// while the hits were drawn, and how many were drawn.
async function measurePanel(url, docId) {
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 820 },
    });
    const page = await context.newPage();
    await page.goto(`${url}/#/pages/edit/index?docId=${docId}`);
    await page.locator(".fulltext-row .row-count").waitFor({ timeout: 60_000 });
    await page.locator(".sidebar-search").click();
    const query = page.locator(".search-panel .search-field").first();
    await query.waitFor();
    await page.evaluate(installFrameProbe);
    await query.fill(kChineseWord);
    await page.locator(".search-hit").first().waitFor({ timeout: 60_000 });
    const listed = await page.evaluate(whenListDrawn);
    const frames = await page.evaluate(() => window.__frames);
    await context.close();
    return { longest: Math.max(...frames), listed };
  } finally {
    await browser.close();
  }
}

const ms = (value) => measured(value, 2, "ms");

async function main() {
  const server = await startServer(
    process.argv[2] ? { binary: process.argv[2] } : {},
  );
  try {
    log("building the benchmark novel…");
    const { docId, chapters } = await buildNovel(server.url);
    const latinParagraphs = await addVersions(server.url, docId, chapters);
    log("searching…");
    const chinese = await timedSearch(
      server.url,
      { docId, query: kChineseWord },
      kWarmUpCalls,
      kTimedCalls,
    );
    const latin = await timedSearch(
      server.url,
      { docId, query: kLatinQuery },
      kWarmUpCalls,
      kTimedCalls,
    );
    if (latin.total !== latinParagraphs)
      throw new Error(`"${kLatinQuery}" found ${latin.total} times`);
    const all = await timedSearch(
      server.url,
      { docId, query: kChineseWord, scope: "all" },
      3,
      kAllVersionsCalls,
    );
    log("replacing…");
    const replaceSeconds = await timedReplaceAll(
      server.url,
      docId,
      latinParagraphs,
    );
    log("drawing the hits in the panel…");
    const panel = await measurePanel(server.url, docId);

    console.log(
      `Search on the benchmark novel, 5 versions per paragraph; "${kLatinWord}" in ${latinParagraphs} paragraphs`,
    );
    console.log(markdownHeader);
    const row = (fields) => console.log(markdownRow("search", fields));
    const latency = (label, figures, p50Target, p99Target) => {
      row({
        figure: `${label} p50`,
        ...ms(figures.p50),
        target: `< ${p50Target} ms`,
        status: verdict(figures.p50 < p50Target),
      });
      if (p99Target) {
        row({
          figure: `${label} p99`,
          ...ms(figures.p99),
          target: `< ${p99Target} ms`,
          status: verdict(figures.p99 < p99Target),
        });
      }
    };
    latency(`"${kChineseWord}" (${chinese.total} hits)`, chinese, 30, 100);
    latency(`"${kLatinQuery}" (${latin.total} hits)`, latin, 30, 100);
    latency(`"${kChineseWord}" in every version (${all.total} hits)`, all, 150);
    const replace = measured(replaceSeconds, 3, "s");
    row({
      figure: `replace all in ${latinParagraphs} paragraphs`,
      ...replace,
      target: "< 1 s",
      status: verdict(replaceSeconds < 1),
    });
    row({
      figure: `longest frame drawing ${panel.listed} hits in the panel`,
      ...ms(panel.longest),
      target: `<= ${kFrameTargetMs} ms`,
      status: verdict(panel.longest <= kFrameTargetMs),
    });
  } finally {
    await server.stop();
  }
  process.exit(0); // the keep-alive sockets would otherwise hold the process open
}

await main();
