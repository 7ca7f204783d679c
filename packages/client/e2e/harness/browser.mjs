// Debian's Chromium driven by playwright-core; never a browser of its own.
import { chromium } from "playwright-core";

export const CHROMIUM = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

// A fresh profile (empty local storage) per page, Chinese unless asked.
// `onRequest` sees every request from the first one on.
export async function openPage(
  browser,
  url,
  { locale = "zh-CN", colorScheme = "light", viewport, onRequest } = {},
) {
  const context = await browser.newContext({
    locale,
    colorScheme,
    viewport: viewport ?? { width: 1280, height: 820 },
  });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error));
  if (onRequest) page.on("request", onRequest);
  await page.goto(url);
  return { page, context, problems };
}
