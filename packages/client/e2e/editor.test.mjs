// The document editor against the real local server: a writer builds a
// chapter, writes and saves versions, is asked before losing text, and
// moves between versions, chapters and the full text.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi, createParagraph } from "./harness/api.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startServer } from "./harness/server.mjs";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const text = (page) => page.locator(".editor-textarea textarea");
const versionTabs = (page) => page.locator(".draft-tab-bar [data-version-tab]");
const paragraphRow = (page, name) => page.locator(".paragraph-row", { hasText: name });
const chapterRow = (page, title) => page.locator(".chapter-row", { hasText: title });

async function openEditor(title) {
  const doc = await callApi(server, "documents.create", { title, description: "", templateId: "novel" });
  const opened = await openPage(browser, `${server.url}/#/pages/edit/index?docId=${doc.id}`);
  await opened.page.locator(".sidebar").waitFor();
  return { ...opened, doc, close: () => opened.context.close() };
}

async function addChapter(page, title) {
  await page.getByText("+ 新建章节...").click();
  await page.getByPlaceholder("新建章节...").fill(title);
  await page.keyboard.press("Enter");
  await chapterRow(page, title).waitFor();
}

async function addParagraph(page, chapter, name) {
  const block = page.locator(".chapter-block", { has: chapterRow(page, chapter) });
  await block.getByText("+ 新建段落...").click();
  await block.getByPlaceholder("新建段落...").fill(name);
  // The plus button, not Enter: the field must still be open when the click lands.
  await block.locator(".create-input button").click();
  await paragraphRow(page, name).waitFor();
}

async function rowMenu(row, entry) {
  await row.getByRole("button", { name: /的操作/ }).click();
  await row.locator(".menu-item", { hasText: entry }).click();
}

// Waits until the typed text has been kept locally (half a second after the last key).
const snapshotKept = (page, content) =>
  page.waitForFunction(
    (expected) => (localStorage.getItem("lectorin:unsaved-drafts") ?? "").includes(expected),
    content,
  );

describe("writing in the editor", () => {
  it("saves versions, guards unsaved text and restores it", async () => {
    const { page, problems, doc, close } = await openEditor("晚潮");
    try {
      // A new document opens on its full text.
      await page.locator(".tab.active", { hasText: "全文" }).waitFor();
      await addChapter(page, "第一章");
      await chapterRow(page, "第一章").locator(".chapter-title").click();
      await addParagraph(page, "第一章", "开篇");
      await addParagraph(page, "第一章", "转折");

      await paragraphRow(page, "开篇").locator(".paragraph-label").click();
      await page.getByText("暂无历史版本").waitFor();
      assert.equal(await text(page).getAttribute("placeholder"), "开始写作...");
      await text(page).fill("春眠不觉晓");
      await page.getByRole("button", { name: "保存", exact: true }).click();
      await versionTabs(page).first().waitFor();
      assert.equal(await versionTabs(page).count(), 1);
      await paragraphRow(page, "开篇").getByText("5字").waitFor();

      // Unsaved text and a switch: the dialog; discarding keeps the local copy.
      await text(page).fill("春眠不觉晓，处处闻啼鸟");
      await snapshotKept(page, "处处闻啼鸟");
      await paragraphRow(page, "转折").locator(".paragraph-label").click();
      await page.getByText("当前内容尚未保存，是否保存后再切换？").waitFor();
      await page.getByRole("button", { name: "不保存" }).click();
      await page.locator(".paragraph-row.active-node", { hasText: "转折" }).waitFor();
      assert.equal(await text(page).inputValue(), "");
      await paragraphRow(page, "开篇").locator(".paragraph-label").click();
      await page.locator(".toast-panel", { hasText: "已恢复未保存的草稿" }).waitFor();
      assert.equal(await text(page).inputValue(), "春眠不觉晓，处处闻啼鸟");

      // A reload keeps the view and the unsaved text.
      await page.reload();
      await page.locator(".paragraph-row.active-node", { hasText: "开篇" }).waitFor();
      await page.waitForFunction(
        () => document.querySelector(".editor-textarea textarea")?.value === "春眠不觉晓，处处闻啼鸟",
      );
      await page.getByRole("button", { name: "保存", exact: true }).click();
      await page.waitForFunction(() => document.querySelectorAll("[data-version-tab]").length === 2);

      // The older version, chosen, becomes the paragraph's current one.
      await versionTabs(page).nth(1).click();
      await page.locator("[data-version-tab='1'].active").waitFor();
      assert.equal(await text(page).inputValue(), "春眠不觉晓");
      const [chapter] = await callApi(server, "chapters.list", { docId: doc.id });
      const older = (await callApi(server, "paragraphs.list", { docId: doc.id, chapterId: chapter.id }))[0];
      const versions = await callApi(server, "paragraphDrafts.list", {
        docId: doc.id,
        chapterId: chapter.id,
        paragraphId: older.id,
      });
      assert.equal(older.currentDraftId, versions.find((v) => v.content === "春眠不觉晓")?.id);

      // Deleting from the tab menu: the newest tab's "close others" removes the older one.
      await versionTabs(page).first().click({ button: "right" });
      const closeRight = page.locator(".tab-menu .menu-item", { hasText: "关闭右侧" });
      assert.equal(await closeRight.getAttribute("class"), "menu-item");
      await page.locator(".tab-menu .menu-item", { hasText: "关闭其它" }).click();
      await page.getByText("确定关闭其他 1 个版本？此操作不可恢复。").waitFor();
      await page.getByRole("button", { name: "确认" }).click();
      await page.waitForFunction(() => document.querySelectorAll("[data-version-tab]").length === 1);
      await page.waitForFunction(
        () => document.querySelector(".editor-textarea textarea")?.value === "春眠不觉晓，处处闻啼鸟",
      );
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  it("reorders and deletes chapters, and shows the full text and a chapter with their counts", async () => {
    const { page, problems, doc, close } = await openEditor("春水");
    try {
      await addChapter(page, "第一章");
      await addChapter(page, "第二章");
      await chapterRow(page, "第一章").locator(".chapter-title").click();
      await addParagraph(page, "第一章", "甲");
      await paragraphRow(page, "甲").locator(".paragraph-label").click();
      await text(page).fill("一二三 四");
      await page.getByRole("button", { name: "保存", exact: true }).click();
      await versionTabs(page).first().waitFor();

      // The second chapter moves up; the server keeps the order.
      await rowMenu(chapterRow(page, "第二章"), "上移");
      await page.waitForFunction(() => document.querySelector(".chapter-title")?.textContent === "第二章");
      const listed = await callApi(server, "chapters.list", { docId: doc.id });
      assert.deepEqual(
        listed.map((chapter) => chapter.title),
        ["第二章", "第一章"],
      );

      // Deleting it after the question.
      await rowMenu(chapterRow(page, "第二章"), "删除");
      await page.getByText("确定删除章节「第二章」及其所有段落吗？此操作不可恢复。").waitFor();
      await page.getByRole("dialog").getByRole("button", { name: "删除" }).click();
      await chapterRow(page, "第二章").waitFor({ state: "detached" });
      assert.equal((await callApi(server, "chapters.list", { docId: doc.id })).length, 1);

      // Full text: read only, with the document's count.
      await page.locator(".fulltext-row").click();
      await page.locator(".tab.active", { hasText: "全文" }).waitFor();
      await page.locator(".editor-readonly", { hasText: "一二三 四" }).waitFor();
      await page.locator(".fulltext-row", { hasText: "4字" }).waitFor();
      assert.equal(await page.getByRole("button", { name: "保存", exact: true }).count(), 0);
      await page.getByRole("button", { name: "审阅" }).waitFor();
      assert.equal(await page.locator(".shell-breadcrumb").innerText(), "春水 - 全文");

      // A chapter: its own title tab and count.
      await chapterRow(page, "第一章").locator(".chapter-title").click();
      await page.locator(".tab.active", { hasText: "第一章" }).waitFor();
      await page.locator(".editor-readonly", { hasText: "一二三 四" }).waitFor();
      await chapterRow(page, "第一章").getByText("4字").waitFor();
      assert.equal(await page.locator(".shell-breadcrumb").innerText(), "春水 - 第一章");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});

describe("a narrow window", () => {
  it("gives the text a good part of the window, and a click anywhere in its box writes in it", async () => {
    const { docId } = await createParagraph(server, "窄窗", ["一行字。"]);
    const { page, context, problems } = await openPage(
      browser,
      `${server.url}/#/pages/edit/index?docId=${docId}`,
      {
        viewport: { width: 800, height: 900 },
      },
    );
    try {
      await page.locator("[data-sidebar-open]").click();
      await page.locator(".chapter-title").first().click();
      await page.locator(".paragraph-label", { hasText: "开篇" }).click();
      await page.locator("[data-version-tab]").first().waitFor();
      await page.keyboard.press("Escape");
      await page.locator(".sidebar").waitFor({ state: "hidden" });
      const box = await page.locator(".editor-textarea").boundingBox();
      assert.ok(box.height >= 900 / 3, `the text box is ${box.height} px tall`);
      // Far below the one line of text, near the box's foot.
      await page.mouse.click(box.x + box.width / 2, box.y + box.height - 8);
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), "TEXTAREA");
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
