// The edit page of a work opened on its first paragraph, as a writer opens it.
import { openPage } from "./browser.mjs";

export async function openFirstParagraph(browser, server, docId, options) {
  const opened = await openPage(
    browser,
    `${server.url}/#/pages/edit/index?docId=${encodeURIComponent(docId)}`,
    options,
  );
  const { page } = opened;
  const paragraph = page.locator(".paragraph-label").first();
  await page.locator(".chapter-title").first().waitFor();
  if (!(await paragraph.isVisible())) await page.locator(".chapter-title").first().click();
  await paragraph.click();
  await page.locator(".editor-textarea textarea").waitFor();
  return { ...opened, close: () => opened.context.close() };
}
