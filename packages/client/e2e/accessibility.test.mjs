// Every screen a writer meets first, judged by axe-core against the WCAG 2.1
// A and AA rules, in both languages and both themes: the home page, the
// editor with versions, a version tab's menu, the comparison of two versions
// (inline and side by side), the find bar and the work search with their hits,
// the replace preview, the writing goals panel, focus mode, the settings dialog
// and the AI panel with an answer.
// Each also has the page's language, its landmarks and one first-level heading.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { createParagraph } from "./harness/api.mjs";
import { accessibilityViolations } from "./harness/axe.mjs";
import { launchBrowser, openPage } from "./harness/browser.mjs";
import { startFakeAiFor } from "./harness/fakeAi.mjs";
import { startServer } from "./harness/server.mjs";

let server;
let browser;
let fake;
let editorAddress;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  fake = await startFakeAiFor(server);
  const { docId } = await createParagraph(server, "长夜将尽", [
    "细雨落在青石板上，渡口的灯笼在檐下轻轻摇晃。",
    "细雨落在青石板上，渡口的灯笼在檐下轻轻摇晃。林远站在船头。",
    "细雨落在青石板上，渡口的灯笼在檐下轻轻摇晃。林远站在船头，许久没有说话。",
  ]);
  editorAddress = `/#/pages/edit/index?docId=${encodeURIComponent(docId)}`;
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await fake?.stop();
});

const ZH_TEXTS = {
  settings: "设置",
  review: "审阅",
  compare: "与当前版本比较",
  sideBySide: "并排",
  replaceAll: "全部替换",
};
const EN_TEXTS = {
  settings: "Settings",
  review: "Review",
  compare: "Compare with current",
  sideBySide: "Side by side",
  replaceAll: "Replace all",
};
const VARIANTS = [
  { locale: "zh-CN", colorScheme: "light", lang: "zh-CN", texts: ZH_TEXTS },
  { locale: "zh-CN", colorScheme: "dark", lang: "zh-CN", texts: ZH_TEXTS },
  { locale: "en-US", colorScheme: "light", lang: "en", texts: EN_TEXTS },
  { locale: "en-US", colorScheme: "dark", lang: "en", texts: EN_TEXTS },
];

async function openParagraph(page) {
  await page.locator(".chapter-title").first().waitFor();
  await page.locator(".chapter-title").first().click();
  await page.locator(".paragraph-label").first().click();
  await page.locator("[data-version-tab]").nth(2).waitFor();
}

// The oldest version's tab menu, opened from the keyboard.
async function openOldestTabMenu(page) {
  await openParagraph(page);
  await page.locator("[data-version-tab]").nth(2).focus();
  await page.keyboard.press("Shift+F10");
  await page.locator(".tab-menu [role=menuitem]").first().waitFor();
}

// The oldest version compared with the current one, drawn.
async function openComparison(page, texts) {
  await openOldestTabMenu(page);
  await page.getByRole("menuitem", { name: texts.compare }).click();
  await page.locator(".comparison .diff-change").first().waitFor();
}

// "林远" found in the open text with the find bar (Ctrl+F), the first hit current.
async function findInText(page) {
  await openParagraph(page);
  await page.locator(".editor-textarea textarea").click();
  await page.keyboard.press("Control+f");
  await page.locator(".find-field").fill("林远");
  await page.keyboard.press("Enter");
  await page.locator(".find-layer .find-hit-current").waitFor();
}

// "林远" searched in the whole work (Ctrl+Shift+F), a replacement typed.
async function searchWork(page) {
  await openParagraph(page);
  await page.locator(".editor-textarea textarea").click();
  await page.keyboard.press("Control+Shift+f");
  await page.locator(".search-panel .search-field").first().fill("林远");
  await page.locator(".search-panel .search-field").nth(1).fill("林渊");
  await page.locator(".search-hit").first().waitFor();
}

const SCREENS = [
  {
    name: "the home page",
    address: () => "/",
    landmarks: ["main", "contentinfo"],
    show: (page) => page.locator(".doc-card").first().waitFor(),
  },
  {
    name: "the editor with versions",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: openParagraph,
  },
  {
    name: "a version tab's menu",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: openOldestTabMenu,
  },
  {
    name: "the comparison of two versions",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: openComparison,
  },
  {
    name: "the comparison of two versions side by side",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: async (page, texts) => {
      await openComparison(page, texts);
      await page.getByRole("button", { name: texts.sideBySide }).click();
      await page.locator(".comparison .diff-side .diff-change").first().waitFor();
    },
  },
  {
    name: "the find bar with its hits",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: findInText,
  },
  {
    name: "the work search with its hits",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: async (page) => {
      await searchWork(page);
      // The results list walked by keyboard: its first hit active.
      await page.locator(".search-results").focus();
      await page.locator(".search-hit-active").waitFor();
    },
  },
  {
    name: "the replace preview",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: async (page, texts) => {
      await searchWork(page);
      await page.getByRole("button", { name: texts.replaceAll, exact: true }).click();
      await page.locator(".replace-preview-row").first().waitFor();
    },
  },
  {
    name: "the writing goals panel",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary", "banner"],
    show: async (page) => {
      await openParagraph(page);
      await page.locator(".goals-row").click();
      await page.locator(".goals-chart-svg").waitFor();
    },
  },
  {
    name: "focus mode",
    address: () => editorAddress,
    landmarks: ["main"],
    show: async (page) => {
      await openParagraph(page);
      await page.keyboard.press("F11");
      await page.locator("[data-focus-mode] textarea").waitFor();
    },
  },
  {
    name: "the settings dialog",
    address: () => "/",
    landmarks: ["main"],
    show: async (page, texts) => {
      await page.locator(".doc-card").first().waitFor();
      await page.getByRole("button", { name: texts.settings, exact: true }).click();
      await page.locator(".settings-dialog [data-section=api] [role=combobox]").first().waitFor();
    },
  },
  {
    name: "the AI panel with an answer",
    address: () => editorAddress,
    landmarks: ["navigation", "main", "complementary"],
    show: async (page, texts) => {
      await openParagraph(page);
      await page.getByRole("button", { name: texts.review, exact: true }).click();
      await page.locator(".ai-panel .turn-row .md-content li").first().waitFor();
      // The answer has ended: the stop button is the send button again.
      await page.locator(".ai-panel .ai-send[aria-keyshortcuts]").waitFor();
    },
  },
];

// What every screen must have besides axe's rules: the page's language, its
// landmarks, and one first-level heading.
async function structure(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    headings: Array.from(document.querySelectorAll("h1")).filter((h1) => !h1.closest(".hidden")).length,
    landmarks: {
      main: document.querySelectorAll(".page:not(.hidden) main").length,
      navigation: document.querySelectorAll(".page:not(.hidden) nav").length,
      complementary: document.querySelectorAll(".page:not(.hidden) aside").length,
      banner: document.querySelectorAll(".page:not(.hidden) header").length,
      contentinfo: document.querySelectorAll(".page:not(.hidden) footer").length,
    },
  }));
}

for (const screen of SCREENS) {
  describe(screen.name, () => {
    for (const variant of VARIANTS) {
      it(`has no WCAG 2.1 A/AA violation in ${variant.locale}, ${variant.colorScheme}`, async () => {
        const { page, context, problems } = await openPage(browser, server.url + screen.address(), variant);
        try {
          await screen.show(page, variant.texts);
          assert.deepEqual(await accessibilityViolations(page), []);
          const found = await structure(page);
          assert.equal(found.lang, variant.lang);
          assert.equal(found.headings, 1, "one first-level heading");
          for (const landmark of screen.landmarks) {
            assert.equal(found.landmarks[landmark], 1, `one ${landmark} landmark`);
          }
          assert.deepEqual(problems, []);
        } finally {
          await context.close();
        }
      });
    }
  });
}
