import { act, fireEvent, render, screen } from "@testing-library/react";
import { setLanguage } from "../i18n/language";
import { installPlugins } from "../plugins/registry";
import type { Plugin } from "../plugins/types";
import { PluginHandledError } from "../rpc/rpc";
import { reloadDocument } from "../ui/platform";
import { themeStore } from "../ui/theme";
import { getToast } from "../ui/toast";
import { App } from "./App";
import { ErrorBoundary } from "./ErrorBoundary";
import { handleUnhandledRejection } from "./unhandledRejection";

vi.mock("../ui/platform", () => ({ reloadDocument: vi.fn(), isWebView: () => true }));

// The entry installs the plugins before the first render; so does each case.
function installing(plugins: Plugin[]) {
  installPlugins(plugins);
  return App;
}

describe("App", () => {
  it("holds no style element when no plugin has styles", async () => {
    const App = installing([{ id: "settings" }, { id: "desktop", styles: "" }]);
    const { container } = render(<App>page</App>);
    expect(container.querySelector("style")).toBeNull();
    expect(container.firstElementChild).toHaveClass("app");
  });

  it("joins the plugins' styles in registry order", async () => {
    const App = installing([
      { id: "a", styles: ".a{color:red}" },
      { id: "b" },
      { id: "c", styles: ".c{color:blue}" },
    ]);
    const { container } = render(<App>page</App>);
    expect(container.querySelector(".app > style")!.textContent).toBe(".a{color:red}\n.c{color:blue}");
  });

  it("draws the page, then the root slot", async () => {
    const App = installing([{ id: "desktop", ui: { slots: { root: () => <aside>overlay</aside> } } }]);
    render(
      <App>
        <main>page</main>
      </App>,
    );
    expect(screen.getByText("page").nextElementSibling).toBe(screen.getByText("overlay"));
  });

  it("applies the theme to the container and the document's colour scheme at once", async () => {
    const App = installing([]);
    const store = themeStore;
    act(() => store.getState().setTheme("light"));
    const { container } = render(<App>page</App>);
    expect(document.documentElement.style.colorScheme).toBe("light");
    act(() => store.getState().setTheme("dark"));
    expect(container.firstElementChild).toHaveClass("app dark");
    expect(document.documentElement.style.colorScheme).toBe("dark");
  });
});

describe("ErrorBoundary", () => {
  it("shows the fallback after a render error and keeps it until reload", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    setLanguage("zh");
    let broken = true;
    function Page() {
      if (broken) throw new Error("render failed");
      return <p>正文</p>;
    }
    const { rerender } = render(
      <ErrorBoundary>
        <Page />
      </ErrorBoundary>,
    );
    expect(screen.getByText("页面出错了")).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith("[ErrorBoundary]", expect.any(Error), expect.any(String));

    broken = false;
    rerender(
      <ErrorBoundary>
        <Page />
      </ErrorBoundary>,
    );
    expect(screen.queryByText("正文")).toBeNull();

    fireEvent.click(screen.getByText("重新加载"));
    expect(reloadDocument).toHaveBeenCalledTimes(1);
  });
});

describe("unhandled rejections", () => {
  function reject(reason: unknown) {
    const event = new Event("unhandledrejection", { cancelable: true }) as PromiseRejectionEvent;
    Object.defineProperty(event, "reason", { value: reason });
    handleUnhandledRejection(event);
    return event;
  }

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it.each<[string, "zh" | "en", unknown, string]>([
    ["an error's message", "zh", new Error("保存失败，请重试"), "保存失败，请重试"],
    ["a plain text reason", "zh", "导出失败", "导出失败"],
    ["an error without message, in Chinese", "zh", new Error(""), "操作失败"],
    ["an error without message, in English", "en", new Error(""), "Operation failed"],
  ])("shows %s as an error toast", (_case, language, reason, message) => {
    setLanguage(language);
    const event = reject(reason);
    expect(event.defaultPrevented).toBe(true);
    expect(getToast()).toMatchObject({ kind: "error", message, duration: 3000 });
    expect(console.error).toHaveBeenCalledWith("[unhandled]", reason);
  });

  it("stays silent for a reply a plugin has handled", () => {
    const before = getToast();
    const event = reject(new PluginHandledError());
    expect(event.defaultPrevented).toBe(true);
    expect(getToast()).toBe(before);
    expect(console.error).not.toHaveBeenCalled();
  });
});
