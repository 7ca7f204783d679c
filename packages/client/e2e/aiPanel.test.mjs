// The AI editor at the writer's side, against the real local server and the
// shared fake AI service: a review from the click to the stored answer, a
// follow-up, another answer, a stop, closing a conversation, a failure.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi } from "./harness/api.mjs";
import { launchBrowser } from "./harness/browser.mjs";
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

const useModel = (model) => fake.useModel(model);

const upstreamRequests = async () => (await fetch(`http://127.0.0.1:${fake.port}/requests`)).json();

async function newWork(title) {
  const text = "第一章 出发\n清晨出门，雾很大。\n\n第二段写路上。\n";
  return callApi(server, "documents.importText", { title, content: text });
}

const openParagraph = (docId, options) => openFirstParagraph(browser, server, docId, options);

async function review(page) {
  await page.getByRole("button", { name: "审阅" }).click();
}

const panel = (page) => page.locator(".ai-panel");
const tabs = (page) => panel(page).locator(".conv-tab-bar .tab");
const visibleAnswer = (page) => panel(page).locator(".turn-row .bubble-ai:visible").last();

describe("the road of one review", () => {
  it("saves the text, opens a conversation, streams thinking then the answer, and keeps it", async () => {
    const doc = await newWork("雾中行");
    const { page, problems, close } = await openParagraph(doc.id);
    const chapters = await callApi(server, "chapters.list", { docId: doc.id });
    const chapterId = chapters.find((chapter) => chapter.title.includes("第一章")).id;
    const [paragraph] = await callApi(server, "paragraphs.list", { docId: doc.id, chapterId });

    await page.locator(".editor-textarea textarea").fill("清晨出门，雾很大，路也看不清。");
    const before = await upstreamRequests();
    await review(page);

    // The thinking shows first, then the answer replaces its place at the top.
    await panel(page).locator(".bubble-note", { hasText: "提交了段落审阅" }).waitFor();
    await visibleAnswer(page).locator(".md-content h2", { hasText: "建议" }).waitFor();
    await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();
    assert.equal(await tabs(page).count(), 1);
    await panel(page).locator(".thinking-header", { hasText: "思考过程" }).first().click();
    await panel(page).locator(".thinking-box", { hasText: "先看段落的节奏。" }).waitFor();

    // The version was saved before the review, and the review asked about it.
    const versions = await callApi(server, "paragraphDrafts.list", {
      docId: doc.id,
      chapterId,
      paragraphId: paragraph.id,
    });
    assert.equal(versions.length, 2);
    assert.equal(versions[0].content, "清晨出门，雾很大，路也看不清。");
    const sent = (await upstreamRequests()).slice(before.length);
    assert.equal(sent.length, 1);
    assert.ok(JSON.stringify(sent[0].body.messages).includes("路也看不清"), "the saved text reached the AI");

    // After a reload the stored answer is there.
    await page.reload();
    await page.locator(".paragraph-label").first().click();
    await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();
    assert.equal(await tabs(page).count(), 1);
    assert.deepEqual(problems, []);
    await close();
  });
});

describe("conversations", () => {
  it("a follow-up carries the history; a retry gives a second answer with arrows", async () => {
    const doc = await newWork("追问");
    const { page, close } = await openParagraph(doc.id);
    await review(page);
    await panel(page).locator(".md-content li", { hasText: "第一句可以更短。" }).waitFor();

    const before = (await upstreamRequests()).length;
    const input = panel(page).locator(".ai-panel-input textarea");
    await input.fill("第二句呢？");
    await input.press("Enter");
    await panel(page).locator(".bubble-user", { hasText: "第二句呢？" }).waitFor();
    await panel(page).locator(".turn-row").nth(1).locator(".md-content li").waitFor();
    const followUp = (await upstreamRequests())[before].body.messages;
    const roles = followUp.filter((message) => message.role !== "system").map((message) => message.role);
    assert.deepEqual(roles.slice(-3), ["user", "assistant", "user"]);
    assert.equal(followUp.at(-1).content.includes("第二句呢？"), true);

    const second = panel(page).locator(".turn-row").nth(1);
    await second.locator(".answer-retry:visible").click();
    await second.locator(".answer-switch:visible", { hasText: "2/2" }).waitFor();
    await second.locator(".answer-prev:visible").click();
    await second.locator(".answer-switch:visible", { hasText: "1/2" }).waitFor();
    await second.locator(".answer-next:visible").click();
    await second.locator(".answer-switch:visible", { hasText: "2/2" }).waitFor();
    await close();
  });

  it("a stop mid-stream shows no error and keeps the partial answer", async () => {
    await useModel("fake-slow-1500");
    const doc = await newWork("半途");
    const { page, close } = await openParagraph(doc.id);
    try {
      await review(page);
      await panel(page).getByRole("button", { name: "停止" }).click();
      await panel(page).getByRole("button", { name: "发送", exact: true }).waitFor();
      assert.equal(await panel(page).locator(".ai-error-box").count(), 0);
      // Whatever arrived is stored; the rest was never asked for.
      await page.reload();
      await page.locator(".paragraph-label").first().click();
      await panel(page).locator(".bubble-note").waitFor();
      const text = (await panel(page).locator(".turn-row").first().textContent()) ?? "";
      assert.ok(!text.includes("piece1499"), "the answer was stopped half way");
      assert.equal(await panel(page).locator(".ai-error-box").count(), 0);
    } finally {
      await useModel("fake-normal");
      await close();
    }
  });

  it("closing a conversation tab deletes it", async () => {
    const doc = await newWork("两次");
    const { page, close } = await openParagraph(doc.id);
    await review(page);
    await panel(page).locator(".md-content li").first().waitFor();
    await review(page);
    await tabs(page).nth(1).waitFor();
    await panel(page).getByRole("button", { name: "发送", exact: true }).waitFor();
    const ids = await tabs(page).evaluateAll((elements) =>
      elements.map((element) => element.dataset.conversationId),
    );
    await tabs(page).first().locator(".tab-close").click();
    await page.waitForFunction(() => document.querySelectorAll(".conv-tab-bar .tab").length === 1);
    assert.equal(await tabs(page).first().getAttribute("data-conversation-id"), ids[1]);
    await page.reload();
    await page.locator(".paragraph-label").first().click();
    await tabs(page).first().waitFor();
    assert.equal(await tabs(page).count(), 1);
    await close();
  });

  // A writer without a configured service is shown the way to the settings,
  // before asking and when the service turns out to need a key.
  for (const { name, act } of [
    { name: "the empty panel", act: async () => {} },
    {
      name: "the missing key's error",
      act: async (page) => {
        await review(page);
        await panel(page).locator(".ai-error-box", { hasText: "API Key" }).waitFor();
      },
    },
  ]) {
    it(`${name} opens the settings`, async () => {
      await callApi(server, "settings.update", { apiBaseUrl: "https://api.example.invalid/v1", model: "m" });
      const doc = await newWork(`设置 ${name}`);
      const { page, close } = await openParagraph(doc.id);
      try {
        await act(page);
        await panel(page).getByRole("button", { name: "打开设置" }).click();
        await page.locator("[data-section=api]").first().waitFor();
      } finally {
        await useModel("fake-normal");
        await close();
      }
    });
  }

  it("an upstream failure shows in the error box", async () => {
    await useModel("fake-500");
    const doc = await newWork("失败");
    const { page, close } = await openParagraph(doc.id);
    try {
      await review(page);
      const box = panel(page).locator(".ai-error-box");
      await box.waitFor();
      assert.match(await box.textContent(), /请求失败/);
      await box.locator(".ai-error-close").click();
      assert.equal(await box.count(), 0);
    } finally {
      await useModel("fake-normal");
      await close();
    }
  });
});
