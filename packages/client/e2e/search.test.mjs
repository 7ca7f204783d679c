// Finding and replacing against the real local server: a writer finds a name
// in the open paragraph, searches the whole work for it, opens a hit in
// another chapter, replaces every hit after a preview, and undoes that.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi } from "./harness/api.mjs";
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

// Two chapters; "林远" twice in the first paragraph, once in the third, and
// an older version of the third that must never change.
const kWork = [
  {
    title: "第一章 渡口",
    paragraphs: [
      { name: "开篇", versions: ["林远推开木门。雨停了，林远回头看了一眼。"] },
      { name: "河风", versions: ["风从河面上吹过来。"] },
    ],
  },
  {
    title: "第二章 旧城",
    paragraphs: [{ name: "收信", versions: ["旧稿：林远不在。", "天亮时，林远收起了那封信。"] }],
  },
];

async function createWork() {
  const doc = await callApi(server, "documents.create", {
    title: "长河",
    description: "",
    templateId: "novel",
  });
  const paragraphs = [];
  for (const chapter of kWork) {
    const { id: chapterId } = await callApi(server, "chapters.create", {
      docId: doc.id,
      title: chapter.title,
    });
    for (const { name, versions } of chapter.paragraphs) {
      const { id: paragraphId } = await callApi(server, "paragraphs.create", {
        docId: doc.id,
        chapterId,
        name,
      });
      const ids = { docId: doc.id, chapterId, paragraphId };
      for (const content of versions) await callApi(server, "paragraphDrafts.create", { ...ids, content });
      paragraphs.push(ids);
    }
  }
  return { docId: doc.id, paragraphs };
}

// The current text and every version's text of a paragraph, from the server.
async function stored(ids) {
  const [paragraph] = (await callApi(server, "paragraphs.list", ids)).filter((p) => p.id === ids.paragraphId);
  const versions = await callApi(server, "paragraphDrafts.list", ids);
  const current = versions.find((version) => version.id === paragraph.currentDraftId) ?? versions[0];
  return { current: current.content, versions: versions.map((version) => version.content) };
}

const text = (page) => page.locator(".editor-textarea textarea");
const selectedInText = (page) =>
  text(page).evaluate((area) => area.value.slice(area.selectionStart, area.selectionEnd));
const paragraphRow = (page, name) => page.locator(".paragraph-row", { hasText: name });

describe("finding and replacing across the work", () => {
  it("finds in the paragraph, searches the work, opens a hit, replaces all with a preview, and undoes it", async () => {
    const work = await createWork();
    const { page, problems, context } = await openPage(
      browser,
      `${server.url}/#/pages/edit/index?docId=${work.docId}`,
    );
    try {
      await page.locator(".sidebar").waitFor();
      await page.locator(".chapter-row", { hasText: "第一章 渡口" }).locator(".chapter-toggle").click();
      await paragraphRow(page, "开篇").locator(".paragraph-label").click();
      await page.waitForFunction(() =>
        document.querySelector(".editor-textarea textarea")?.value.includes("林远"),
      );

      // Find in the paragraph: Enter and Shift+Enter step through, counted.
      await text(page).focus();
      await page.keyboard.press("Control+f");
      const findBar = page.getByRole("search", { name: "在文中查找" });
      await findBar.getByRole("textbox", { name: "查找", exact: true }).fill("林远");
      const count = findBar.getByRole("status");
      await count.filter({ hasText: "1 / 2" }).waitFor();
      await page.keyboard.press("Enter");
      await count.filter({ hasText: "2 / 2" }).waitFor();
      await page.keyboard.press("Shift+Enter");
      await count.filter({ hasText: "1 / 2" }).waitFor();
      await page.keyboard.press("Escape");
      await findBar.waitFor({ state: "detached" });
      assert.equal(await selectedInText(page), "林远");

      // Search the work: every hit, grouped by chapter.
      await page.keyboard.press("Control+Shift+f");
      const panel = page.locator(".search-panel");
      const query = panel.getByRole("textbox", { name: "查找", exact: true });
      await query.waitFor();
      assert.equal(await query.evaluate((field) => field === document.activeElement), true);
      await query.fill("林远");
      await panel.getByRole("status").filter({ hasText: "3 处，在 2 段文字中" }).waitFor();
      const groups = panel.locator(".search-group-head");
      assert.deepEqual(await groups.allTextContents(), ["第一章 渡口", "第二章 旧城"]);

      // A hit in the other chapter opens its paragraph with the match selected.
      await panel.getByRole("option", { name: /收起了那封信/ }).click();
      await page.waitForFunction(() =>
        document.querySelector(".editor-textarea textarea")?.value.startsWith("天亮时"),
      );
      await page.waitForFunction(() => {
        const area = document.querySelector(".editor-textarea textarea");
        return area.value.slice(area.selectionStart, area.selectionEnd) === "林远";
      });

      // Replace all: a preview first, then one new version per paragraph.
      await panel.getByRole("textbox", { name: "替换为", exact: true }).fill("林渊");
      await panel.getByRole("button", { name: "全部替换" }).click();
      const preview = page.getByRole("dialog", { name: "全部替换" });
      await preview.getByText("将把 3 处“林远”替换为“林渊”，生成 2 个新版本。", { exact: false }).waitFor();
      assert.equal(await preview.locator(".replace-preview-row").count(), 3);
      await preview.getByRole("button", { name: "替换", exact: true }).click();
      const toast = page.locator(".toast-panel", { hasText: "已替换 3 处，涉及 2 个段落" });
      await toast.waitFor();

      const [first, second, third] = work.paragraphs;
      assert.equal((await stored(first)).current, "林渊推开木门。雨停了，林渊回头看了一眼。");
      assert.equal((await stored(second)).current, "风从河面上吹过来。");
      const replaced = await stored(third);
      assert.equal(replaced.current, "天亮时，林渊收起了那封信。");
      assert.deepEqual(
        replaced.versions.slice(1).sort(),
        ["天亮时，林远收起了那封信。", "旧稿：林远不在。"].sort(),
      );
      await page.waitForFunction(() =>
        document.querySelector(".editor-textarea textarea")?.value.includes("林渊"),
      );
      await panel.getByRole("status").filter({ hasText: "没有找到" }).waitFor();

      // Undo: the texts from before are current again; nothing was deleted.
      await toast.getByRole("button", { name: "撤销" }).click();
      await page.locator(".toast-panel", { hasText: "已恢复替换前的文字" }).waitFor();
      assert.equal((await stored(first)).current, kWork[0].paragraphs[0].versions[0]);
      const restored = await stored(third);
      assert.equal(restored.current, "天亮时，林远收起了那封信。");
      assert.equal(restored.versions.length, 3);
      await page.waitForFunction(() =>
        document.querySelector(".editor-textarea textarea")?.value.startsWith("天亮时，林远"),
      );
      await panel.getByRole("status").filter({ hasText: "3 处，在 2 段文字中" }).waitFor();

      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
