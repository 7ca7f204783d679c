// Server benchmark: builds the benchmark novel, then measures what the
// writer feels with it open and prints one table of figures against their
// targets. It reports; it does not fail on a missed target.
//
// Usage: node bench/server/run.mjs <path-to-lectorin-server>
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { callApi, mapPool, request } from "../lib/http.mjs";
import { buildNovel } from "../lib/novel.mjs";
import {
  cpuSeconds,
  makeHome,
  medianStartMs,
  peakRssBytes,
  removeHome,
  startServer,
  whenDataReady,
  whenStartupBackupDone,
} from "../lib/server.mjs";
import { measured, recordFigure, verdict } from "../lib/results.mjs";
import { median, percentile } from "../lib/stats.mjs";

const kWarmUpCalls = 200;
const kTimedCalls = 2000;
const kOpeningRuns = 5;
const kOpeningInFlight = 5;
const kStartRuns = 10;
const kDraftsShown = 6; // versions the page shows per paragraph

function log(line) {
  process.stderr.write(`${line}\n`);
}

// Same seeded generator idea as the novel: the paragraphs asked for are the same every run.
function seededIndex(seed) {
  let state = seed;
  return (count) => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return state % count;
  };
}

function allParagraphs(novel) {
  return novel.chapters.flatMap((chapter) =>
    chapter.paragraphIds.map((paragraphId) => ({ chapterId: chapter.id, paragraphId })),
  );
}

async function timed(work) {
  const started = performance.now();
  const result = await work();
  return { ms: performance.now() - started, result };
}

function checkDraftsReply({ status, body }) {
  const reply = JSON.parse(body);
  if (status !== 200 || !reply.success || reply.data.length === 0) {
    throw new Error(`paragraphDrafts.list failed: ${body.slice(0, 200)}`);
  }
}

// (a) Sequential keep-alive calls, the two kinds taking turns so both see
// the same conditions. Only the round trip is timed; replies are checked after.
async function measureLatency(url, novel) {
  const paragraphs = allParagraphs(novel);
  const pick = seededIndex(42);
  const draftsList = () => {
    const body = JSON.stringify({ docId: novel.docId, ...paragraphs[pick(paragraphs.length)], limit: kDraftsShown });
    return request(url, "/api/paragraphDrafts.list", { method: "POST", body });
  };
  const root = () => request(url, "/");
  const rootMs = [];
  const listMs = [];
  for (let i = 0; i < kWarmUpCalls + kTimedCalls; i++) {
    const rootCall = await timed(root);
    const listCall = await timed(draftsList);
    if (rootCall.result.status !== 200) throw new Error(`GET / answered ${rootCall.result.status}`);
    checkDraftsReply(listCall.result);
    if (i < kWarmUpCalls) continue;
    rootMs.push(rootCall.ms);
    listMs.push(listCall.ms);
  }
  return {
    root: { p50: percentile(rootMs, 50), p99: percentile(rootMs, 99) },
    list: { p50: percentile(listMs, 50), p99: percentile(listMs, 99) },
  };
}

// (b) The calls the page makes to open a document, `kOpeningInFlight` at a time.
async function openDocument(url, docId) {
  const [chapters] = await Promise.all([
    callApi(url, "chapters.list", { docId }),
    callApi(url, "attachments.list", { docId }),
  ]);
  const lists = await mapPool(chapters, kOpeningInFlight, (chapter) =>
    callApi(url, "paragraphs.list", { docId, chapterId: chapter.id }),
  );
  const paragraphs = lists.flatMap((list, i) => list.map((p) => ({ chapterId: chapters[i].id, paragraphId: p.id })));
  await mapPool(paragraphs, kOpeningInFlight, (paragraph) =>
    callApi(url, "paragraphDrafts.list", { docId, ...paragraph, limit: kDraftsShown }),
  );
  return 2 + chapters.length + paragraphs.length;
}

// Also notes the CPU time the server and this client spent, to tell which
// side the wall time goes to.
async function measureOpening(server, docId) {
  const seconds = [];
  let calls = 0;
  const serverBefore = cpuSeconds(server.pid);
  const clientBefore = process.cpuUsage();
  for (let run = 0; run < kOpeningRuns; run++) {
    const { ms, result } = await timed(() => openDocument(server.url, docId));
    seconds.push(ms / 1000);
    calls = result;
  }
  const client = process.cpuUsage(clientBefore);
  return {
    median: median(seconds),
    calls,
    serverCpu: (cpuSeconds(server.pid) - serverBefore) / kOpeningRuns,
    clientCpu: (client.user + client.system) / 1e6 / kOpeningRuns,
  };
}

// `value` is a measured() figure; the row is also recorded for the summary.
function row(figure, value, target, ok) {
  const status = ok === undefined ? "" : verdict(ok);
  recordFigure("server", { figure: figure.trim(), value: value.value, unit: value.unit, target, status });
  return { figure, value: value.shown, target, verdict: status };
}

function printTable(rows) {
  const header = { figure: "figure", value: "value", target: "target", verdict: "ok/over" };
  const columns = ["figure", "value", "target", "verdict"];
  const widths = columns.map((c) => Math.max(...[header, ...rows].map((r) => r[c].length)));
  const line = (r) => columns.map((c, i) => r[c].padEnd(widths[i])).join("  ").trimEnd();
  console.log(line(header));
  console.log(widths.map((w) => "-".repeat(w)).join("  "));
  for (const r of rows) console.log(line(r));
}

const ms = (value) => measured(value, 3, "ms");
const mb = (bytes) => measured(bytes / 1e6, 1, "MB");
const seconds = (value, digits) => measured(value, digits, "s");
const times = (ratio) => ({ ...measured(ratio, 2, "x"), shown: `${ratio.toFixed(2)}x` });

function tableRows(f) {
  const ratio50 = f.latency.list.p50 / f.latency.root.p50;
  const ratio99 = f.latency.list.p99 / f.latency.root.p99;
  return [
    row("GET / p50", ms(f.latency.root.p50), "", undefined),
    row("GET / p99", ms(f.latency.root.p99), "", undefined),
    row("paragraphDrafts.list p50 (limit 6)", ms(f.latency.list.p50), "", undefined),
    row("paragraphDrafts.list p99 (limit 6)", ms(f.latency.list.p99), "", undefined),
    row("paragraphDrafts.list / GET / at p50", times(ratio50), "<= 2x", ratio50 <= 2),
    row("paragraphDrafts.list / GET / at p99", times(ratio99), "<= 2x", ratio99 <= 2),
    row(`document opening, ${f.opening.calls} calls (median of ${kOpeningRuns})`,
      seconds(f.opening.median, 3), "< 0.5 s", f.opening.median < 0.5),
    row("  server CPU time per opening (for reference)", seconds(f.opening.serverCpu, 3), "", undefined),
    row("  client CPU time per opening (for reference)", seconds(f.opening.clientCpu, 3), "", undefined),
    row("peak RSS (VmHWM) after all of the above", mb(f.rss), "< 60 MB", f.rss < 60e6),
    row(`start-up to GET /, empty data (median of ${kStartRuns})`, ms(f.startEmpty.median), "< 100 ms",
      f.startEmpty.median < 100),
    row(`start-up to GET /, with the novel (median of ${kStartRuns})`, ms(f.startNovel.median), "< 100 ms",
      f.startNovel.median < 100),
    row("novel build through the API (for reference)", seconds(f.buildSeconds, 1), "", undefined),
    row("peak RSS of the server that built it (for reference)", mb(f.buildRss), "", undefined),
  ];
}

async function buildOnce(binary, home) {
  const builder = await startServer(binary, { home });
  try {
    await whenDataReady(builder.url);
    const { ms: buildMs, result: novel } = await timed(() => buildNovel(builder.url));
    return { novel, buildSeconds: buildMs / 1000, buildRss: peakRssBytes(builder.pid) };
  } finally {
    await builder.stop();
  }
}

// Measures a freshly started server on the data the novel was built into,
// as the writer meets it after opening the app.
async function measureServing(binary, home, novel) {
  const server = await startServer(binary, { home });
  try {
    await whenDataReady(server.url);
    await whenStartupBackupDone(server);
    log("timing paragraphDrafts.list against GET / ...");
    const latency = await measureLatency(server.url, novel);
    log("timing the document opening ...");
    const opening = await measureOpening(server, novel.docId);
    return { latency, opening, rss: peakRssBytes(server.pid) };
  } finally {
    await server.stop();
  }
}

async function main() {
  const binary = process.argv[2] && path.resolve(process.argv[2]);
  if (!binary || !fs.existsSync(binary)) {
    console.error("usage: node bench/server/run.mjs <path-to-lectorin-server>");
    process.exit(2);
  }
  // Other work on the machine shows in the figures; the table says how busy it was.
  const loadBefore = os.loadavg().map((l) => l.toFixed(2)).join(" ");
  const home = makeHome();
  try {
    log("building the benchmark novel ...");
    const built = await buildOnce(binary, home);
    log("timing start-ups ...");
    const startEmpty = await medianStartMs(binary, kStartRuns);
    const startNovel = await medianStartMs(binary, kStartRuns, { home });
    const serving = await measureServing(binary, home, built.novel);
    console.log(`lectorin-server benchmark: ${os.cpus().length} CPUs, load average before it ran ${loadBefore}`);
    printTable(tableRows({ ...built, ...serving, startEmpty, startNovel }));
  } finally {
    removeHome(home);
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);
