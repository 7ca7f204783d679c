// A writer who never touches the mouse: creates a work from a template, opens
// it, adds a chapter and a paragraph, types, saves, asks for a review and a
// follow-up, changes the language and the theme in the settings, goes back to
// the list and opens the work again. Only keys are pressed; the focus must
// always be where the next key expects it.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi } from "./harness/api.mjs";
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

// What has the focus: its role, its accessible name (label, else text), its classes.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return { role: "", name: "", className: "" };
    const labelledBy = element.getAttribute("aria-labelledby");
    const name =
      element.getAttribute("aria-label") ??
      element.labels?.[0]?.textContent?.trim() ??
      (labelledBy
        ? labelledBy
            .split(" ")
            .map((id) => document.getElementById(id)?.textContent ?? "")
            .join(" ")
        : (element.textContent ?? "")
      ).trim();
    return {
      role: element.getAttribute("role") ?? element.tagName.toLowerCase(),
      name,
      className: typeof element.className === "string" ? element.className : "",
      inDialog: Boolean(element.closest('[role="dialog"]')),
    };
  });
}

// Waits for the focus to reach a control of `role` (a field focuses itself
// once drawn), then checks its name.
async function expectFocus(page, role, name) {
  let now = await focused(page);
  for (let tries = 0; now.role !== role && tries < 100; tries++) {
    await page.waitForTimeout(50);
    now = await focused(page);
  }
  assert.equal(now.role, role, `the focus is on ${JSON.stringify(now)}`);
  if (name !== undefined) assert.match(now.name, name);
}

// Presses Tab (or Shift+Tab) until the focus reaches what `wanted` accepts.
async function tabTo(page, wanted, { backwards = false, limit = 40 } = {}) {
  for (let step = 0; step < limit; step++) {
    await page.keyboard.press(backwards ? "Shift+Tab" : "Tab");
    if (wanted(await focused(page))) return;
  }
  assert.fail(`Tab never reached the control; it ended on ${JSON.stringify(await focused(page))}`);
}

const answerCount = (page) => page.locator(".ai-panel .turn-row .md-content li").count();

describe("a work written by keyboard alone", () => {
  it("from the template to a review and back", async () => {
    const { page, context, problems } = await openPage(browser, `${server.url}/`);
    try {
      await page.locator(".empty-state").waitFor();

      // The template: a combobox; the arrow keys open its list and move, Enter takes one.
      await tabTo(page, (now) => now.role === "combobox");
      await page.keyboard.press("ArrowDown");
      await page.locator('[role="listbox"]').waitFor();
      await page.keyboard.press("Enter");
      await expectFocus(page, "combobox", /模板/);
      assert.match(await page.locator('[role="combobox"]').textContent(), /长篇小说/);

      // The title, then Enter creates the work and opens it.
      await tabTo(page, (now) => now.role === "input" && /作品标题/.test(now.name));
      await page.keyboard.type("夜航船");
      await page.keyboard.press("Enter");
      await page.locator(".sidebar").waitFor();
      await page.waitForFunction(() => document.activeElement?.classList.contains("create-row"));
      await expectFocus(page, "button", /新建章节/);

      // A chapter: its field opens on Enter, and the new chapter takes the focus.
      await page.keyboard.press("Enter");
      await expectFocus(page, "input", /新建章节/);
      await page.keyboard.type("第一章 启程");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "treeitem");
      await expectFocus(page, "treeitem", /第一章 启程/);

      // A paragraph: Right opens the chapter, Down reaches "+ 新建段落…"; the
      // paragraph made opens for writing with the caret in its text.
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowDown");
      await expectFocus(page, "treeitem", /新建段落/);
      await page.keyboard.press("Enter");
      await expectFocus(page, "input", /新建段落/);
      await page.keyboard.type("开篇");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.activeElement?.tagName === "TEXTAREA");
      await expectFocus(page, "textarea", /开篇/);
      assert.match(await page.title(), /夜航船 - 第一章 启程 - 开篇/);

      // Typing, then Ctrl+S saves a version.
      await page.keyboard.type("船在夜里出发，灯一盏一盏地远了。");
      await page.keyboard.press("Control+s");
      await page.locator("[data-version-tab]").first().waitFor();
      const docs = await callApi(server, "documents.list");
      const work = docs.find((doc) => doc.title === "夜航船");
      const [chapter] = await callApi(server, "chapters.list", { docId: work.id });
      const [paragraph] = await callApi(server, "paragraphs.list", { docId: work.id, chapterId: chapter.id });
      const versions = await callApi(server, "paragraphDrafts.list", {
        docId: work.id,
        chapterId: chapter.id,
        paragraphId: paragraph.id,
      });
      assert.deepEqual(
        versions.map((version) => version.content),
        ["船在夜里出发，灯一盏一盏地远了。"],
      );

      // Ctrl+Enter asks for a review; the live region says when the answer starts and ends.
      await page.keyboard.press("Control+Enter");
      await page.locator(".ai-panel .md-content li").first().waitFor();
      await page.locator(".ai-panel [role=status]", { hasText: "AI 编辑已回答完毕" }).waitFor();

      // F6 moves to the AI panel's question box; Enter sends a follow-up.
      await page.keyboard.press("F6");
      await expectFocus(page, "textarea", /向 AI 编辑提问/);
      const before = await answerCount(page);
      await page.keyboard.type("第二句呢？");
      await page.keyboard.press("Enter");
      await page.locator(".ai-panel .bubble-user", { hasText: "第二句呢？" }).waitFor();
      await page.waitForFunction(
        (count) => document.querySelectorAll(".ai-panel .turn-row .md-content li").length > count,
        before,
      );
      // Shift+F6 goes back to the text.
      await page.keyboard.press("Shift+F6");
      await expectFocus(page, "textarea", /开篇/);

      // The settings: the gear, then the language and the theme by the arrow keys.
      await tabTo(page, (now) => now.role === "button" && now.name === "设置", { backwards: true });
      await page.keyboard.press("Enter");
      await page.locator(".settings-dialog").waitFor();
      assert.equal((await focused(page)).inDialog, true, "the dialog takes the focus");
      await tabTo(page, (now) => now.role === "input" && now.name === "中文");
      await page.keyboard.press("ArrowRight");
      await page.waitForFunction(() => document.documentElement.lang === "en");
      await tabTo(page, (now) => now.role === "input" && now.name === "Light");
      await page.keyboard.press("ArrowRight");
      await page.locator(".page:not(.hidden) .shell-root.dark").waitFor();
      // Tab stays inside the dialog, and Escape gives the focus back to the gear.
      for (let step = 0; step < 30; step++) await page.keyboard.press("Tab");
      assert.equal((await focused(page)).inDialog, true, "Tab stays inside the dialog");
      await page.keyboard.press("Escape");
      await page.locator(".settings-dialog").waitFor({ state: "detached" });
      await expectFocus(page, "button", /^Settings$/);

      // Back to the list by the sidebar's brand row, and the work opens again.
      await page.keyboard.press("F6");
      await tabTo(page, (now) => now.role === "button" && now.name === "Lectorin", { backwards: true });
      await page.keyboard.press("Enter");
      await page.locator(".page:not(.hidden) .works-card").waitFor();
      await tabTo(page, (now) => now.role === "button" && now.name === "夜航船");
      await page.keyboard.press("Enter");
      await page.locator(".page:not(.hidden) .sidebar").waitFor();
      // It opens where the writer left it, in English now.
      await page.locator(".page:not(.hidden) .paragraph-row.active-node", { hasText: "开篇" }).waitFor();
      await page.waitForFunction(() => document.title === "夜航船 - 第一章 启程 - 开篇");
      assert.equal(
        await page.locator(".page:not(.hidden) .editor-textarea textarea").inputValue(),
        "船在夜里出发，灯一盏一盏地远了。",
      );
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
