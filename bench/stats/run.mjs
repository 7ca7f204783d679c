// Writing statistics benchmark: `documents.stats` on the benchmark novel with
// 5 versions per paragraph whose saves are spread over the last 60 days, as
// the goals panel and the head bar ask for it. Target: p50 under 100 ms.
//
// Usage: node bench/stats/run.mjs <path-to-lectorin-server>
import { execFileSync } from "node:child_process";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { callApi, mapPool } from "../lib/http.mjs";
import { buildNovel, novelShape, paragraphText } from "../lib/novel.mjs";
import { makeHome, removeHome, startServer, whenDataReady } from "../lib/server.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";
import { median, percentile } from "../lib/stats.mjs";

const kBench = "stats";
const kVersionsPerParagraph = 5;
const kSpreadDays = 60;
const kWarmUpCalls = 10;
const kTimedCalls = 100;
const kTargetMs = 100;

function log(line) {
  process.stderr.write(`${line}\n`);
}

// Two more saves per paragraph after the novel's three, the last one its
// current text again, so the novel stays 1,000,000 characters.
async function addVersions(url, novel) {
  const paragraphs = novel.chapters.flatMap((chapter, c) =>
    chapter.paragraphIds.map((paragraphId, p) => ({ chapterId: chapter.id, paragraphId, c, p })),
  );
  const extra = kVersionsPerParagraph - novelShape.versionsPerParagraph;
  await mapPool(paragraphs, 8, async ({ chapterId, paragraphId, c, p }) => {
    for (let v = novelShape.versionsPerParagraph - extra; v < novelShape.versionsPerParagraph; v++) {
      const content = paragraphText(c, p, v);
      await callApi(url, "paragraphDrafts.create", { docId: novel.docId, chapterId, paragraphId, content });
    }
  });
}

// Moves every save, in the order it was made, onto the last 60 days (the
// server only ever stamps "now"); done on the stopped server's database.
function spreadOverDays(home) {
  const database = path.join(home, "data", "lectorin", "lectorin.db");
  const spread = (table) => `
    UPDATE ${table} SET time_created = strftime('%Y-%m-%dT%H:%M:%fZ', 'now',
      printf('-%d seconds', ((SELECT max(rowid) FROM ${table}) - rowid) * ${kSpreadDays * 86400} /
                            (SELECT max(rowid) FROM ${table})));`;
  execFileSync("sqlite3", [database, spread("paragraph_drafts") + spread("word_changes")]);
}

async function timedStats(url, docId) {
  const started = performance.now();
  const stats = await callApi(url, "documents.stats", { docId });
  return { ms: performance.now() - started, stats };
}

const binary = process.argv[2];
if (!binary) {
  console.error("usage: node bench/stats/run.mjs <path-to-lectorin-server>");
  process.exit(2);
}

const home = makeHome();
try {
  let server = await startServer(binary, { home });
  await whenDataReady(server.url);
  log("building the benchmark novel with 5 versions per paragraph…");
  const novel = await buildNovel(server.url);
  await addVersions(server.url, novel);
  await server.stop();
  spreadOverDays(home);
  server = await startServer(binary, { home });
  await whenDataReady(server.url);

  for (let i = 0; i < kWarmUpCalls; i++) await timedStats(server.url, novel.docId);
  const times = [];
  let last;
  for (let i = 0; i < kTimedCalls; i++) {
    const { ms, stats } = await timedStats(server.url, novel.docId);
    times.push(ms);
    last = stats;
  }
  await server.stop();

  const written = last.perDay.reduce((sum, day) => sum + day.added, 0);
  if (last.perDay.length !== 30 || written === 0 || last.total === 0) {
    throw new Error(`documents.stats gave no figures: ${JSON.stringify(last).slice(0, 300)}`);
  }
  const p50 = median(times);
  console.log(`\n### ${kBench}: documents.stats on the benchmark novel, ${kVersionsPerParagraph} versions per paragraph over ${kSpreadDays} days\n`);
  console.log(markdownHeader);
  console.log(
    markdownRow(kBench, {
      figure: "documents.stats p50",
      ...measured(p50, 2, "ms"),
      target: `< ${kTargetMs} ms`,
      status: verdict(p50 < kTargetMs),
    }),
  );
  console.log(markdownRow(kBench, { figure: "documents.stats p99", ...measured(percentile(times, 99), 2, "ms") }));
  console.log(markdownRow(kBench, { figure: "total (words)", value: last.total }));
  console.log(markdownRow(kBench, { figure: "added over the last 30 days (words)", value: written }));
} finally {
  removeHome(home);
}
process.exit(0); // the keep-alive sockets would otherwise hold the process open
