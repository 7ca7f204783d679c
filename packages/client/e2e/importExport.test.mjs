// The files writers submit and receive: importing Word documents and text
// files in the encodings they are saved in, a whole novel at once, and
// exporting a work in every format from the list and from the editor. Every
// exported file is read back by pandoc.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { callApi } from "./harness/api.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { metaText, readBack } from "./harness/readBack.mjs";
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

async function fillForm(page, title) {
  await page.locator(".template-picker").click();
  await page.locator(".template-option", { hasText: "长篇小说" }).click();
  await page.getByPlaceholder("新文章标题...").fill(title);
}

async function chooseFile(page, file) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.getByRole("button", { name: "导入文件" }).click(),
  ]);
  await chooser.setFiles(file);
}

async function landInEditor(page) {
  await page.locator(".shell-root[data-variant=editor]").waitFor();
  const match = new URL(page.url()).hash.match(/docId=(.+)$/);
  assert.ok(match, `not an editor address: ${page.url()}`);
  return decodeURIComponent(match[1]);
}

// Each chapter's title and the text of each of its paragraphs.
async function outline(docId) {
  const chapters = await callApi(server, "chapters.list", { docId });
  return Promise.all(
    chapters.map(async (chapter) => {
      const pages = await callApi(server, "paragraphDrafts.listChapter", { docId, chapterId: chapter.id });
      return { title: chapter.title, paragraphs: pages.map((page) => page.drafts[0]?.content) };
    }),
  );
}

const iconv = (text, encoding) => execFileSync("iconv", ["-f", "UTF-8", "-t", encoding], { input: text });
const pandocDocx = (markdown) =>
  execFileSync("pandoc", ["-f", "markdown", "-t", "docx", "-o", "-"], { input: markdown });

const windowsText = "第一章 出发\r\n清晨出门。\r\n雾还没有散。\r\n\r\n第二章 归来\r\n傍晚，船靠了岸。\r\n";
const lineOutline = [
  { title: "第一章 出发", paragraphs: ["清晨出门。\n雾还没有散。"] },
  { title: "第二章 归来", paragraphs: ["傍晚，船靠了岸。"] },
];

describe("importing files as writers have them", () => {
  const cases = [
    {
      name: "a text file in GB18030, the legacy Chinese encoding of Windows",
      file: () => ({ name: "旧稿.txt", mimeType: "text/plain", buffer: iconv(windowsText, "GB18030") }),
      expected: lineOutline,
    },
    {
      name: "a UTF-16 text file with its byte-order mark (Notepad's Unicode)",
      file: () => ({
        name: "unicode.txt",
        mimeType: "text/plain",
        buffer: Buffer.concat([Buffer.from([0xff, 0xfe]), iconv(windowsText, "UTF-16LE")]),
      }),
      expected: lineOutline,
    },
    {
      name: "a Word document, its headings as chapters",
      file: () => ({
        name: "投稿.docx",
        mimeType: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        buffer: pandocDocx(
          "# 第一章 出发\n\n清晨出门。\n\n雾还没有散。\n\n# Chapter 2: Home\n\n傍晚，船靠了岸。\n",
        ),
      }),
      expected: [
        { title: "第一章 出发", paragraphs: ["清晨出门。\n\n雾还没有散。"] },
        { title: "Chapter 2: Home", paragraphs: ["傍晚，船靠了岸。"] },
      ],
    },
  ];
  for (const { name, file, expected } of cases) {
    it(`imports ${name}`, async () => {
      const { page, problems, close } = await openList();
      try {
        await fillForm(page, name);
        await chooseFile(page, file());
        const docId = await landInEditor(page);
        assert.deepEqual(await outline(docId), expected);
        assert.deepEqual(problems, []);
      } finally {
        await close();
      }
    });
  }

  const refusals = [
    {
      name: "a .docx that is not a Word document",
      file: {
        name: "假的.docx",
        mimeType: "application/octet-stream",
        buffer: Buffer.from("不是 Word 文档"),
      },
      toast: "无法读取这个 Word 文档",
    },
    {
      name: "a text file that no supported encoding reads",
      file: {
        name: "乱码.txt",
        mimeType: "text/plain",
        buffer: Buffer.from([0xe4, 0xb8, 0xad, 0xff, 0xfe, 0x41]),
      },
      toast: "无法识别这个文件的文字编码",
    },
  ];
  for (const { name, file, toast } of refusals) {
    it(`refuses ${name} with a clear message and imports nothing`, async () => {
      const imports = [];
      const { page, close } = await openList();
      page.on("request", (request) => {
        if (request.url().endsWith("/api/documents.importText")) imports.push(request);
      });
      try {
        const before = (await callApi(server, "documents.list")).length;
        await fillForm(page, name);
        await chooseFile(page, file);
        await page.locator(".toast-panel", { hasText: toast }).waitFor();
        assert.deepEqual(imports, []);
        assert.equal((await callApi(server, "documents.list")).length, before);
      } finally {
        await close();
      }
    });
  }

  it("imports a manuscript of 1,500,000 characters, saying what it is doing", async () => {
    const sentence = "江上起了薄雾，渡口的灯一盏一盏亮起来。"; // 19 characters
    const chapters = Array.from({ length: 60 }, (_, c) => {
      const paragraphs = Array.from({ length: 46 }, (_, p) => sentence.repeat(20 + ((p + c) % 20)));
      return `第${c + 1}章 夜渡\n\n${paragraphs.join("\n\n")}`;
    });
    const text = chapters.join("\n\n");
    assert.ok(text.length >= 1_500_000, `only ${text.length} characters`);
    const { page, close } = await openList();
    try {
      await fillForm(page, "长篇手稿");
      // The save itself may take less than a frame of polling: every text the
      // page's status regions show is recorded as it appears.
      await page.evaluate(() => {
        const said = [];
        window.__statusSaid = said;
        new MutationObserver(() => {
          for (const region of document.querySelectorAll('[role="status"]')) {
            const text = region.textContent.trim();
            if (text && said[said.length - 1] !== text) said.push(text);
          }
        }).observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      await chooseFile(page, { name: "长篇.txt", mimeType: "text/plain", buffer: Buffer.from(text) });
      const docId = await landInEditor(page);
      const said = await page.evaluate(() => window.__statusSaid);
      assert.ok(
        said.some((line) => /^正在拆分章节并保存 1,5\d\d,\d{3} 字/.test(line)),
        `the import said: ${JSON.stringify(said)}`,
      );
      const imported = await outline(docId);
      assert.deepEqual(
        imported.map((chapter) => chapter.title),
        chapters.map((_, c) => `第${c + 1}章 夜渡`),
      );
      // Nothing lost and nothing added: the paragraphs hold the chapters' text.
      assert.equal(
        imported.map((chapter) => chapter.paragraphs.join("\n\n")).join(""),
        chapters.map((chapter) => chapter.slice(chapter.indexOf("\n\n") + 2)).join(""),
      );
    } finally {
      await close();
    }
  });
});

const exportedText = '第一章 出发\n他说：“走吧！” & <b> 😀\n\n第二章 归来\nShe said "yes" & left.\n';
const chapterBlocks = ["# 第一章 出发", "他说：“走吧！” & <b> 😀", "# 第二章 归来", 'She said "yes" & left.'];
const plainBlocks = chapterBlocks.map((block) => block.replace(/^# /, ""));

describe("exporting a work", () => {
  // What pandoc finds in each: Word and EPUB keep the title in their
  // metadata, the others in the text, plain text without heading marks.
  const formats = [
    { label: /Word/, extension: ".docx", reader: "docx", blocks: () => chapterBlocks },
    {
      label: /EPUB/,
      extension: ".epub",
      reader: "epub",
      blocks: () => chapterBlocks,
    },
    {
      label: /Markdown/,
      extension: ".md",
      reader: "commonmark",
      blocks: (title) => [`# ${title}`, ...chapterBlocks],
    },
    { label: /纯文本/, extension: ".txt", reader: "commonmark", blocks: (title) => [title, ...plainBlocks] },
  ];
  for (const format of formats) {
    it(`saves a ${format.extension} file from the card menu that reads back unchanged`, async () => {
      const title = `导出“${format.reader}” & 样章`;
      const document = await callApi(server, "documents.importText", { title, content: exportedText });
      const { page, close } = await openList();
      try {
        const card = page.locator(".doc-card", { has: page.locator(".doc-title", { hasText: title }) });
        await card.locator(".doc-more").click();
        await page.locator(".doc-menu").getByText("导出").click();
        const dialog = page.getByRole("dialog");
        await dialog.getByRole("radio", { name: format.label }).check();
        const [download] = await Promise.all([
          page.waitForEvent("download"),
          dialog.getByRole("button", { name: "导出" }).click(),
        ]);
        assert.equal(download.suggestedFilename(), `${title}${format.extension}`);
        await dialog.waitFor({ state: "detached" });
        const back = readBack(await download.path(), format.reader);
        assert.deepEqual(back.blocks, format.blocks(title));
        if (format.reader === "docx" || format.reader === "epub")
          assert.equal(metaText(back.meta.title), title);
      } finally {
        await close();
        await callApi(server, "documents.delete", { docId: document.id });
      }
    });
  }

  it("exports from the editor's title menu, with the supporting texts when asked", async () => {
    const document = await callApi(server, "documents.importText", {
      title: "编辑器里导出",
      content: exportedText,
    });
    await callApi(server, "attachments.ensure", { docId: document.id, type: "outline" });
    await callApi(server, "attachmentDrafts.create", {
      docId: document.id,
      type: "outline",
      content: "先出发，再归来。",
    });
    const opened = await openPage(browser, `${server.url}/#/pages/edit/index?docId=${document.id}`);
    const { page } = opened;
    try {
      await page.locator(".sidebar").waitFor();
      await page.getByRole("button", { name: "作品标题的操作" }).click();
      await page.getByRole("menuitem", { name: /导出/ }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("radio", { name: /Markdown/ }).check();
      await dialog.getByRole("checkbox", { name: /同时导出附件/ }).check();
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        dialog.getByRole("button", { name: "导出" }).click(),
      ]);
      assert.equal(download.suggestedFilename(), "编辑器里导出.md");
      assert.deepEqual(readBack(await download.path(), "commonmark").blocks, [
        "# 编辑器里导出",
        ...chapterBlocks,
        "# 大纲",
        "先出发，再归来。",
      ]);
    } finally {
      await opened.context.close();
      await callApi(server, "documents.delete", { docId: document.id });
    }
  });
});
