// The writer's text survives a failing server: a server killed mid-sentence,
// a full disk and a read-only data directory. Each time the save fails in
// plain words, the text stays in the editor and in the local snapshot, what
// was stored before is intact, and the save succeeds once the fault is gone.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { callApi, createParagraph } from "./harness/api.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startServer } from "./harness/server.mjs";

const DISK_FULL = "磁盘空间已满，未能保存，请释放空间后重试";
const READ_ONLY = "数据目录只读，未能保存";
const SAVE_FAILED = "保存失败，请重试";
const SNAPSHOT_KEY = "lectorin:unsaved-drafts";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

const editorText = (page) => page.locator(".editor-textarea textarea");
const saveButton = (page) => page.getByRole("button", { name: "保存", exact: true });
const versionTabs = (page) => page.locator(".draft-tab-bar [data-version-tab]");
const paragraphRow = (page, name) => page.locator(".paragraph-row", { hasText: name });
const errorToast = (page, message) => page.locator(".toast-panel.toast-error", { hasText: message });

// A document with one chapter and one paragraph, open on that paragraph.
async function openParagraph(server, title) {
  const ids = await createParagraph(server, title);
  const opened = await openPage(browser, `${server.url}/#/pages/edit/index?docId=${ids.docId}`);
  const { page } = opened;
  await page.locator(".chapter-row", { hasText: "第一章" }).locator(".chapter-title").click();
  await paragraphRow(page, "开篇").locator(".paragraph-label").click();
  await page.getByText("暂无历史版本").waitFor();
  return { ...opened, ids, close: () => opened.context.close() };
}

async function saveAndWait(page, versions) {
  await saveButton(page).click();
  await page.waitForFunction(
    (count) => document.querySelectorAll(".draft-tab-bar [data-version-tab]").length === count,
    versions,
  );
  assert.equal(await saveButton(page).isDisabled(), true, "a saved text is no longer unsaved");
}

// The unsaved text kept in the page's local storage for the paragraph.
function snapshotOf(page, ids) {
  return page.evaluate(
    ({ key, docId, target }) => {
      const entry = JSON.parse(localStorage.getItem(key) ?? "null");
      const all = entry ? JSON.parse(entry.data) : {};
      return all[docId]?.[target]?.content ?? null;
    },
    { key: SNAPSHOT_KEY, docId: ids.docId, target: `p:${ids.chapterId}/${ids.paragraphId}` },
  );
}

// Half a second after the last key the text goes to the snapshot.
const snapshotKept = (page, ids, content) =>
  page.waitForFunction(
    ({ key, docId, target, content }) => {
      const entry = JSON.parse(localStorage.getItem(key) ?? "null");
      return entry ? JSON.parse(entry.data)[docId]?.[target]?.content === content : false;
    },
    { key: SNAPSHOT_KEY, docId: ids.docId, target: `p:${ids.chapterId}/${ids.paragraphId}`, content },
  );

const storedVersions = (server, ids) => callApi(server, "paragraphDrafts.list", ids);

// A failed save as the writer meets it: the message, the text still there
// and still unsaved, the snapshot holding it. The page is kept as a picture.
async function expectFailedSave(page, ids, message, text, picture) {
  await saveButton(page).click();
  const toast = errorToast(page, message);
  await toast.waitFor();
  await toast.evaluate((panel) => Promise.all(panel.getAnimations().map((animation) => animation.finished)));
  await page.screenshot({ path: `/tmp/pagefaults-${picture}.png` });
  assert.equal(await editorText(page).inputValue(), text);
  assert.equal(await saveButton(page).isDisabled(), false, "the text is still unsaved");
  assert.equal(await snapshotOf(page, ids), text);
}

describe("a server that dies while the writer types", () => {
  let server;

  before(async () => {
    server = await startServer();
  });

  after(async () => {
    await server?.stop();
  });

  it("keeps the text, says the save failed, and saves it after the restart and a reload", async () => {
    const { page, problems, ids, close } = await openParagraph(server, "夜航");
    try {
      await editorText(page).fill("船过三峡");
      await saveAndWait(page, 1);

      await editorText(page).press("End");
      await page.keyboard.type("，猿声");
      await server.kill();
      await page.keyboard.type("啼不住");
      const typed = "船过三峡，猿声啼不住";
      await snapshotKept(page, ids, typed);
      await expectFailedSave(page, ids, SAVE_FAILED, typed, "server-killed");
      assert.equal(await versionTabs(page).count(), 1);

      // The shell starts a new server and the page comes back.
      await server.restart();
      await page.reload();
      await page.locator(".paragraph-row.active-node", { hasText: "开篇" }).waitFor();
      await page.locator(".toast-panel", { hasText: "已恢复未保存的草稿" }).waitFor();
      assert.equal(await editorText(page).inputValue(), typed);
      await saveAndWait(page, 2);

      const versions = await storedVersions(server, ids);
      assert.deepEqual(
        versions.map((version) => version.content),
        [typed, "船过三峡"],
      );
      assert.equal(await snapshotOf(page, ids), null, "the saved text leaves no snapshot behind");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});

// The data directory on a small file system of its own, which the tests fill
// up or make read-only. Mounting needs root; without it these tests skip.
function mountSmallDisk() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lectorin-e2e-disk-"));
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=8m,mode=0700", "tmpfs", dir], { stdio: "pipe" });
    return { dir };
  } catch (error) {
    fs.rmSync(dir, { recursive: true, force: true });
    return {
      skip: `cannot mount a tmpfs for the data directory: ${String(error.stderr || error.message).trim()}`,
    };
  }
}

function unmount(dir) {
  execFileSync("umount", [dir]);
  fs.rmSync(dir, { recursive: true, force: true });
}

// Linux refuses to make a file system read-only while a file on it is open
// for writing, so the server is down while the mode changes, as it would be
// when the writer starts Lectorin on a folder that has become read-only.
async function remountWithServerDown(server, dir, mode) {
  await server.kill();
  execFileSync("mount", ["-o", `remount,${mode}`, dir]);
  await server.restart();
}

// Fills the file system up to its last byte with one file.
function fill(dir) {
  const filler = path.join(dir, "filler");
  const fd = fs.openSync(filler, "w");
  const chunk = Buffer.alloc(64 * 1024, 1);
  try {
    for (let size = chunk.length; size >= 1;) {
      try {
        fs.writeSync(fd, chunk, 0, size);
      } catch (error) {
        if (error.code !== "ENOSPC") throw error;
        size = Math.floor(size / 2);
      }
    }
  } finally {
    fs.closeSync(fd);
  }
  return filler;
}

describe("a data directory that cannot take the save", () => {
  let disk;
  let server;

  before(async () => {
    disk = mountSmallDisk();
    if (disk.dir) server = await startServer({ dataHome: disk.dir });
  });

  after(async () => {
    await server?.kill();
    if (disk.dir) {
      execFileSync("mount", ["-o", "remount,rw", disk.dir]);
      unmount(disk.dir);
    }
    await server?.stop();
  });

  it("on a full disk says so, keeps the text and every stored version, and saves once there is room", async (t) => {
    if (disk.skip) return t.skip(disk.skip);
    const { page, problems, ids, close } = await openParagraph(server, "满盘");
    try {
      await editorText(page).fill("第一稿");
      await saveAndWait(page, 1);
      await editorText(page).fill("第二稿");
      await saveAndWait(page, 2);
      const stored = await storedVersions(server, ids);

      const filler = fill(disk.dir);
      const text = "第三稿：" + "江流宛转绕芳甸，月照花林皆似霰。".repeat(400);
      await editorText(page).fill(text);
      await snapshotKept(page, ids, text);
      await expectFailedSave(page, ids, DISK_FULL, text, "disk-full");
      assert.equal(await versionTabs(page).count(), 2);
      assert.deepEqual(await storedVersions(server, ids), stored);

      fs.rmSync(filler);
      await saveAndWait(page, 3);
      assert.deepEqual(
        (await storedVersions(server, ids)).map((version) => version.content),
        [text, "第二稿", "第一稿"],
      );
      assert.equal(await snapshotOf(page, ids), null);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  it("on a read-only data directory says so, keeps the text and the stored version, and saves once writable", async (t) => {
    if (disk.skip) return t.skip(disk.skip);
    const { page, problems, ids, close } = await openParagraph(server, "只读");
    try {
      await editorText(page).fill("旧稿");
      await saveAndWait(page, 1);
      const stored = await storedVersions(server, ids);

      await remountWithServerDown(server, disk.dir, "ro");
      const text = "新稿：海上生明月，天涯共此时。";
      await editorText(page).fill(text);
      await snapshotKept(page, ids, text);
      await expectFailedSave(page, ids, READ_ONLY, text, "read-only");
      assert.deepEqual(await storedVersions(server, ids), stored);

      await remountWithServerDown(server, disk.dir, "rw");
      await saveAndWait(page, 2);
      assert.deepEqual(
        (await storedVersions(server, ids)).map((version) => version.content),
        [text, "旧稿"],
      );
      assert.equal(await snapshotOf(page, ids), null);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});
