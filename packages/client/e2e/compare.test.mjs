// Comparing versions against the real local server and the shared fake AI
// service: a writer saves three versions, compares the first with the
// current one, reads it side by side, makes the first current again (and
// undoes it), then sees what changed since the AI editor's review.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi, createParagraph } from "./harness/api.mjs";
import { accessibilityViolations } from "./harness/axe.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startFakeAiFor } from "./harness/fakeAi.mjs";
import { startServer } from "./harness/server.mjs";

let server;
let browser;
let fake;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  fake = await startFakeAiFor(server);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await fake?.stop();
});

const text = (page) => page.locator(".editor-textarea textarea");
const versionTabs = (page) => page.locator(".draft-tab-bar [data-version-tab]");
const comparison = (page) => page.locator(".comparison");
const toast = (page) => page.locator(".toast-panel");

async function openParagraph(ids, options) {
  const opened = await openPage(browser, `${server.url}/#/pages/edit/index?docId=${ids.docId}`, options);
  const { page } = opened;
  await page.locator(".chapter-title").first().waitFor();
  const paragraph = page.locator(".paragraph-label").first();
  if (!(await paragraph.isVisible())) await page.locator(".chapter-title").first().click();
  await paragraph.click();
  await text(page).waitFor();
  return { ...opened, close: () => opened.context.close() };
}

async function save(page, content, versions) {
  await text(page).fill(content);
  await page.getByRole("button", { name: "保存", exact: true }).click();
  await page.waitForFunction(
    (count) => document.querySelectorAll("[data-version-tab]").length === count,
    versions,
  );
}

// The comparison as a reader sees it: what is struck and what is inserted.
const changes = (page, tag) =>
  comparison(page)
    .locator(`${tag}.diff-change`)
    .evaluateAll((elements) =>
      elements.map((element) =>
        Array.from(element.childNodes)
          .filter((node) => !(node instanceof Element && node.classList.contains("sr-only")))
          .map((node) => node.textContent)
          .join(""),
      ),
    );

const paragraphRecord = async (ids) =>
  (await callApi(server, "paragraphs.list", { docId: ids.docId, chapterId: ids.chapterId })).find(
    (paragraph) => paragraph.id === ids.paragraphId,
  );

describe("comparing versions", () => {
  it("compares the first of three versions with the current one, side by side, and makes it current", async () => {
    const ids = await createParagraph(server, "三稿");
    const { page, problems, close } = await openParagraph(ids);
    try {
      await save(page, "清晨出门，雾很大。路上没有人。", 1);
      await save(page, "清晨出门，雾很浓。路上没有人。", 2);
      await save(page, "清早出门，雾很浓。路上一个人也没有。", 3);

      // Three versions saved within a minute still have three names, and the
      // newest is marked current.
      const labels = await versionTabs(page).evaluateAll((tabs) =>
        tabs.map((tab) => tab.firstElementChild?.textContent),
      );
      assert.equal(new Set(labels).size, 3, `tab names: ${labels.join(" | ")}`);
      await versionTabs(page).first().locator(".version-current-mark", { hasText: "当前" }).waitFor();

      // The first version (the last tab) with the current one, from its menu.
      await versionTabs(page).last().click({ button: "right" });
      await page.getByRole("menuitem", { name: "与当前版本比较" }).click();
      await comparison(page).waitFor();
      assert.equal(await text(page).count(), 0, "the comparison takes the text's place");
      await page.getByRole("heading", { name: "版本比较" }).waitFor();
      assert.equal(
        await page.evaluate(() => document.activeElement?.textContent),
        "版本比较",
        "the keyboard starts at the comparison",
      );
      assert.equal(await comparison(page).locator(".comparison-summary").textContent(), "+6 字 / −3 字");
      assert.deepEqual(await changes(page, "del"), ["晨", "大", "人"]);
      assert.deepEqual(await changes(page, "ins"), ["早", "浓", "一个人也"]);
      assert.equal(await comparison(page).locator("del .sr-only").first().textContent(), "删除 ");
      // Looking is not choosing: the newest version stays current.
      const newest = (await callApi(server, "paragraphDrafts.list", { ...ids }))[0].id;
      assert.equal((await paragraphRecord(ids)).currentDraftId, newest);

      // Side by side, remembered for the next comparison.
      await page.getByRole("button", { name: "并排" }).click();
      await comparison(page).locator(".diff-side-row").first().waitFor();
      const firstRow = comparison(page).locator(".diff-side-row").first().locator(".diff-cell");
      assert.equal(await firstRow.nth(0).locator("del").count(), 2);
      assert.equal(await firstRow.nth(1).locator("ins").count(), 2);
      assert.equal(await page.getByRole("button", { name: "并排" }).getAttribute("aria-pressed"), "true");
      await page.keyboard.press("Escape");
      await text(page).waitFor();
      await versionTabs(page).nth(1).click({ button: "right" });
      await page.getByRole("menuitem", { name: "与当前版本比较" }).click();
      await comparison(page).locator(".diff-side-row").first().waitFor();

      // Back, then the first version made current from the comparison.
      await page.getByRole("button", { name: "返回编辑" }).click();
      await versionTabs(page).last().click({ button: "right" });
      await page.getByRole("menuitem", { name: "与当前版本比较" }).click();
      await page.getByRole("button", { name: "恢复此版本" }).click();
      await text(page).waitFor();
      assert.equal(await text(page).inputValue(), "清晨出门，雾很大。路上没有人。");
      await toast(page).filter({ hasText: "当前版本已改为" }).waitFor();
      await versionTabs(page).last().locator(".version-current-mark").waitFor();
      assert.equal(await versionTabs(page).first().locator(".version-current-mark").count(), 0);
      const oldest = (await callApi(server, "paragraphDrafts.list", { ...ids })).at(-1).id;
      assert.equal((await paragraphRecord(ids)).currentDraftId, oldest);

      // The toast's undo brings the newest back as current; axe finds no fault
      // in the toast and its button.
      assert.deepEqual(await accessibilityViolations(page), []);
      await toast(page).getByRole("button", { name: "撤销" }).click();
      await versionTabs(page).first().locator(".version-current-mark").waitFor();
      assert.equal(await text(page).inputValue(), "清早出门，雾很浓。路上一个人也没有。");
      assert.equal((await paragraphRecord(ids)).currentDraftId, newest);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  it("shows what changed since the AI editor's review of an earlier version", async () => {
    const ids = await createParagraph(server, "审阅之后", ["雾很大，看不清路。"]);
    const { page, problems, close } = await openParagraph(ids);
    try {
      await page.getByRole("button", { name: "审阅" }).click();
      const panel = page.locator(".ai-panel");
      await panel.locator(".md-content li").first().waitFor();
      await panel.getByRole("button", { name: "发送", exact: true }).waitFor();
      assert.equal(await panel.getByRole("button", { name: "自审阅以来的修改" }).count(), 0);

      // A new version: the review stays at hand, marked as about the one before.
      await save(page, "雾很浓，看不清脚下的路。", 2);
      const since = panel.getByRole("button", { name: "自审阅以来的修改" });
      await since.waitFor();
      await panel.locator(".md-content li").first().waitFor();

      await since.click();
      await comparison(page).waitFor();
      assert.deepEqual(await changes(page, "del"), ["大"]);
      assert.deepEqual(await changes(page, "ins"), ["浓", "脚下的"]);
      await page.keyboard.press("Escape");
      await text(page).waitFor();
      assert.equal(
        await page.evaluate(() => document.activeElement?.textContent),
        "自审阅以来的修改",
        "the keyboard is back where the comparison was opened",
      );
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  it("is reached by keyboard and speaks English", async () => {
    const ids = await createParagraph(server, "Drafts", [
      "The quick brown fox jumps.",
      "The slow brown fox leaps.",
    ]);
    const { page, problems, close } = await openParagraph(ids, { locale: "en-US", colorScheme: "dark" });
    try {
      await versionTabs(page).last().focus();
      await page.keyboard.press("Shift+F10");
      await page.getByRole("menuitem", { name: "Compare with…" }).waitFor();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await page.getByRole("dialog").getByRole("button").filter({ hasText: "Current" }).press("Enter");
      await comparison(page).waitFor();
      assert.equal(
        await comparison(page).locator(".comparison-summary").textContent(),
        "+9 / −10 characters",
      );
      assert.deepEqual(await changes(page, "del"), ["quick", "jumps"]);
      assert.equal(await comparison(page).locator("ins .sr-only").first().textContent(), "inserted ");
      await page.getByRole("button", { name: "Back to editing" }).press("Enter");
      await text(page).waitFor();
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute("data-version-tab")),
        "1",
        "the keyboard is back on the tab the comparison was opened from",
      );
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});
