// Screenshots of the pages as a writer sees them, light and dark, for a
// person to look at. Usage: npm run screenshots -- <folder>
import fs from "node:fs";
import path from "node:path";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startServer } from "./harness/server.mjs";

const outDir = path.resolve(process.argv[2] ?? "screenshots");
fs.mkdirSync(outDir, { recursive: true });

const server = await startServer();
const browser = await launchBrowser();

async function shoot(name, address, options, act = async () => {}) {
  const { page, context } = await openPage(browser, server.url + address, options);
  try {
    await page.locator(".shell-root, .app").first().waitFor();
    await act(page);
    await page.waitForTimeout(300); // let entry animations finish
    const file = path.join(outDir, `${name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
  } finally {
    await context.close();
  }
}

async function createWorks() {
  for (const [title, templateId] of [
    ["长夜将尽", "novel"],
    ["The Lighthouse Keeper", "essay"],
    ["江南旧事：一部很长很长很长的家族小说的暂定标题，写到第三代人为止", "memoir"],
  ]) {
    await fetch(`${server.url}/api/documents.create`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ title, description: "", templateId }),
    });
  }
}

const openSettings = async (page) => {
  await page.getByRole("button", { name: "settings" }).click();
  await page.locator(".settings-dialog [data-section=api] .sel-trigger").first().waitFor();
};

async function api(action, fields) {
  const response = await fetch(`${server.url}/api/${action}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fields),
  });
  return (await response.json()).data;
}

// A short novel of two chapters; its first paragraph has three versions.
async function createEditorWork() {
  const { id: docId } = await api("documents.create", {
    title: "长夜将尽",
    description: "",
    templateId: "novel",
  });
  const outline = [
    ["第一章 渡口", ["雨夜", "旧信"]],
    ["第二章 长街", ["灯下"]],
  ];
  let first = "";
  for (const [title, names] of outline) {
    const chapter = await api("chapters.create", { docId, title });
    for (const name of names) {
      const paragraph = await api("paragraphs.create", { docId, chapterId: chapter.id, name });
      first ||= paragraph.id;
      const versions = paragraph.id === first ? 3 : 1;
      for (let v = 1; v <= versions; v++) {
        const content =
          "细雨落在青石板上，渡口的灯笼在檐下轻轻摇晃。林远站在船头，望着对岸的灯火，" +
          "许久没有说话。".repeat(v) +
          "\n\n风从河面上吹过来，他把那封旧信又折了一折，收进袖中。";
        await api("paragraphDrafts.create", {
          docId,
          chapterId: chapter.id,
          paragraphId: paragraph.id,
          content,
        });
      }
    }
  }
  return docId;
}

// Opens the first chapter's paragraph and adds a few unsaved words.
const writeIn = (name) => async (page) => {
  await page.locator(".chapter-toggle").first().click();
  await page.locator(".paragraph-label", { hasText: name }).click();
  await page.locator("[data-version-tab]").first().waitFor();
  await page.locator(".editor-textarea textarea").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type("他终于开口。");
};

try {
  for (const colorScheme of ["light", "dark"]) {
    await shoot(`home-${colorScheme}`, "/", { colorScheme }, (page) =>
      page.locator(".empty-state").waitFor(),
    );
    await shoot(`custom-menu-${colorScheme}`, "/#/pages/custom/3", { colorScheme }, openSettings);
    await shoot(`toast-${colorScheme}`, "/#/pages/custom/3", { colorScheme }, async (page) => {
      // A failure nobody catches, as a call to a stopped server would leave.
      await page.evaluate(() => void Promise.reject(new Error("网络请求失败")));
      await page.locator(".toast-panel").waitFor();
    });
  }
  await shoot("custom-en", "/#/pages/custom/3", { locale: "en-US" });
  await shoot("crashed", "/", {}, async (page) => {
    await page.locator(".works-card").waitFor();
    await page.route("**/assets/**", (route) => route.fulfill({ status: 500, body: "" }));
    await page.evaluate(() => (window.location.hash = "#/pages/custom/3"));
    await page.getByText("页面出错了").waitFor();
  });
  await createWorks();
  for (const colorScheme of ["light", "dark"]) {
    await shoot(`home-works-${colorScheme}`, "/", { colorScheme }, async (page) => {
      await page.locator(".doc-card").first().waitFor();
      await page.locator(".template-picker").click();
      await page.locator(".template-option").first().click();
      await page.locator(".template-desc .md-content").waitFor();
      await page.getByPlaceholder("新文章标题...").fill("春水");
      await page.locator(".doc-card .doc-more").first().click();
    });
    await shoot(`settings-dialog-${colorScheme}`, "/#/pages/custom/1", { colorScheme }, openSettings);
    await shoot(`settings-page-${colorScheme}`, "/#/pages/settings/index", { colorScheme }, (page) =>
      page.locator("[data-section=data-dir]").waitFor(),
    );
  }
  await shoot("home-works-en", "/", { locale: "en-US" }, (page) =>
    page.locator(".doc-card").first().waitFor(),
  );
  await shoot("home-templates", "/", {}, async (page) => {
    await page.locator(".doc-card").first().waitFor();
    await page.locator(".template-picker").click();
  });
  await shoot("home-delete", "/", {}, async (page) => {
    await page.locator(".doc-card .doc-more").first().click();
    await page.locator(".doc-menu-item.danger").click();
  });
  await shoot("home-import", "/", {}, async (page) => {
    await page.locator(".template-picker").click();
    await page.locator(".template-option").first().click();
    await page.getByPlaceholder("新文章标题...").fill("春水");
    await page.getByRole("button", { name: "导入文字" }).click();
  });
  await shoot("settings-provider-list", "/#/pages/custom/1", {}, async (page) => {
    await openSettings(page);
    await page.locator(".settings-dialog [data-section=api] .sel-trigger").first().click();
  });
  await shoot("home-narrow", "/", { viewport: { width: 800, height: 700 } }, (page) =>
    page.locator(".doc-card").first().waitFor(),
  );
  await shoot(
    "settings-dialog-narrow",
    "/#/pages/custom/1",
    { viewport: { width: 800, height: 700 } },
    openSettings,
  );
  const editorDoc = await createEditorWork();
  await api("documents.update", { docId: editorDoc, target: 120000, deadline: "2099-06-30" });
  const editorAddress = `/#/pages/edit/index?docId=${editorDoc}`;
  for (const colorScheme of ["light", "dark"]) {
    await shoot(`editor-${colorScheme}`, editorAddress, { colorScheme }, writeIn("雨夜"));
  }
  for (const [locale, suffix] of [
    ["zh-CN", ""],
    ["en-US", "-en"],
  ]) {
    for (const colorScheme of ["light", "dark"]) {
      await shoot(`goals-${colorScheme}${suffix}`, editorAddress, { colorScheme, locale }, async (page) => {
        await page.locator(".goals-row").click();
        await page.locator(".goals-chart-svg").waitFor();
        await page.locator(".goals-chart-table summary").click();
      });
      await shoot(`focus-${colorScheme}${suffix}`, editorAddress, { colorScheme, locale }, async (page) => {
        await writeIn("雨夜")(page);
        await page.keyboard.press("F11");
        await page.locator("[data-focus-mode]").waitFor();
      });
    }
  }
  await shoot("editor-fulltext", editorAddress, {}, async (page) => {
    await page.locator(".fulltext-row").click();
    await page.locator(".readonly-block").first().waitFor();
  });
  await shoot("editor-row-menu-en", editorAddress, { locale: "en-US" }, async (page) => {
    await page.locator(".chapter-toggle").first().click();
    await page.locator(".paragraph-row .row-more").nth(1).click();
  });
  await shoot("editor-tab-menu", editorAddress, {}, async (page) => {
    await page.locator(".chapter-toggle").first().click();
    await page.locator(".paragraph-label", { hasText: "雨夜" }).click();
    await page.locator("[data-version-tab]").nth(1).click({ button: "right" });
  });
  await shoot("editor-unsaved", editorAddress, {}, async (page) => {
    await writeIn("雨夜")(page);
    await page.locator(".paragraph-label", { hasText: "旧信" }).click();
  });
  // The versions cannot be loaded: the text stays closed with a retry.
  const versionsFail = async (page) => {
    await page.route("**/api/paragraphDrafts.list*", (route) => route.abort("connectionreset"));
    await page.reload();
    await page.locator(".chapter-toggle").first().click();
    await page.locator(".paragraph-label", { hasText: "雨夜" }).click();
    await page.getByRole("alert").waitFor();
  };
  // A save held open while the unsaved-changes dialog waits for it.
  const saveHeld = async (page) => {
    await writeIn("雨夜")(page);
    await page.route("**/api/paragraphDrafts.create", () => {});
    await page.locator(".paragraph-label", { hasText: "旧信" }).click();
    await page.locator(".dialog-panel .btn-primary").click();
    await page.locator(".dialog-panel .btn-disabled").first().waitFor();
  };
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en", { locale: "en-US" }],
  ]) {
    await shoot(`editor-versions-failed-${name}`, editorAddress, options, versionsFail);
    await shoot(`editor-save-waiting-${name}`, editorAddress, options, saveHeld);
  }
  await shoot("editor-switch-failed", editorAddress, {}, async (page) => {
    await page.route("**/api/paragraphs.update", (route) => route.abort("connectionreset"));
    await page.locator(".chapter-toggle").first().click();
    await page.locator(".paragraph-label", { hasText: "雨夜" }).click();
    await page.locator("[data-version-tab]").nth(1).click();
    await page.locator(".toast-panel").waitFor();
  });
  for (const colorScheme of ["light", "dark"]) {
    await shoot(
      `editor-narrow-${colorScheme}`,
      editorAddress,
      { colorScheme, viewport: { width: 800, height: 900 } },
      (page) => page.locator(".editor-panel").waitFor(),
    );
  }
  await shoot(
    "editor-narrow-drawer",
    editorAddress,
    { viewport: { width: 800, height: 900 } },
    async (page) => {
      await page.locator("[data-sidebar-open]").click();
      await page.locator(".sidebar").waitFor();
    },
  );
} finally {
  await browser.close();
  await server.stop();
}
