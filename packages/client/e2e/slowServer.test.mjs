// The writer's text against a slow and a failing server, the calls delayed and
// failed by request interception: words typed while a save is on its way come
// back after a reload; a text whose versions cannot be loaded stays closed
// until a retry loads them; a failed version switch and a refused save say
// what happened.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { callApi, createParagraph } from "./harness/api.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startServer } from "./harness/server.mjs";

const SAVE_DELAY_MS = 1000;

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

const editorText = (page) => page.locator(".editor-textarea textarea");
const saveButton = (page) => page.getByRole("button", { name: "保存", exact: true });
const versionTabs = (page) => page.locator(".draft-tab-bar [data-version-tab]");
const paragraphLabel = (page, name) =>
  page.locator(".paragraph-row", { hasText: name }).locator(".paragraph-label");
const toast = (page, text) => page.locator(".toast-panel", { hasText: text });

async function openParagraph(ids) {
  const opened = await openPage(browser, `${server.url}/#/pages/edit/index?docId=${ids.docId}`);
  const { page } = opened;
  await page.locator(".chapter-row .chapter-title").click();
  await paragraphLabel(page, "开篇").click();
  return { ...opened, close: () => opened.context.close() };
}

const storedVersions = async (ids) =>
  (await callApi(server, "paragraphDrafts.list", ids)).map((version) => version.content);

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("a slow server", () => {
  it("keeps the words typed while a save is on its way, and offers them back after a reload", async () => {
    const ids = await createParagraph(server, "夜泊", ["月落乌啼"]);
    const { page, problems, close } = await openParagraph(ids);
    try {
      await page.waitForFunction(
        () => document.querySelector(".editor-textarea textarea")?.value === "月落乌啼",
      );
      await page.route("**/api/paragraphDrafts.create", async (route) => {
        await delay(SAVE_DELAY_MS);
        await route.continue();
      });
      await editorText(page).fill("月落乌啼霜满天");
      await saveButton(page).click();
      await editorText(page).press("End");
      await page.keyboard.type("，江枫渔火");
      await versionTabs(page).nth(1).waitFor();
      // The save took the text as it was when it started; the rest is still unsaved.
      assert.equal(await saveButton(page).isDisabled(), false);
      assert.deepEqual(await storedVersions(ids), ["月落乌啼霜满天", "月落乌啼"]);

      await page.reload();
      await toast(page, "已恢复未保存的草稿").waitFor();
      assert.equal(await editorText(page).inputValue(), "月落乌啼霜满天，江枫渔火");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});

describe("a failing server", () => {
  it("keeps a text closed until its versions load, and says why a switch or a save failed", async () => {
    const ids = await createParagraph(server, "枫桥", ["姑苏城外", "姑苏城外寒山寺"]);
    const failing = (route) => route.abort("connectionreset");
    const { page, problems, close } = await (async () => {
      const opened = await openPage(browser, `${server.url}/`);
      // The first page of versions, by paragraph and by chapter.
      await opened.page.route("**/api/paragraphDrafts.list*", failing);
      await opened.page.goto(`${server.url}/#/pages/edit/index?docId=${ids.docId}`);
      return { ...opened, close: () => opened.context.close() };
    })();
    try {
      // No version could be loaded: the text stays closed, and says so.
      await page.locator(".chapter-row .chapter-title").click();
      await paragraphLabel(page, "开篇").click();
      const failure = page.getByRole("alert");
      await failure.getByText("这段文字的版本未能载入，载入前不能编辑。").waitFor();
      assert.equal(await editorText(page).isDisabled(), true);

      // Retried by keyboard once the server answers again: the text opens with the focus in it.
      await page.unrouteAll();
      await failure.getByRole("button", { name: "重试" }).focus();
      await page.keyboard.press("Enter");
      await page.waitForFunction(
        () => document.activeElement === document.querySelector(".editor-textarea textarea"),
      );
      assert.equal(await editorText(page).inputValue(), "姑苏城外寒山寺");

      // A failed switch to the older version says so and keeps the text shown.
      await page.route("**/api/paragraphs.update", failing);
      await versionTabs(page).nth(1).click();
      await toast(page, "切换版本失败，请重试").waitFor();
      assert.equal(await editorText(page).inputValue(), "姑苏城外寒山寺");
      await page.unrouteAll();

      // The paragraph deleted behind the page's back: the save gives the server's own reason.
      await callApi(server, "paragraphs.delete", ids);
      await editorText(page).fill("夜半钟声到客船");
      await saveButton(page).click();
      await page.locator(".toast-error", { hasText: "找不到段落" }).waitFor();
      assert.equal(await editorText(page).inputValue(), "夜半钟声到客船");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});
