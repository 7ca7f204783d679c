// The AI editor finished, as a writer goes through it against the real local
// server and the shared fake AI service: the review style chosen in the
// settings dialog survives a restart; the connection tested from the dialog
// tells a wrong key from a right one; thinking can be hidden; a review the
// settings cannot serve leaves no empty conversation; a failed question can
// be sent again; a stopped answer stays on screen, marked as stopped; an
// empty answer says so; what the AI reads is what the service received; a
// revision is checked against the review.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi } from "./harness/api.mjs";
import { accessibilityViolations } from "./harness/axe.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { openFirstParagraph } from "./harness/editor.mjs";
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

const panel = (page) => page.locator(".ai-panel");
const tabs = (page) => panel(page).locator(".conv-tab-bar .tab");

async function openSettings(page) {
  await page.getByRole("button", { name: "设置", exact: true }).click();
  const dialog = page.locator(".settings-dialog");
  await dialog.locator("[data-section=ai-editor]").waitFor();
  return dialog;
}

const openParagraph = (docId, options) => openFirstParagraph(browser, server, docId, options);

const newWork = (title) =>
  callApi(server, "documents.importText", { title, content: "第一章 出发\n清晨出门，雾很大。\n" });

describe("the AI editor, as a writer uses it", () => {
  it("keeps the review style chosen in the settings dialog across a restart", async () => {
    const { page, problems, context } = await openPage(browser, `${server.url}/#/pages/custom/1`);
    try {
      let dialog = await openSettings(page);
      const styles = dialog.getByRole("radiogroup", { name: "审阅风格" });
      const saved = page.waitForResponse((response) => response.url().endsWith("/api/settings.update"));
      await styles.getByRole("radio", { name: "严厉" }).check();
      await saved;
      assert.equal((await callApi(server, "settings.get")).style, "strict");

      await server.restart();
      await page.reload();
      dialog = await openSettings(page);
      const strict = dialog
        .getByRole("radiogroup", { name: "审阅风格" })
        .getByRole("radio", { name: "严厉" });
      await page.waitForFunction(
        () => document.querySelector('input[name="lectorin-review-style"][value="strict"]')?.checked === true,
      );
      assert.equal(await strict.isChecked(), true);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  it("tests the connection with a wrong key, then the right one, and loads the service's models", async () => {
    const { page, problems, context } = await openPage(browser, `${server.url}/#/pages/custom/1`);
    try {
      const dialog = await openSettings(page);
      const result = dialog.locator(".settings-probe-result[role=status]");
      const key = dialog.locator('input[type="password"]');
      await key.fill("sk-wrong-journey-0001");
      await dialog.getByRole("button", { name: "测试连接" }).click();
      await result.filter({ hasText: "连接失败：AI 服务拒绝了请求（401）" }).waitFor();
      assert.doesNotMatch((await result.textContent()) ?? "", /sk-wrong-journey-0001/);

      await key.fill(" sk-right-journey-0002 ");
      await dialog.getByRole("button", { name: "测试连接" }).click();
      await result.filter({ hasText: "连接正常：fake-normal 已回应" }).waitFor();
      const upstream = await (await fetch(`http://127.0.0.1:${fake.port}/requests`)).json();
      assert.equal(upstream.at(-1).authorization, "Bearer sk-right-journey-0002");
      // Tried, not saved.
      assert.equal((await callApi(server, "settings.get")).apiKey, "");

      await dialog.getByRole("button", { name: "加载模型列表" }).click();
      await result.filter({ hasText: /已从服务加载 \d+ 个模型/ }).waitFor();
      await dialog.getByRole("combobox", { name: "模型", exact: true }).click();
      await dialog.getByRole("option", { name: "fake-missing" }).waitFor();
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });

  it("shows no thinking, and keeps none, once thinking is hidden", async () => {
    await callApi(server, "settings.update", { showThinking: false });
    const doc = await newWork("不看思考");
    const { page, close } = await openParagraph(doc.id);
    try {
      await page.getByRole("button", { name: "审阅" }).click();
      await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();
      assert.equal(await panel(page).locator(".thinking-header").count(), 0);
      const convId = await tabs(page).first().getAttribute("data-conversation-id");
      const [turn] = await callApi(server, "turns.list", { docId: doc.id, convId });
      assert.equal(turn.answers[0].thinking, "");
    } finally {
      await callApi(server, "settings.update", { showThinking: true });
      await close();
    }
  });

  it("refuses a review the settings cannot serve without leaving an empty conversation", async () => {
    await callApi(server, "settings.update", { apiBaseUrl: "https://api.example.invalid/v1", apiKey: "" });
    const doc = await newWork("没有钥匙");
    const { page, close } = await openParagraph(doc.id);
    try {
      await page.getByRole("button", { name: "审阅" }).click();
      await panel(page).locator(".ai-error-box", { hasText: "API Key" }).waitFor();
      assert.equal(await tabs(page).count(), 0);

      await fake.useModel("fake-normal");
      await panel(page).locator(".ai-error-close").click();
      await page.getByRole("button", { name: "审阅" }).click();
      await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();
      assert.equal(await tabs(page).count(), 1);
    } finally {
      await fake.useModel("fake-normal");
      await close();
    }
  });

  it("sends again a question that failed before any answer, and says when a reply was empty", async () => {
    const doc = await newWork("再试");
    const { page, close } = await openParagraph(doc.id);
    try {
      await fake.useModel("fake-500");
      await page.getByRole("button", { name: "审阅" }).click();
      await panel(page).locator(".ai-error-box").waitFor();
      const again = panel(page).getByRole("button", { name: "重新发送" });

      await fake.useModel("fake-empty");
      await again.click();
      await panel(page).locator(".ai-error-box", { hasText: "没有返回任何文字" }).waitFor();

      await fake.useModel("fake-normal");
      await again.click();
      await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();
      assert.equal(await panel(page).locator(".ai-error-box").count(), 0);
      assert.equal(await again.count(), 0);
    } finally {
      await fake.useModel("fake-normal");
      await close();
    }
  });

  it("keeps a stopped answer on screen, marked as stopped", async () => {
    await fake.useModel("fake-slow-1500");
    const doc = await newWork("停下");
    const { page, problems, close } = await openParagraph(doc.id);
    try {
      await page.getByRole("button", { name: "审阅" }).click();
      await panel(page).locator(".ai-streaming", { hasText: "piece2" }).waitFor();
      await panel(page).getByRole("button", { name: "停止" }).click();
      // Without a reload: the turn as stored after the stop holds the answer.
      const stored = panel(page).locator(".turn-row .bubble-ai");
      await stored.locator(".answer-stopped", { hasText: "回答已停止" }).waitFor();
      assert.match((await stored.locator(".md-content").textContent()) ?? "", /piece0/);
      assert.equal(await panel(page).locator(".ai-error-box").count(), 0);
      assert.deepEqual(problems, []);
    } finally {
      await fake.useModel("fake-normal");
      await close();
    }
  });

  it("shows what the AI reads as the service received it, and checks a revision against the review", async () => {
    const doc = await newWork("读到的内容");
    const { page, problems, close } = await openParagraph(doc.id);
    try {
      await page.getByRole("button", { name: "审阅" }).click();
      await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();
      await panel(page).getByRole("button", { name: "发送", exact: true }).waitFor();
      const system = fake.requests.at(-1).body.messages[0].content;

      // Opened by keyboard; every block's text is in what the service received.
      const opener = panel(page).getByRole("button", { name: "AI 将读到的内容" });
      await opener.focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "AI 将读到的内容" });
      await dialog.locator(".ai-context-summary").waitFor();
      assert.deepEqual(await dialog.locator(".ai-context-label").allTextContents(), ["当前段落"]);
      await dialog.locator(".ai-context-block summary").first().click();
      const shown = await dialog.locator(".ai-context-text").first().textContent();
      assert.equal(shown, "清晨出门，雾很大。");
      assert.ok(system.includes(`[当前段落]\n${shown}\n`), system);
      assert.match(
        (await dialog.locator(".ai-context-block summary").first().textContent()) ?? "",
        /9 字完整/,
      );
      assert.deepEqual(await accessibilityViolations(page, undefined, ".ai-context-dialog"), []);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), "AI 将读到的内容");

      // A new version: the review, now of an earlier text, offers to check the revision.
      await page.locator(".editor-textarea textarea").fill("清晨出门。雾很大，路也看不清。");
      await page.getByRole("button", { name: "保存", exact: true }).click();
      await panel(page).getByRole("button", { name: "检查我的修改" }).click();
      await panel(page).locator(".answer-revision-check", { hasText: "修改检查" }).waitFor();
      await panel(page).locator(".bubble-note", { hasText: "提交了修改检查" }).waitFor();
      assert.deepEqual(await accessibilityViolations(page, undefined, ".ai-panel"), []);
      const question = fake.requests.at(-1).body.messages.at(-1).content;
      for (const part of [
        "审阅时的版本 / The reviewed version ==========\n清晨出门，雾很大。\n",
        "修改后的版本 / The current version ==========\n清晨出门。雾很大，路也看不清。\n",
        "审阅意见 / The review ==========\n## 建议\n\n- 第一句可以更短。\n",
      ]) {
        assert.ok(question.includes(part), `${part} in ${question}`);
      }
      const convId = await tabs(page).first().getAttribute("data-conversation-id");
      const turns = await callApi(server, "turns.list", { docId: doc.id, convId });
      assert.deepEqual(
        turns.map((turn) => turn.revisionCheck),
        [false, true],
      );
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});
