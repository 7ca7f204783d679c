// The front end's entry against the real local server: the home page, the
// extension pages in both languages, the page stack and the crash fallback.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { pageOnlyChunks } from "./harness/build.mjs";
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

// Each story gets a fresh profile, so nothing stored leaks between them.
async function visit(address, options) {
  const opened = await openPage(browser, server.url + address, options);
  return { ...opened, close: () => opened.context.close() };
}

async function callApi(action, fields = {}) {
  const response = await fetch(`${server.url}/api/${action}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fields),
  });
  const reply = await response.json();
  assert.equal(reply.success, true, `${action}: ${reply.error}`);
  return reply.data;
}

describe("the home page", () => {
  it('opens at "/" with the title 润文斋', async () => {
    const { page, problems, close } = await visit("/");
    try {
      await page.locator(".shell-root[data-variant=home]").waitFor();
      assert.equal(await page.title(), "润文斋");
      assert.equal(await page.locator(".create-card h2").textContent(), "创建作品");
      assert.match(page.url(), /#\/pages\/index\/index$/);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  it("loads no editor code: the editor is fetched on its first visit", async () => {
    const editorChunks = pageOnlyChunks("pages/edit/index.tsx");
    assert.ok(editorChunks.size > 0);
    const scripts = [];
    const { page, close } = await visit("/", {
      onRequest: (request) => {
        if (request.resourceType() === "script") scripts.push(new URL(request.url()).pathname);
      },
    });
    const editorScripts = () => scripts.filter((file) => editorChunks.has(file));
    try {
      await page.locator(".works-card").waitFor();
      assert.ok(scripts.length > 0);
      assert.deepEqual(editorScripts(), []);
      await page.evaluate(() => (window.location.hash = "#/pages/edit/index?docId=none"));
      await page.locator(".shell-root[data-variant=editor]").waitFor();
      assert.deepEqual(editorScripts().sort(), [...editorChunks].sort());
    } finally {
      await close();
    }
  });
});

describe("extension pages", () => {
  it("show the placeholder inside the page frame, and follow a switch to English", async () => {
    const { page, close } = await visit("/#/pages/custom/3");
    try {
      const frame = page.locator(".shell-root[data-variant=custom]");
      await frame.getByText("扩展页面 3 未注册").waitFor();
      // The gear opens the settings dialog, which holds the language choice.
      await page.getByRole("button", { name: "设置", exact: true }).click();
      await page.getByRole("dialog").getByRole("radio", { name: "English" }).click();
      await frame.getByText("Custom page 3 is not registered").waitFor();

      await page.reload();
      await frame.getByText("Custom page 3 is not registered").waitFor();
    } finally {
      await close();
    }
  });

  it("start in English for a web view that prefers it", async () => {
    const { page, close } = await visit("/#/pages/custom/10", { locale: "en-US" });
    try {
      await page.getByText("Custom page 10 is not registered").waitFor();
    } finally {
      await close();
    }
  });
});

describe("the page stack", () => {
  it("pushes the editor over the list, and Back returns to the list as it was", async () => {
    const document = await callApi("documents.create", {
      title: "长夜",
      description: "",
      templateId: "novel",
    });
    await callApi("chapters.create", { docId: document.id, title: "第一章" });
    const { page, close } = await visit("/");
    const breadcrumb = () => page.locator(".shell-root[data-variant=editor] .shell-breadcrumb");
    try {
      await page.getByText("长夜").click();
      await page.locator(".shell-root[data-variant=editor]").waitFor();
      assert.match(page.url(), new RegExp(`#/pages/edit/index\\?docId=${document.id}$`));
      // The editor names the document and what it shows.
      await page.waitForFunction(() => document.title === "长夜 - 全文");
      // The list stays mounted below, hidden.
      assert.equal(await page.locator(".shell-root[data-variant=home]").isHidden(), true);

      // A chapter's name is the same in both languages: the editor keeps its
      // breadcrumb when the hidden list follows the switch.
      await page.locator(".chapter-title", { hasText: "第一章" }).click();
      await breadcrumb().filter({ hasText: "长夜 - 第一章" }).waitFor();
      await page.locator('.shell-root[data-variant=editor] [aria-label="设置"]').click();
      const chooseLanguage = async (label, fullText) => {
        await page.getByRole("dialog").getByRole("radio", { name: label }).click();
        await page.locator(".fulltext-row", { hasText: fullText }).waitFor();
        assert.equal(await breadcrumb().innerText(), "长夜 - 第一章");
      };
      await chooseLanguage("English", "Full Text");
      await chooseLanguage("中文", "全文");
      await page.getByRole("dialog").getByRole("button", { name: "关闭", exact: true }).click();

      await page.goBack();
      await page.locator(".shell-root[data-variant=home]").waitFor();
      assert.equal(await page.locator(".shell-root[data-variant=editor]").count(), 0);
      assert.equal(await page.title(), "润文斋");
    } finally {
      await close();
      await callApi("documents.delete", { docId: document.id });
    }
  });
});

describe("a page that fails to draw", () => {
  it('shows "页面出错了", and "重新加载" reloads the same address', async () => {
    const { page, close } = await visit("/");
    try {
      await page.locator(".works-card").waitFor();
      // From now on the page's code cannot be fetched: the next page fails to load.
      await page.route("**/assets/**", (route) => route.fulfill({ status: 500, body: "" }));
      await page.evaluate(() => (window.location.hash = "#/pages/custom/3"));
      await page.getByText("页面出错了").waitFor();

      await page.unroute("**/assets/**");
      await Promise.all([page.waitForEvent("load"), page.getByText("重新加载").click()]);
      await page.getByText("扩展页面 3 未注册").waitFor();
      assert.match(page.url(), /#\/pages\/custom\/3$/);
      assert.equal(await page.getByText("页面出错了").count(), 0);
    } finally {
      await close();
    }
  });
});
