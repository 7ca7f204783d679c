// The size of the unsaved-text store after a writer's day on the benchmark
// novel (1,000 paragraphs, 1,000,000 characters), in headless Chromium against
// the real lectorin-server and its home page. Eight sessions of forty edits,
// each session on two chapters, through the edit page's data layer: most
// edits saved, some discarded, some typed and taken back, the last one
// sometimes left unsaved when the window closes; each session first cuts a
// paragraph it left unsaved before, one deletes a chapter worked on earlier,
// and a scratch document is written in, then deleted. Prints the bytes the
// store takes in local storage after the day and after the next opening of
// the novel, and checks that it keeps a snapshot for exactly the texts left
// unsaved. It reports; it does not fail on a missed target.
//
//   node bench/snapshot-store/run.mjs [path-to-lectorin-server]
// The front end must be built (packages/client/dist-h5).
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { startServer } from "../../packages/client/e2e/harness/server.mjs";
import { bundleEntry } from "../lib/bundle.mjs";
import { callApi } from "../lib/http.mjs";
import { buildNovel, prng, sentence } from "../lib/novel.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";

const SESSIONS = 8;
const EDITS_PER_SESSION = 40;
const SAVED_SHARE = 0.85; // of the edits; the others are discarded
const UNDONE_SHARE = 0.05; // of the edits, typed and taken back before leaving
const LEFT_SHARE = 0.5; // of the sessions, whose last edit is left unsaved
const PIECES_PER_EDIT = 3;
const SCRATCH_WRITTEN = 2; // the session that writes in the scratch document
const SCRATCH_DELETED = 5; // the session before which it is deleted
const CHAPTER_DELETED = 4; // the session that deletes a chapter of the first
// The store holds the unsaved words and little else: their own size and a
// quarter more for keys, times and the JSON around them.
const OVERHEAD_ALLOWED = 1.25;
const here = path.dirname(fileURLToPath(import.meta.url));

const keyOf = (docId, chapterId, paragraphId) => `${docId} p:${chapterId}/${paragraphId}`;
const pick = (random, list) => list[Math.floor(random() * list.length)];

// A short document beside the novel: one chapter of three paragraphs.
async function createScratch(baseUrl) {
  const call = (action, fields) => callApi(baseUrl, action, fields);
  const { id: docId } = await call("documents.create", { title: "随笔", description: "", templateId: "novel" });
  const { id: chapterId } = await call("chapters.create", { docId, title: "草稿" });
  const paragraphIds = [];
  for (let p = 0; p < 3; p++) {
    const { id: paragraphId } = await call("paragraphs.create", { docId, chapterId });
    await call("paragraphDrafts.create", { docId, chapterId, paragraphId, content: `随笔第${p + 1}段。` });
    paragraphIds.push(paragraphId);
  }
  return { docId, chapters: [{ id: chapterId, paragraphIds }] };
}

// The day, decided ahead from a seed: for each session, the documents worked
// on with their steps; and the targets whose words are left unsaved at the end.
function planDay(novel, scratch) {
  const random = prng(20261215);
  const chapters = novel.chapters.map((chapter) => ({ id: chapter.id, paragraphIds: [...chapter.paragraphIds] }));
  const unsaved = new Set();
  let edits = 0;
  const editStep = (docId, chapterId, paragraphId, { last = false, forceEnd } = {}) => {
    const undone = random() < UNDONE_SHARE;
    const end =
      forceEnd ?? (undone ? "discard" : last && random() < LEFT_SHARE ? "leave" : random() < SAVED_SHARE ? "save" : "discard");
    const pieces = Array.from({ length: PIECES_PER_EDIT }, () => sentence(random));
    const key = keyOf(docId, chapterId, paragraphId);
    // Text taken back to where it started holds nothing unsaved, unless older words wait there.
    if (end === "save") unsaved.delete(key);
    else if (!undone) unsaved.add(key);
    edits += 1;
    return { kind: "edit", chapterId, paragraphId, pieces, undone, end };
  };
  const sessions = [];
  for (let s = 0; s < SESSIONS; s++) {
    const steps = [];
    // A paragraph left unsaved before is cut, then a chapter of the first session once.
    const cut = [...unsaved].find((key) => key.startsWith(`${novel.docId} `));
    if (cut) {
      const [, chapterId, paragraphId] = /p:([^/]+)\/(.+)$/.exec(cut);
      const chapter = chapters.find((entry) => entry.id === chapterId);
      chapter.paragraphIds = chapter.paragraphIds.filter((id) => id !== paragraphId);
      unsaved.delete(cut);
      steps.push({ kind: "deleteParagraph", chapterId, paragraphId });
    }
    if (s === CHAPTER_DELETED) {
      const [chapter] = chapters.splice(0, 1);
      for (const paragraphId of chapter.paragraphIds) unsaved.delete(keyOf(novel.docId, chapter.id, paragraphId));
      steps.push({ kind: "deleteChapter", chapterId: chapter.id });
    }
    // Two chapters a session, moving on through the novel.
    const working = chapters.slice(2 * s, 2 * s + 2);
    for (let e = 0; e < EDITS_PER_SESSION; e++) {
      const chapter = pick(random, working);
      steps.push(editStep(novel.docId, chapter.id, pick(random, chapter.paragraphIds), { last: e === EDITS_PER_SESSION - 1 }));
    }
    const documents = [{ docId: novel.docId, steps }];
    if (s === SCRATCH_WRITTEN) {
      const [{ id, paragraphIds }] = scratch.chapters;
      const scratchSteps = paragraphIds.map((paragraphId) =>
        editStep(scratch.docId, id, paragraphId, { forceEnd: "discard" }),
      );
      documents.push({ docId: scratch.docId, steps: scratchSteps });
    }
    if (s === SCRATCH_DELETED) {
      for (const key of [...unsaved]) if (key.startsWith(`${scratch.docId} `)) unsaved.delete(key);
    }
    sessions.push(documents);
  }
  return { sessions, unsaved, edits };
}

// Each session in the same browser profile, so local storage lives on; the
// home page is loaded afresh as the window would be, then the documents open.
async function runSession(page, script, documents) {
  await page.reload();
  await page.locator(".doc-card").first().waitFor();
  await page.addScriptTag({ content: script });
  for (const { docId, steps } of documents) {
    await page.evaluate(([id, list]) => window.runSession(id, "novel", list), [docId, steps]);
  }
  return page.evaluate(() => window.snapshotStore());
}

const kilobytes = (bytes) => measured(bytes / 1024, 1, "KB");

const server = await startServer(process.argv[2] ? { binary: process.argv[2] } : {});
const browser = await launchBrowser();
try {
  const script = await bundleEntry(path.join(here, "entry.ts"), "snapshotStore");
  const novel = await buildNovel(server.url);
  const scratch = await createScratch(server.url);
  const { sessions, unsaved, edits } = planDay(novel, scratch);
  // The bench script is injected inline, which the page's security policy forbids.
  const context = await browser.newContext({ bypassCSP: true });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error));
  await page.goto(`${server.url}/`);
  let afterDay;
  for (const [s, documents] of sessions.entries()) {
    // Deleted from the list page's menu of another window: this one's home page learns it at its next load.
    if (s === SCRATCH_DELETED) await callApi(server.url, "documents.delete", { docId: scratch.docId });
    afterDay = await runSession(page, script, documents);
  }
  // The next morning: the novel opens, and its snapshots are judged again.
  const nextOpening = await runSession(page, script, [{ docId: novel.docId, steps: [] }]);
  await context.close();
  if (problems.length > 0) throw problems[0];

  const kept = Object.keys(nextOpening.characters);
  const needless = kept.filter((key) => !unsaved.has(key)).length;
  const missing = [...unsaved].filter((key) => !(key in nextOpening.characters)).length;
  const floor = 2 * [...unsaved].reduce((sum, key) => sum + (nextOpening.characters[key] ?? 0), 0);
  const row = (fields) => console.log(markdownRow("snapshot-store", fields));
  console.log(
    `Unsaved-text store: benchmark novel and a scratch document, ${SESSIONS} sessions, ${edits} edits, ` +
      `${Math.round(SAVED_SHARE * 100)} % saved`,
  );
  console.log(markdownHeader);
  row({ figure: "texts left unsaved at the end of the day", value: unsaved.size });
  row({ figure: "snapshots kept", value: kept.length, target: `${unsaved.size}`, status: verdict(kept.length === unsaved.size) });
  row({ figure: "snapshots of texts with nothing unsaved", value: needless, target: "0", status: verdict(needless === 0) });
  row({ figure: "unsaved texts without a snapshot", value: missing, target: "0", status: verdict(missing === 0) });
  row({ figure: "store size after the day", ...kilobytes(afterDay.bytes) });
  row({
    figure: "store size after the next opening",
    ...kilobytes(nextOpening.bytes),
    target: `≤ ${((OVERHEAD_ALLOWED * floor) / 1024).toFixed(1)} KB (${OVERHEAD_ALLOWED} × the unsaved words)`,
    status: verdict(nextOpening.bytes <= OVERHEAD_ALLOWED * floor),
  });
} finally {
  await browser.close();
  await server.stop();
}
process.exit(0);
