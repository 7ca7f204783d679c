// Screenshots of the pages as a writer sees them, light and dark, for a
// person to look at. Usage: npm run screenshots -- <folder>
import fs from "node:fs";
import path from "node:path";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startServer } from "./harness/server.mjs";
import { startFakeAi } from "../../../testing/fake-ai/server.mjs";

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
  await page.getByRole("button", { name: /^(设置|Settings)$/ }).click();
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
// Opens paragraph `name` with the caret in its text.
const openParagraph = (name) => async (page) => {
  await page.locator(".chapter-toggle").first().click();
  await page.locator(".paragraph-label", { hasText: name }).click();
  await page.locator("[data-version-tab]").first().waitFor();
  await page.locator(".editor-textarea textarea").click();
};

const writeIn = (name) => async (page) => {
  await openParagraph(name)(page);
  await page.keyboard.press("Control+End");
  await page.keyboard.type("他终于开口。");
};

// The desktop shell's bridge as the page sees it, answering only what the
// shell keeps for the page; then the shell's word that there is something.
const shellSays = (notices) => async (page) => {
  await page.evaluate((kept) => {
    window.lectorinShell = {
      invoke: async (command) => (command === "lectorin:notices|take" ? kept.splice(0) : null),
    };
    window.dispatchEvent(new Event("lectorin:notice"));
  }, notices);
  await page.locator(".shell-notice").first().waitFor();
};

// The server's word that the works are in the data directory used before.
const previousDataDir = async (page) => {
  await page.route("**/api/system.status", (route) =>
    route.fulfill({
      contentType: "application/json",
      body: JSON.stringify({
        success: true,
        data: {
          recovery: null,
          previousDataDir: { path: "/home/writer/.local/share/lectorin", documents: 3 },
        },
      }),
    }),
  );
  await page.reload();
  await page.locator("[data-testid=previous-data-dir]").waitFor();
};

try {
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en", { locale: "en-US" }],
  ]) {
    await shoot(`home-previous-data-dir-${name}`, "/", options, previousDataDir);
    await shoot(
      `desktop-notices-${name}`,
      "/",
      options,
      shellSays([
        { kind: "serverRestarted" },
        { kind: "downloadSaved", path: "/home/writer/Downloads/长夜将尽.md" },
        { kind: "downloadFailed", name: "长夜将尽.md", reason: "No space left on device" },
      ]),
    );
  }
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
  const openExport = async (page) => {
    await page.locator(".doc-card .doc-more").first().click();
    await page.locator(".doc-menu-item").nth(1).click();
    await page.getByRole("radio").first().waitFor();
  };
  // An import the server holds: the overlay says what it is doing.
  const importHeld = async (page) => {
    await page.route("**/api/documents.importText", () => {});
    await page.locator(".template-picker").click();
    await page.locator(".template-option").first().click();
    await page.locator(".create-title input").fill("春水");
    await page.locator(".create-row .btn-outline").first().click();
    await page
      .locator(".import-textarea")
      .fill("第一章 出发\n\n" + "江上起了薄雾，渡口的灯一盏一盏亮起来。".repeat(5000));
    await page.locator(".dialog-actions .btn-primary").click();
    await page.locator(".import-progress[role=status]").waitFor();
  };
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en", { locale: "en-US" }],
    ["en-dark", { locale: "en-US", colorScheme: "dark" }],
  ]) {
    await shoot(`home-export-${name}`, "/", options, openExport);
    await shoot(`home-import-progress-${name}`, "/", options, importHeld);
  }
  // The AI editor's choices scrolled into view, and the question before
  // unsaved AI settings are dropped.
  const aiEditorChoices = async (page) => {
    await openSettings(page);
    await page.locator(".settings-dialog [data-section=ai-editor]").scrollIntoViewIfNeeded();
  };
  const unsavedQuestion = async (page) => {
    await openSettings(page);
    await page.locator('.settings-dialog input[type="password"]').fill("sk-not-saved");
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: /^(继续编辑|Keep editing)$/ }).waitFor();
  };
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en", { locale: "en-US" }],
    ["en-dark", { locale: "en-US", colorScheme: "dark" }],
  ]) {
    await shoot(`settings-ai-editor-${name}`, "/#/pages/custom/1", options, aiEditorChoices);
    await shoot(`settings-unsaved-${name}`, "/#/pages/custom/1", options, unsavedQuestion);
  }
  // "Test connection" refused for a wrong key, and the models the service
  // listed, typed into the dialog against the fake AI service, unsaved.
  const fake = await startFakeAi(0);
  const probe = (key, button) => async (page) => {
    await openSettings(page);
    const section = page.locator(".settings-dialog [data-section=api]");
    await section.locator("input").last().fill(`http://127.0.0.1:${fake.port}/v1`);
    await section.locator('input[type="password"]').fill(key);
    await section.getByRole("button", { name: button }).click();
    await section.locator(".settings-probe-result:not(:empty)").waitFor();
    await section.locator(".settings-probe").scrollIntoViewIfNeeded();
    if (button === "Load models" || button === "加载模型列表")
      await section.locator(".sel-trigger").nth(1).click();
  };
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en", { locale: "en-US" }],
    ["en-dark", { locale: "en-US", colorScheme: "dark" }],
  ]) {
    const en = name.startsWith("en");
    const test = en ? "Test connection" : "测试连接";
    const load = en ? "Load models" : "加载模型列表";
    await shoot(
      `settings-test-failed-${name}`,
      "/#/pages/custom/1",
      options,
      probe("sk-wrong-key-0001", test),
    );
    await shoot(
      `settings-test-works-${name}`,
      "/#/pages/custom/1",
      options,
      probe("sk-right-key-0002", test),
    );
    await shoot(`settings-models-${name}`, "/#/pages/custom/1", options, probe("sk-right-key-0002", load));
  }
  fake.server.close();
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
  // Finding in the text, the whole-work search and the replace preview.
  const findInText = async (page) => {
    await openParagraph("雨夜")(page);
    await page.keyboard.press("Control+f");
    await page.locator(".find-field").fill("林远");
    await page.keyboard.press("Enter");
  };
  const searchWork = async (page) => {
    await openParagraph("雨夜")(page);
    await page.keyboard.press("Control+Shift+f");
    await page.locator(".search-panel .search-field").first().fill("林远");
    await page.locator(".search-panel .search-field").nth(1).fill("林渊");
    await page.locator(".search-hit").first().waitFor();
  };
  const previewReplace = async (page) => {
    await searchWork(page);
    await page.locator(".search-actions .btn-primary").click();
    await page.locator(".replace-preview-row").first().waitFor();
  };
  for (const [lang, locale] of [
    ["zh", "zh-CN"],
    ["en", "en-US"],
  ]) {
    for (const colorScheme of ["light", "dark"]) {
      const options = { locale, colorScheme };
      await shoot(`editor-find-${lang}-${colorScheme}`, editorAddress, options, findInText);
      await shoot(`editor-search-${lang}-${colorScheme}`, editorAddress, options, searchWork);
      await shoot(`editor-replace-preview-${lang}-${colorScheme}`, editorAddress, options, previewReplace);
    }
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
  for (const [name, options] of [
    ["light", {}],
    ["en-dark", { locale: "en-US", colorScheme: "dark" }],
  ]) {
    await shoot(`editor-export-${name}`, editorAddress, options, async (page) => {
      await writeIn("雨夜")(page);
      await page.locator(".title-row .row-more").click();
      await page.getByRole("menuitem").nth(1).click();
      await page.getByRole("radio").first().waitFor();
    });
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
  // The oldest version compared with the current one, from its tab's menu.
  const compareOldest = (layout) => async (page) => {
    await page.evaluate(
      (chosen) => localStorage.setItem("lectorin-compare-layout", JSON.stringify({ data: chosen })),
      layout,
    );
    await page.locator(".chapter-toggle").first().click();
    await page.locator(".paragraph-label", { hasText: "雨夜" }).click();
    await page.locator("[data-version-tab]").last().click({ button: "right" });
    await page.locator(".tab-menu [role=menuitem]").first().click();
    await page.locator(".comparison .diff-change").first().waitFor();
  };
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en-light", { locale: "en-US" }],
    ["en-dark", { locale: "en-US", colorScheme: "dark" }],
  ]) {
    await shoot(`editor-compare-inline-${name}`, editorAddress, options, compareOldest("inline"));
    await shoot(`editor-compare-side-${name}`, editorAddress, options, compareOldest("side"));
  }
  for (const [name, options] of [
    ["light", {}],
    ["en-dark", { locale: "en-US", colorScheme: "dark" }],
  ]) {
    // A work of its own: making a version current changes what later shots open.
    const address = `/#/pages/edit/index?docId=${await createEditorWork()}`;
    await shoot(`editor-version-chosen-${name}`, address, options, async (page) => {
      await compareOldest("inline")(page);
      await page.locator(".comparison-make-current").click();
      await page.locator(".toast-panel button").waitFor();
    });
  }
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
  // Closing the desktop window with text not saved: the page asks first.
  const closeAsked = async (page) => {
    await writeIn("雨夜")(page);
    await page.evaluate(() => {
      window.lectorinShell = { invoke: async () => null };
      window.dispatchEvent(new Event("lectorin:close-requested"));
    });
    await page.locator(".dialog-panel").waitFor();
  };
  // The data directory changed in the settings and in use until the restart.
  const nextDataDir = async (page) => {
    await page.route("**/api/settings.get", async (route) => {
      const reply = await (await route.fetch()).json();
      reply.data.dataDirInUse = reply.data.dataDir;
      reply.data.dataDir = "/home/writer/Documents/小说";
      await route.fulfill({ contentType: "application/json", body: JSON.stringify(reply) });
    });
    await openSettings(page);
    await page.locator("[data-testid=next-data-dir]").scrollIntoViewIfNeeded();
  };
  for (const [name, options] of [
    ["light", {}],
    ["dark", { colorScheme: "dark" }],
    ["en", { locale: "en-US" }],
  ]) {
    await shoot(`editor-quit-asked-${name}`, editorAddress, options, closeAsked);
    await shoot(`settings-next-data-dir-${name}`, editorAddress, options, nextDataDir);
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
  // The keyboard's focus ring, the AI panel's first-use hint and the home
  // page's gear, in both languages and both themes; and a window just wide
  // enough (960 px) for the wide arrangement.
  for (const locale of ["zh-CN", "en-US"]) {
    for (const colorScheme of ["light", "dark"]) {
      const options = { locale, colorScheme };
      const name = `${locale.slice(0, 2)}-${colorScheme}`;
      await shoot(`keyboard-home-${name}`, "/", options, async (page) => {
        await page.locator(".doc-card").first().waitFor();
        for (let step = 0; step < 4; step++) await page.keyboard.press("Tab");
      });
      await shoot(`keyboard-editor-${name}`, editorAddress, options, async (page) => {
        await writeIn("雨夜")(page);
        await page.keyboard.press("F6");
      });
      await shoot(
        `editor-960-${name}`,
        editorAddress,
        { ...options, viewport: { width: 960, height: 700 } },
        writeIn("雨夜"),
      );
    }
  }
} finally {
  await browser.close();
  await server.stop();
}
