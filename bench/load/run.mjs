// The server under load: 50 clients, each on a keep-alive connection of its
// own as a page holds one, make mixed data calls on the benchmark novel as
// fast as they are answered, while 10 AI answers stream through ai.chat from
// the fake AI service. Prints the calls made and failed, latency per call
// kind, and for each stream the pieces received and the longest wait for
// one. Before that, on the quiet server, saves are made while the review
// context of the whole novel is built (a full-text review): a save must not
// wait for that read. It reports; it does not fail on a missed target.
//
//   node bench/load/run.mjs <path-to-lectorin-server>
//   DURATION=10 node bench/load/run.mjs …   (seconds, default 60)
//
// A stream is "starved" when more than 2 s pass without a piece reaching
// the client while its upstream is still sending. The fake service's
// fake-slow-N model sends a piece every 20 ms from the moment the server
// asks until the answer ends, so every wait between the request and the
// last piece is time the server held the answer back; 2 s is a hundred
// pieces, far beyond any scheduling hiccup and long enough for a writer to
// see the answer freeze.
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { startFakeAiInWorker } from "../lib/fake-ai.mjs";
import { callApi } from "../lib/http.mjs";
import { buildNovel } from "../lib/novel.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";
import { startServer, whenDataReady } from "../lib/server.mjs";
import { percentile } from "../lib/stats.mjs";

const kBench = "load";
const kClients = 50;
const kStreams = 10;
const kDurationSeconds = Number(process.env.DURATION) > 0 ? Number(process.env.DURATION) : 60;
const kPieceIntervalMs = 20; // fake-slow-N's pace
const kStarvedAfterMs = 2000;
const kCallTimeoutMs = 10_000; // a call unanswered this long has failed, as the writer sees it
const kSlowestCallTargetMs = 2000;
const kStreamGraceMs = 30_000; // past the run, for the answers to end
const kDraftsShown = 6;
// Saves made while the server builds the review context of the whole novel
// (a million characters): each save is sent this long after the review, well
// inside the build, which takes far longer.
const kContextRounds = 20;
const kSaveAfterReviewMs = 15;
const kSaveDuringContextTargetMs = 100;

function log(line) {
  process.stderr.write(`${line}\n`);
}

// Seeded, so every run makes the same sequence of calls.
function prng(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return state / 4294967296;
  };
}

const pickFrom = (random, items) => items[Math.floor(random() * items.length)];

// What a client asks for, and how often, roughly as the edit page does:
// mostly reads, a save now and then. Each takes the novel and a random source.
const callKinds = [
  { weight: 5, action: "documents.list", fields: () => ({}) },
  { weight: 5, action: "documents.get", fields: (n) => ({ docId: n.docId }) },
  { weight: 5, action: "chapters.list", fields: (n) => ({ docId: n.docId }) },
  {
    weight: 10,
    action: "paragraphs.list",
    fields: (n, r) => ({ docId: n.docId, chapterId: pickFrom(r, n.chapters).id }),
  },
  {
    weight: 25,
    action: "paragraphDrafts.list",
    fields: (n, r) => ({ docId: n.docId, ...pickFrom(r, n.paragraphs), limit: kDraftsShown }),
  },
  {
    weight: 12,
    action: "paragraphDrafts.create",
    fields: (n, r) => ({ docId: n.docId, ...pickFrom(r, n.paragraphs), content: savedText(r) }),
  },
  { weight: 4, action: "attachments.list", fields: (n) => ({ docId: n.docId }) },
  {
    weight: 4,
    action: "attachmentDrafts.list",
    fields: (n, r) => ({ docId: n.docId, type: pickFrom(r, n.attachmentTypes), limit: kDraftsShown }),
  },
  {
    weight: 3,
    action: "attachmentDrafts.create",
    fields: (n, r) => ({ docId: n.docId, type: pickFrom(r, n.attachmentTypes), content: savedText(r) }),
  },
  {
    weight: 2,
    action: "chapters.update",
    fields: (n, r) => ({ docId: n.docId, chapterId: pickFrom(r, n.chapters).id, title: `第${Math.floor(r() * 1000)}章` }),
  },
  {
    weight: 8,
    action: "conversations.list",
    fields: (n, r) => ({ docId: n.docId, type: "paragraph_review", parentId: pickFrom(r, n.paragraphs).paragraphId }),
  },
  {
    weight: 2,
    action: "conversations.create",
    fields: (n, r) => ({ docId: n.docId, type: "paragraph_review", parentId: pickFrom(r, n.paragraphs).paragraphId }),
  },
  {
    weight: 5,
    action: "turns.list",
    fields: (n, r) => ({ docId: n.docId, convId: pickFrom(r, n.streamConversations) }),
  },
  { weight: 10, action: "settings.get", fields: () => ({}) },
];
const totalWeight = callKinds.reduce((sum, kind) => sum + kind.weight, 0);

function pickKind(random) {
  let roll = random() * totalWeight;
  for (const kind of callKinds) {
    roll -= kind.weight;
    if (roll < 0) return kind;
  }
  return callKinds[callKinds.length - 1];
}

// A paragraph's worth of text (about 1,000 characters), different each save.
function savedText(random) {
  return `修改稿${Math.floor(random() * 1e9)}：${"夜色渐深，灯下的人还在改这一段。".repeat(62)}`;
}

// One client: its own keep-alive connection, one call at a time until the
// deadline. Records each call's kind and time, and every failure.
async function runClient(url, novel, index, deadline, record) {
  const record_ = (action, elapsed, error) => record(index, action, elapsed, error);
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const random = prng(1000 + index);
  try {
    while (performance.now() < deadline) {
      const kind = pickKind(random);
      const fields = kind.fields(novel, random);
      const started = performance.now();
      try {
        await callApi(url, kind.action, fields, { agent, timeoutMs: kCallTimeoutMs });
        record_(kind.action, performance.now() - started, null);
      } catch (error) {
        record_(kind.action, performance.now() - started, error);
      }
    }
  } finally {
    agent.destroy();
  }
}

// Reads one ai.chat answer on a connection of its own: the pieces, the
// longest wait for one (from the request, so a reply held back before its
// first piece counts too), and whether it ended with [DONE].
function runStream(url, body) {
  const stream = { pieces: 0, longestGapMs: 0, firstPieceMs: null, done: false, error: null };
  const sentAt = performance.now();
  let lastAt = sentAt;
  let pending = "";
  const onEvent = (data) => {
    if (data === "[DONE]") {
      stream.done = true;
      return;
    }
    const event = JSON.parse(data);
    if (event.error) stream.error = event.error;
    if (typeof event.content !== "string" && typeof event.thinking !== "string") return;
    const now = performance.now();
    stream.longestGapMs = Math.max(stream.longestGapMs, now - lastAt);
    stream.firstPieceMs ??= now - sentAt;
    lastAt = now;
    stream.pieces += 1;
  };
  return new Promise((resolve) => {
    const payload = Buffer.from(JSON.stringify(body));
    const req = http.request(
      new URL("/api/ai.chat", url),
      {
        method: "POST",
        agent: false,
        headers: { "Content-Type": "application/json", "Content-Length": payload.length },
      },
      (res) => {
        res.setEncoding("utf8");
        res.on("data", (chunk) => {
          pending += chunk;
          const events = pending.split("\n\n");
          pending = events.pop();
          for (const text of events) {
            if (text.startsWith("data: ")) onEvent(text.slice("data: ".length));
          }
        });
        res.on("end", () => {
          if (!stream.done && !stream.error && pending.trim()) stream.error = `reply: ${pending.slice(0, 200)}`;
          resolve(stream);
        });
        res.on("error", (error) => {
          stream.error = error.message;
          resolve(stream);
        });
      },
    );
    req.on("error", (error) => {
      stream.error = error.message;
      resolve(stream);
    });
    req.setTimeout(kDurationSeconds * 1000 + kStreamGraceMs, () => req.destroy(new Error("the answer never ended")));
    req.end(payload);
  });
}

// Each round asks for a review of the whole novel and, while the server reads
// the novel to build its context, saves a paragraph. Gives the save's latency
// and the review's first piece (which waits for the whole context) per round.
async function savesDuringContextBuilds(url, novel) {
  const random = prng(7);
  const conv = await callApi(url, "conversations.create", { docId: novel.docId, type: "casual", parentId: novel.docId });
  const rounds = [];
  for (let i = 0; i < kContextRounds; i++) {
    const turn = await callApi(url, "turns.create", { docId: novel.docId, convId: conv.id, question: "请通读全文" });
    const review = runStream(url, {
      docId: novel.docId,
      convId: conv.id,
      turnId: turn.id,
      messages: [{ role: "user", content: "请通读全文" }],
      reviewType: "fulltext",
    });
    await new Promise((resolve) => setTimeout(resolve, kSaveAfterReviewMs));
    const started = performance.now();
    await callApi(url, "paragraphDrafts.create", {
      docId: novel.docId,
      ...pickFrom(random, novel.paragraphs),
      content: savedText(random),
    });
    const saveMs = performance.now() - started;
    const answered = await review;
    if (answered.error || !answered.done) throw new Error(`the review failed: ${answered.error ?? "no end"}`);
    rounds.push({ saveMs, reviewFirstPieceMs: answered.firstPieceMs });
  }
  return rounds;
}

// The conversations the streams answer in: paragraph, chapter and whole-work
// reviews, so the server builds review contexts from the novel as it would.
async function prepareStreams(url, novel) {
  const bodies = [];
  for (let i = 0; i < kStreams; i++) {
    const paragraph = novel.paragraphs[i * 37];
    const chapter = novel.chapters[i];
    const target = [
      { type: "paragraph_review", parentId: paragraph.paragraphId, reviewType: "paragraph" },
      { type: "chapter_review", parentId: chapter.id, reviewType: "chapter" },
      { type: "casual", parentId: novel.docId, reviewType: "fulltext" },
    ][i % 3];
    const conv = await callApi(url, "conversations.create", {
      docId: novel.docId,
      type: target.type,
      parentId: target.parentId,
    });
    const turn = await callApi(url, "turns.create", { docId: novel.docId, convId: conv.id, question: "请看看这一段" });
    bodies.push({
      docId: novel.docId,
      convId: conv.id,
      turnId: turn.id,
      messages: [{ role: "user", content: "请看看这一段" }],
      reviewType: target.reviewType,
    });
  }
  return bodies;
}

function byKind(calls) {
  const kinds = new Map();
  for (const call of calls) {
    if (!kinds.has(call.action)) kinds.set(call.action, { ms: [], failed: 0 });
    const kind = kinds.get(call.action);
    kind.ms.push(call.ms);
    if (call.error) kind.failed += 1;
  }
  return [...kinds.entries()].sort(([a], [b]) => a.localeCompare(b));
}

const ms = (value) => `${value.toFixed(1)} ms`;
// Spreading tens of thousands of values into Math.max overflows the stack.
const largest = (values) => values.reduce((a, b) => Math.max(a, b), -Infinity);

function printCalls(calls, failures, seconds) {
  console.log(`| call | calls | failed | p50 | p95 | p99 | slowest |`);
  console.log(`| --- | --- | --- | --- | --- | --- | --- |`);
  const line = (name, times, failed) =>
    console.log(
      `| ${name} | ${times.length} | ${failed} | ${ms(percentile(times, 50))} | ${ms(percentile(times, 95))} | ` +
        `${ms(percentile(times, 99))} | ${ms(largest(times))} |`,
    );
  for (const [action, kind] of byKind(calls)) line(action, kind.ms, kind.failed);
  line("all calls", calls.map((call) => call.ms), failures.length);
  console.log(`(${(calls.length / seconds).toFixed(0)} calls a second)`);
  for (const failure of failures.slice(0, 5)) console.log(`failed: ${failure.action}: ${failure.error.message}`);
}

// A client whose connection the server never serves shows here, not in
// the percentiles of everyone's calls.
function fewestPerClient(calls) {
  const answered = new Array(kClients).fill(0);
  for (const call of calls) if (!call.error) answered[call.client] += 1;
  return answered.reduce((a, b) => Math.min(a, b), Infinity);
}

function streamStarved(stream) {
  return stream.longestGapMs > kStarvedAfterMs;
}

function printStreams(streams, expectedPieces) {
  console.log("| stream | pieces | first piece after | longest gap | completed | |");
  console.log("| --- | --- | --- | --- | --- | --- |");
  streams.forEach((stream, i) => {
    const completed = stream.done && stream.pieces === expectedPieces;
    const first = stream.firstPieceMs === null ? "none" : ms(stream.firstPieceMs);
    const note = stream.error ? ` (${stream.error})` : "";
    console.log(
      `| ${i + 1} | ${stream.pieces} of ${expectedPieces} | ${first} | ${ms(stream.longestGapMs)} | ${completed ? "yes" : "no"}${note} | ${streamStarved(stream) ? "starved" : ""} |`,
    );
  });
}

function printContextSaves(rounds) {
  console.log(
    `Saves during the build of a full-text review's context (${kContextRounds} rounds, ` +
      `each save sent ${kSaveAfterReviewMs} ms after the review):`,
  );
  console.log("| figure | p50 | slowest |");
  console.log("| --- | --- | --- |");
  for (const [name, key] of [
    ["save", "saveMs"],
    ["review, first piece (the context built)", "reviewFirstPieceMs"],
  ]) {
    const times = rounds.map((round) => round[key]);
    console.log(`| ${name} | ${ms(percentile(times, 50))} | ${ms(largest(times))} |`);
  }
}

function printSummary(calls, failures, streams, expectedPieces, contextSaves) {
  const all = calls.map((call) => call.ms);
  const starved = streams.filter(streamStarved).length;
  const unfinished = streams.filter((stream) => !(stream.done && stream.pieces === expectedPieces)).length;
  const longestGap = Math.max(...streams.map((stream) => stream.longestGapMs));
  const row = (fields) => console.log(markdownRow(kBench, fields));
  console.log(markdownHeader);
  row({ figure: `calls made by ${kClients} clients in ${kDurationSeconds} s`, value: calls.length, unit: "" });
  row({ figure: "failed calls", value: failures.length, unit: "", target: "0", status: verdict(failures.length === 0) });
  row({ figure: "latency, all calls, p50", ...measured(percentile(all, 50), 1, "ms") });
  row({ figure: "latency, all calls, p95", ...measured(percentile(all, 95), 1, "ms") });
  row({ figure: "latency, all calls, p99", ...measured(percentile(all, 99), 1, "ms") });
  row({
    figure: "slowest call",
    ...measured(largest(all), 1, "ms"),
    target: `< ${kSlowestCallTargetMs} ms`,
    status: verdict(largest(all) < kSlowestCallTargetMs),
  });
  row({ figure: "fewest calls answered for one client", value: fewestPerClient(calls), unit: "" });
  row({
    figure: `AI streams starved (over ${kStarvedAfterMs / 1000} s without a piece)`,
    value: starved,
    unit: `of ${kStreams}`,
    target: "0",
    status: verdict(starved === 0),
  });
  row({ figure: "AI streams not completed", value: unfinished, unit: `of ${kStreams}`, target: "0", status: verdict(unfinished === 0) });
  row({ figure: "longest wait for a piece, any stream", ...measured(longestGap, 0, "ms") });
  const slowestSave = largest(contextSaves.map((round) => round.saveMs));
  row({
    figure: "save during a review-context build of the novel, slowest",
    ...measured(slowestSave, 1, "ms"),
    target: `< ${kSaveDuringContextTargetMs} ms`,
    status: verdict(slowestSave < kSaveDuringContextTargetMs),
  });
}

async function main() {
  const binary = process.argv[2] && path.resolve(process.argv[2]);
  if (!binary) {
    console.error("usage: node bench/load/run.mjs <path-to-lectorin-server>");
    process.exit(2);
  }
  const loadBefore = os.loadavg().map((l) => l.toFixed(2)).join(" ");
  const expectedPieces = Math.ceil((kDurationSeconds * 1000) / kPieceIntervalMs);
  const fake = await startFakeAiInWorker();
  const server = await startServer(binary);
  try {
    await whenDataReady(server.url);
    log("building the benchmark novel ...");
    const built = await buildNovel(server.url);
    const attachments = await callApi(server.url, "attachments.list", { docId: built.docId });
    const novel = {
      docId: built.docId,
      chapters: built.chapters,
      paragraphs: built.chapters.flatMap((chapter) =>
        chapter.paragraphIds.map((paragraphId) => ({ chapterId: chapter.id, paragraphId })),
      ),
      attachmentTypes: attachments.map((attachment) => attachment.type),
    };
    await callApi(server.url, "settings.update", { apiBaseUrl: `http://127.0.0.1:${fake.port}/v1`, model: "fake-normal" });
    log("saves during review-context builds ...");
    const contextSaves = await savesDuringContextBuilds(server.url, novel);
    await callApi(server.url, "settings.update", { model: `fake-slow-${expectedPieces}` });
    const bodies = await prepareStreams(server.url, novel);
    novel.streamConversations = bodies.map((body) => body.convId);

    log(`${kClients} clients and ${kStreams} AI streams for ${kDurationSeconds} s ...`);
    const calls = [];
    const failures = [];
    const record = (client, action, elapsed, error) => {
      calls.push({ client, action, ms: elapsed, error });
      if (error) failures.push({ action, error });
    };
    const started = performance.now();
    const deadline = started + kDurationSeconds * 1000;
    const streaming = Promise.all(bodies.map((body) => runStream(server.url, body)));
    await Promise.all(Array.from({ length: kClients }, (_, i) => runClient(server.url, novel, i, deadline, record)));
    const seconds = (performance.now() - started) / 1000;
    const streams = await streaming;

    console.log(
      `Server under load: ${kClients} clients on their own connections and ${kStreams} AI streams ` +
        `(${expectedPieces} pieces, one per ${kPieceIntervalMs} ms) for ${kDurationSeconds} s; ` +
        `${os.cpus().length} CPUs, load average before ${loadBefore}`,
    );
    printCalls(calls, failures, seconds);
    printStreams(streams, expectedPieces);
    printContextSaves(contextSaves);
    printSummary(calls, failures, streams, expectedPieces, contextSaves);
  } finally {
    await server.stop();
    await fake.worker.terminate();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);
