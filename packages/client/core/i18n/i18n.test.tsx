import { act, render, screen } from "@testing-library/react";
import { getLanguage, setLanguage } from "./language";
import { en } from "./messages/en";
import { zh } from "./messages/zh";
import { localize, mergePluginI18n, t } from "./t";
import { useT } from "./useT";

describe("language", () => {
  // The store decides its start value when its module loads.
  async function startLanguage(stored: string | null, preferred: string | undefined) {
    if (stored !== null) window.localStorage.setItem("lectorin-lang", stored);
    vi.spyOn(navigator, "language", "get").mockReturnValue(preferred as string);
    vi.resetModules();
    const { getLanguage } = await import("./language");
    return getLanguage();
  }

  it.each([
    ["nothing stored, the web view prefers zh-CN", null, "zh-CN", "zh"],
    ["nothing stored, the web view prefers zh-TW", null, "zh-TW", "zh"],
    ["nothing stored, the web view prefers ZH", null, "ZH", "zh"],
    ["nothing stored, the web view prefers en-US", null, "en-US", "en"],
    ["nothing stored, the web view prefers fr-FR", null, "fr-FR", "en"],
    ["nothing stored, the web view tells nothing", null, undefined, "zh"],
    ["en stored, the web view prefers zh-CN", '{"data":"en"}', "zh-CN", "en"],
    ["zh stored, the web view prefers en-US", '{"data":"zh"}', "en-US", "zh"],
    ["fr stored, the web view prefers en-US", '{"data":"fr"}', "en-US", "en"],
    ["a broken entry, the web view prefers zh", "en", "zh", "zh"],
  ])("starts with %s: %s", async (_case, stored, preferred, expected) => {
    expect(await startLanguage(stored, preferred)).toBe(expected);
  });

  it("keeps the choice for the next start", async () => {
    setLanguage("en");
    expect(window.localStorage.getItem("lectorin-lang")).toBe('{"data":"en"}');
    expect(await startLanguage(null, "zh-CN")).toBe("en");
  });
});

describe("message tables", () => {
  it("hold the same keys in both languages, none empty", () => {
    expect(Object.keys(en).sort()).toEqual(Object.keys(zh).sort());
    for (const table of [zh, en]) {
      for (const [key, text] of Object.entries(table)) expect(text, key).not.toBe("");
    }
  });

  it("use the same placeholders in both languages", () => {
    const placeholders = (text: string) => (text.match(/\{\w+\}/g) ?? []).sort();
    for (const key of Object.keys(zh) as (keyof typeof zh)[]) {
      expect(placeholders(en[key]), key).toEqual(placeholders(zh[key]));
    }
  });
});

describe("t", () => {
  beforeEach(() => setLanguage("zh"));

  it("looks a key up in the current language", () => {
    expect(t("error.crashed")).toBe("页面出错了");
    setLanguage("en");
    expect(t("error.crashed")).toBe("Something went wrong");
  });

  it("falls back to Chinese, then to the key itself", () => {
    mergePluginI18n([{ id: "zhonly", i18n: { zh: { hint: "只有中文" }, en: {} } }]);
    setLanguage("en");
    expect(t("plugin.zhonly.hint")).toBe("只有中文");
    expect(t("no.such.key")).toBe("no.such.key");
  });

  it.each([
    ["zh", "确定关闭右侧的 3 个版本？此操作不可恢复。"],
    ["en", "Close 3 versions to the right? This cannot be undone."],
  ] as const)("fills placeholders in %s", (language, expected) => {
    setLanguage(language);
    expect(t("tabMenu.closeRightConfirm", { count: 3, noun: t("tabMenu.nounDraft") })).toBe(expected);
  });

  it("fills every occurrence, without plural or number formatting", () => {
    mergePluginI18n([{ id: "twice", i18n: { zh: { echo: "{n} 与 {n}" }, en: { echo: "{n} and {n}" } } }]);
    expect(t("plugin.twice.echo", { n: 1000 })).toBe("1000 与 1000");
    setLanguage("en");
    expect(t("home.count", { n: 1 })).toBe("1 works");
  });

  it("leaves a placeholder without a parameter as it is", () => {
    expect(t("doc.deleteConfirm")).toContain("「{title}」");
    expect(t("doc.deleteConfirm", { name: "x" })).toContain("「{title}」");
  });
});

describe("localize", () => {
  beforeEach(() => setLanguage("zh"));

  it.each([
    ["nothing", undefined, ""],
    ["an empty text", "", ""],
    ["a plain text", "长篇小说", "长篇小说"],
    ["both languages", { zh: "小说", en: "Novel" }, "小说"],
    ["English only", { en: "Novel" }, "Novel"],
    ["an empty object", {}, ""],
  ])("gives the text of %s", (_case, value, expected) => {
    expect(localize(value)).toBe(expected);
  });

  it("follows the given language, else the current one", () => {
    expect(localize({ zh: "小说", en: "Novel" }, "en")).toBe("Novel");
    setLanguage("en");
    expect(localize({ zh: "小说", en: "Novel" })).toBe("Novel");
    expect(localize({ zh: "小说" })).toBe("小说");
  });
});

describe("mergePluginI18n", () => {
  it("adds a plugin's tables under plugin.<id>., a later plugin winning", () => {
    mergePluginI18n([
      { id: "demo", i18n: { zh: { title: "演示" }, en: { title: "Demo" } } },
      { id: "plain" },
      { id: "demo", i18n: { zh: { title: "演示二" }, en: { title: "Demo 2" } } },
    ]);
    setLanguage("zh");
    expect(t("plugin.demo.title")).toBe("演示二");
    setLanguage("en");
    expect(t("plugin.demo.title")).toBe("Demo 2");
    expect(t("title")).toBe("title");
  });
});

describe("useT", () => {
  it("draws the component again when the language changes", () => {
    setLanguage("zh");
    function Label() {
      const t = useT();
      return <span>{t("error.reload")}</span>;
    }
    render(<Label />);
    expect(screen.getByText("重新加载")).toBeInTheDocument();
    act(() => setLanguage("en"));
    expect(screen.getByText("Reload")).toBeInTheDocument();
    expect(getLanguage()).toBe("en");
  });
});
