// The document list against the real local server: a writer creates, imports,
// renames, exports and deletes works.
import assert from "node:assert/strict";
import fs from "node:fs";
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

async function openList() {
  const opened = await openPage(browser, `${server.url}/`);
  await opened.page.locator(".create-card").waitFor();
  return { ...opened, close: () => opened.context.close() };
}

// Picks the novel template and types the title: the page is then ready.
async function fillForm(page, title) {
  await page.locator(".template-picker").click();
  await page.locator(".template-option", { hasText: "长篇小说" }).click();
  await page.getByPlaceholder("新文章标题...").fill(title);
}

const editorDocId = (page) => new URL(page.url()).hash.match(/^#\/pages\/edit\/index\?docId=(.+)$/)?.[1];

async function landInEditor(page) {
  await page.locator(".shell-root[data-variant=editor]").waitFor();
  const docId = editorDocId(page);
  assert.ok(docId, `not an editor address: ${page.url()}`);
  return decodeURIComponent(docId);
}

async function findDocument(title) {
  const documents = await callApi(server, "documents.list");
  return documents.find((document) => document.title === title);
}

const card = (page, title) =>
  page.locator(".doc-card", { has: page.locator(".doc-title", { hasText: title }) });

async function openCardMenu(page, title) {
  await card(page, title).locator(".doc-more").click();
  return page.locator(".doc-menu");
}

describe("creating a work", () => {
  it("creates an empty document from a template and opens it in the editor", async () => {
    const { page, problems, close } = await openList();
    try {
      await page.getByText("请先选择模板并填写标题，再导入").waitFor();
      await fillForm(page, "晚潮");
      await page.locator(".template-desc-line").waitFor();
      assert.equal(await page.getByText("请先选择模板并填写标题，再导入").count(), 0);
      await page.getByRole("button", { name: "创建", exact: true }).click();
      const docId = await landInEditor(page);
      const created = await findDocument("晚潮");
      assert.equal(created?.id, docId);
      assert.equal(created.templateId, "novel");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});

describe("importing", () => {
  it("splits a pasted text with two chapter headings into its document", async () => {
    const { page, close } = await openList();
    try {
      await fillForm(page, "两章集");
      await page.getByRole("button", { name: "导入文字" }).click();
      await page
        .getByRole("dialog")
        .locator("textarea")
        .fill("\n第一章 出发\n\n清晨的雾还没有散。\n\n第二章 归来\n\n傍晚，船靠了岸。\n");
      await page.getByRole("dialog").getByRole("button", { name: "确认" }).click();
      const docId = await landInEditor(page);
      const chapters = await callApi(server, "chapters.list", { docId });
      assert.equal(chapters.length, 2);
      assert.match(chapters[0].title, /出发/);
      assert.match(chapters[1].title, /归来/);

      // The list loads once per visit, so a fresh visit shows the new work.
      await page.goto(`${server.url}/`);
      await card(page, "两章集").waitFor();
    } finally {
      await close();
    }
  });

  it("imports a chosen text file", async () => {
    const { page, close } = await openList();
    try {
      await fillForm(page, "从文件来");
      const [chooser] = await Promise.all([
        page.waitForEvent("filechooser"),
        page.getByRole("button", { name: "导入文件" }).click(),
      ]);
      await chooser.setFiles({
        name: "draft.md",
        mimeType: "text/markdown",
        buffer: Buffer.from("# 第一章 山\n\n山很高。\n\n# 第二章 水\n\n水很长。\n"),
      });
      const docId = await landInEditor(page);
      const document = await findDocument("从文件来");
      assert.equal(document?.id, docId);
      assert.equal((await callApi(server, "chapters.list", { docId })).length, 2);
    } finally {
      await close();
    }
  });

  it("refuses a text of 2,000,001 characters with a toast and sends nothing", async () => {
    const imports = [];
    const { page, close } = await openList();
    page.on("request", (request) => {
      if (request.url().endsWith("/api/documents.importText")) imports.push(request);
    });
    try {
      await fillForm(page, "太长了");
      await page.getByRole("button", { name: "导入文字" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.locator("textarea").fill("字".repeat(2_000_001));
      await dialog.getByRole("button", { name: "确认" }).click();
      await page.locator(".toast-panel", { hasText: "内容过长（上限 200 万字），请拆分后重试" }).waitFor();
      // The dialog stays open with the text, and no call went out.
      assert.equal(
        await dialog
          .locator("textarea")
          .inputValue()
          .then((text) => text.length),
        2_000_001,
      );
      assert.deepEqual(imports, []);
      assert.equal(await findDocument("太长了"), undefined);
    } finally {
      await close();
    }
  });
});

describe("the card menu", () => {
  it("renames a work and then deletes it after confirmation", async () => {
    await callApi(server, "documents.create", { title: "旧名字", description: "", templateId: "essay" });
    const { page, close } = await openList();
    try {
      await card(page, "旧名字").waitFor();
      await (await openCardMenu(page, "旧名字")).getByText("重命名").click();
      const rename = page.getByRole("dialog");
      await rename.locator("input").fill("新名字");
      await rename.locator("input").press("Enter");
      await card(page, "新名字").waitFor();
      assert.equal(await rename.count(), 0);
      assert.ok(await findDocument("新名字"));
      // The card still shows its template and date.
      assert.match(
        await card(page, "新名字").locator(".doc-meta").textContent(),
        /^长篇论述 · 更新于 \d{4}\/\d+\/\d+$/,
      );

      await (await openCardMenu(page, "新名字")).getByText("删除").click();
      const confirm = page.getByRole("dialog");
      await confirm.getByText("确定要删除「新名字」吗？此操作不可撤销").waitFor();
      await confirm.getByRole("button", { name: "确认删除" }).click();
      await card(page, "新名字").waitFor({ state: "detached" });
      assert.equal(await findDocument("新名字"), undefined);
    } finally {
      await close();
    }
  });

  it("exports a work as a Word document named after its title unless another format is chosen", async () => {
    const document = await callApi(server, "documents.importText", {
      title: "江南旧事：春",
      templateId: "memoir",
      content: "第一章 春\n\n燕子回来了。\n",
    });
    const { page, close } = await openList();
    try {
      await (await openCardMenu(page, "江南旧事：春")).getByText("导出").click();
      const dialog = page.getByRole("dialog");
      await dialog.getByText("导出《江南旧事：春》").waitFor();
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        dialog.getByRole("button", { name: "导出" }).click(),
      ]);
      assert.equal(download.suggestedFilename(), "江南旧事：春.docx");
      assert.equal(
        fs
          .readFileSync(await download.path())
          .subarray(0, 2)
          .toString(),
        "PK",
      );
    } finally {
      await close();
      await callApi(server, "documents.delete", { docId: document.id });
    }
  });
});
