// A writer's goals and focus mode against the real local server: set a target
// and a deadline, write and save, see today's count and the chart change,
// enter and leave focus mode with unsaved text kept.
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

async function openWork(docId) {
  const opened = await openPage(
    browser,
    `${server.url}/#/pages/edit/index?docId=${encodeURIComponent(docId)}`,
  );
  const { page } = opened;
  await page.locator(".chapter-title").first().waitFor();
  const paragraph = page.getByText("开篇");
  if (!(await paragraph.isVisible())) await page.locator(".chapter-title").first().click();
  await paragraph.click();
  await page.locator(".editor-textarea textarea").waitFor();
  return opened;
}

// The table's row for the last day (today): added, removed, running total.
async function todayRow(page) {
  const table = page.locator(".goals-chart-table");
  if (!(await table.locator("table").isVisible())) await table.locator("summary").click();
  return table.locator("tbody tr").last().locator("td").allTextContents();
}

describe("writing goals and focus mode", () => {
  it("sets a goal, counts today's writing, and keeps unsaved text through focus mode", async () => {
    const ids = await createParagraph(server, "晚潮", ["潮水退了。"]); // 4 字, saved before today's count starts
    const { page, context, problems } = await openWork(ids.docId);
    const saveText = page.locator(".editor-foot").getByRole("button", { name: "保存", exact: true });
    try {
      const head = page.getByTestId("head-today");
      await head.waitFor();
      assert.equal(await head.textContent(), "今日 4 字");

      await page.getByRole("button", { name: "写作目标" }).click();
      await page.getByLabel("目标字数").fill("100");
      await page.getByLabel("截止日期").fill("2099-12-31");
      await page.getByRole("dialog").getByRole("button", { name: "保存", exact: true }).click();
      await page.getByTestId("goals-total").filter({ hasText: "4 / 100 字" }).waitFor();
      const stored = await callApi(server, "documents.get", { docId: ids.docId });
      assert.equal(stored.target, 100);
      assert.equal(stored.deadline, "2099-12-31");
      assert.deepEqual(await todayRow(page), ["4", "0", "4"]);
      await page.getByRole("dialog").getByRole("button", { name: "关闭", exact: true }).click();

      // A rewrite counts its growth: "潮水退了。Then the gulls came." adds 4 words.
      const text = page.locator(".editor-textarea textarea");
      await text.fill("潮水退了。Then the gulls came.");
      await saveText.click();
      await head.filter({ hasText: "今日 8 字" }).waitFor();
      await head.click();
      await page.getByTestId("goals-total").filter({ hasText: "8 / 100 字" }).waitFor();
      assert.deepEqual(await todayRow(page), ["8", "0", "8"]);
      assert.equal(await page.locator(".goals-chart-bar").count(), 30);
      // Escape closes the panel.
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });

      // Focus mode: only the text, and what was typed stays.
      await text.fill("潮水退了。Then the gulls came. 未保存的一句");
      await page.keyboard.press("F11");
      await page.locator("[data-focus-mode]").waitFor();
      assert.equal(await page.locator(".sidebar").count(), 0);
      assert.equal(await page.getByTestId("head-today").count(), 0);
      assert.equal(await page.locator(".shell-head").count(), 0);
      assert.equal(
        await page.locator(".editor-textarea textarea").inputValue(),
        "潮水退了。Then the gulls came. 未保存的一句",
      );
      await page.locator(".editor-textarea textarea").press("End");
      await page.keyboard.type("又一句");
      // F6 keeps to the text, the one region left; a menu open on top takes the first Escape.
      await page.keyboard.press("F6");
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), "TEXTAREA");
      await page.locator("[data-version-tab]").first().focus();
      await page.keyboard.press("Shift+F10");
      await page.locator(".tab-menu [role=menuitem]").first().waitFor();
      await page.keyboard.press("Escape");
      await page.locator(".tab-menu").waitFor({ state: "detached" });
      assert.equal(await page.locator("[data-focus-mode]").count(), 1);
      await page.keyboard.press("Escape");
      await page.locator("[data-focus-mode]").waitFor({ state: "detached" });
      assert.equal(
        await page.locator(".editor-textarea textarea").inputValue(),
        "潮水退了。Then the gulls came. 未保存的一句又一句",
      );
      // Still unsaved: the save button is live and leaving asks first.
      assert.equal(
        await page.getByRole("button", { name: "保存", exact: true }).getAttribute("aria-disabled"),
        null,
      );

      // The head bar's control enters too.
      await page.getByRole("button", { name: "专注模式 (F11)" }).click();
      await page.locator("[data-focus-mode]").waitFor();
      await page.getByRole("button", { name: "退出专注模式 (Esc)" }).click();
      await page.locator("[data-focus-mode]").waitFor({ state: "detached" });
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  it("opens a work's goals from its card on the home page", async () => {
    const ids = await createParagraph(server, "Low Tide", ["The tide went out."]);
    const { page, context, problems } = await openPage(browser, `${server.url}/`, { locale: "en-US" });
    try {
      const card = page.locator(".doc-card", { has: page.locator(".doc-title", { hasText: "Low Tide" }) });
      await card.locator(".doc-more").click();
      await page.locator(".doc-menu").getByRole("menuitem", { name: "Writing goals" }).click();
      const dialog = page.getByRole("dialog", { name: "Writing goals" });
      await dialog.waitFor();
      assert.ok(page.url().includes(encodeURIComponent(ids.docId)), page.url());
      await dialog.getByTestId("goals-total").filter({ hasText: "4 words" }).waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  it("keeps the typewriter's line near the middle while typing", async () => {
    const many = Array.from({ length: 80 }, (_, i) => `第${i + 1}行`).join("\n");
    const ids = await createParagraph(server, "长卷", [many]);
    const { page, context } = await openWork(ids.docId);
    try {
      await page.keyboard.press("F11");
      await page.locator("[data-focus-mode]").waitFor();
      const typewriter = page.getByRole("button", { name: "打字机滚动" });
      if ((await typewriter.getAttribute("aria-pressed")) !== "true") await typewriter.click();
      const text = page.locator(".editor-textarea textarea");
      await text.click();
      await text.press("Control+End");
      await page.keyboard.type("续写");
      await page.waitForFunction(() => document.querySelector(".editor-textarea textarea").scrollTop > 0);
      const { caretFromMiddle, height } = await page.evaluate(() => {
        const area = document.querySelector(".editor-textarea textarea");
        const style = getComputedStyle(area);
        const lineHeight = parseFloat(style.lineHeight);
        const lines = area.value.slice(0, area.selectionEnd).split("\n").length;
        const caretY = parseFloat(style.paddingTop) + (lines - 0.5) * lineHeight - area.scrollTop;
        return { caretFromMiddle: Math.abs(caretY - area.clientHeight / 2), height: area.clientHeight };
      });
      assert.ok(caretFromMiddle < height / 6, `caret ${caretFromMiddle}px from the middle of ${height}px`);
    } finally {
      await context.close();
    }
  });
});
