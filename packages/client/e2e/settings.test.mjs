// The settings dialog and page against the real local server: the AI service
// and the data directory, as a writer sets them.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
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

// An extension page shows the head bar with the gear on every variant.
async function openWithGear() {
  const opened = await openPage(browser, `${server.url}/#/pages/custom/1`);
  await opened.page.locator(".shell-root[data-variant=custom]").waitFor();
  return { ...opened, close: () => opened.context.close() };
}

async function openDialog(page) {
  await page.getByRole("button", { name: "设置", exact: true }).click();
  const dialog = page.locator(".settings-dialog");
  await dialog.locator("[data-section=api] .sel-trigger").first().waitFor();
  return dialog;
}

async function choose(dialog, trigger, label) {
  await trigger.click();
  await dialog.getByRole("option", { name: label, exact: true }).click();
}

describe("the AI service", () => {
  it("saves DeepSeek with a typed key, and shows the key masked when reopened", async () => {
    const { page, problems, close } = await openWithGear();
    try {
      let dialog = await openDialog(page);
      const section = dialog.locator("[data-section=api]");
      const [provider] = await section.locator(".sel-trigger").all();
      await choose(dialog, provider, "OpenAI");
      await choose(dialog, provider, "DeepSeek");
      assert.equal(await section.locator(".sel-trigger").nth(1).textContent(), "deepseek-v4-pro⌄");
      await section.locator('input[type="password"]').fill("sk-e2e-secret-4321");
      await section.getByRole("button", { name: "保存设置" }).click();
      await section.getByText("已保存").waitFor();

      const stored = await callApi(server, "settings.get");
      assert.equal(stored.model, "deepseek-v4-pro");
      assert.equal(stored.apiBaseUrl, "https://api.deepseek.com");
      assert.equal(stored.apiKey, "sk-…4321");

      await dialog.getByRole("button", { name: "关闭", exact: true }).click();
      await dialog.waitFor({ state: "detached" });
      dialog = await openDialog(page);
      const key = dialog.locator('[data-section=api] input[type="password"]');
      await page.waitForFunction(
        () => document.querySelector('.settings-dialog input[type="password"]')?.value !== "",
      );
      assert.equal(await key.inputValue(), "sk-…4321");
      assert.equal(
        await dialog.locator("[data-section=api] .sel-trigger").first().textContent(),
        "DeepSeek⌄",
      );
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
});

describe("the data directory", () => {
  it("switches to a new directory and says it takes effect after a restart", async () => {
    const target = path.join(server.home, "writing-data");
    const { page, close } = await openWithGear();
    try {
      const dialog = await openDialog(page);
      const section = dialog.locator("[data-section=data-dir]");
      await section.getByText("需要重启后生效").waitFor();
      const field = section.getByPlaceholder("/path/to/your/data");
      await field.fill("   ");
      await field.press("Enter");
      await section.getByText("请输入目录路径").waitFor();

      await field.fill(target);
      await section.getByRole("button", { name: "切换并保存" }).click();
      await section.getByText("已保存，重启后生效").waitFor();
      // The directory in use stays in use until the restart; the new one is shown apart.
      const settings = await callApi(server, "settings.get");
      assert.equal(settings.dataDir, target);
      assert.notEqual(settings.dataDirInUse, target);
      assert.equal(await section.getByTestId("current-data-dir").textContent(), settings.dataDirInUse);
      assert.equal(await section.getByTestId("next-data-dir").textContent(), target);
      await section.getByText("下次启动时使用").waitFor();
      assert.equal(await field.inputValue(), "");
      assert.ok(fs.existsSync(target));
    } finally {
      await close();
    }
  });

  it("shows the server's refusal of a directory that cannot be made", async () => {
    const blocker = path.join(server.home, "a-file");
    fs.writeFileSync(blocker, "");
    const { page, close } = await openWithGear();
    try {
      const section = (await openDialog(page)).locator("[data-section=data-dir]");
      await section.getByPlaceholder("/path/to/your/data").fill(path.join(blocker, "inside"));
      await section.getByRole("button", { name: "切换并保存" }).click();
      await section.locator(".settings-error").waitFor();
      assert.notEqual(await section.locator(".settings-error").textContent(), "");
      assert.equal(await section.getByText("已保存，重启后生效").count(), 0);
    } finally {
      await close();
    }
  });
});

describe("the settings page", () => {
  it("shows both sections under the breadcrumb 高级设置, and the logo leads home", async () => {
    const { page, close } = await (async () => {
      const opened = await openPage(browser, `${server.url}/#/pages/settings/index`);
      return { ...opened, close: () => opened.context.close() };
    })();
    try {
      const frame = page.locator(".shell-root[data-variant=settings]");
      await frame.locator("[data-section=data-dir]").waitFor();
      await frame.locator("[data-section=api]").waitFor();
      await frame.locator(".shell-breadcrumb", { hasText: "高级设置" }).waitFor();
      assert.equal(await page.title(), "高级设置");
      await frame.locator(".shell-head img").click();
      await page.locator(".create-card").waitFor();
      assert.equal(await page.title(), "润文斋");
    } finally {
      await close();
    }
  });
});
