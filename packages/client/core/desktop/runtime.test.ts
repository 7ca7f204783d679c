import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const reLaunch = vi.fn(async (_address: string) => {});
vi.mock("../router/router", () => ({ reLaunch: (address: string) => reLaunch(address) }));

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

// Every test starts a fresh page: new module state, no listeners, no bridge.
let listeners: [string, EventListenerOrEventListenerObject][] = [];
const originalOpen = window.open;

async function startDesktop(invoke?: Invoke) {
  if (invoke) window.lectorinShell = { invoke: vi.fn(invoke) };
  const runtime = await import("./runtime");
  const hooks = await import("../plugins/hostHooks");
  const dialog = await import("../settings/settingsDialogStore");
  const language = await import("../i18n/language");
  await runtime.initDesktopRuntime();
  return {
    runtime,
    hooks,
    dialog,
    language,
    invoke: window.lectorinShell?.invoke as ReturnType<typeof vi.fn>,
  };
}

function commandsSent(invoke: ReturnType<typeof vi.fn>, command: string) {
  return invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args);
}

beforeEach(() => {
  vi.resetModules();
  vi.useFakeTimers();
  reLaunch.mockClear();
  document.title = "";
  document.body.className = "";
  const add = window.addEventListener.bind(window);
  vi.spyOn(window, "addEventListener").mockImplementation((type, listener, options) => {
    listeners.push([type, listener!]);
    add(type, listener, options);
  });
});

afterEach(() => {
  for (const [type, listener] of listeners) window.removeEventListener(type, listener);
  listeners = [];
  vi.clearAllTimers();
  vi.useRealTimers();
  delete window.lectorinShell;
  window.open = originalOpen;
  localStorage.clear();
});

describe("desktop start-up", () => {
  it("marks the page and makes the gear open the settings dialog", async () => {
    const { hooks, dialog } = await startDesktop(async () => null);
    expect(document.body.classList.contains("lectorin-desktop")).toBe(true);
    hooks.getSettingsLauncher()!();
    expect(dialog.settingsDialogStore.getState().open).toBe(true);
  });
});

describe("window title", () => {
  it("reaches the window within 400 ms and is not sent again while unchanged", async () => {
    const { invoke } = await startDesktop(async () => null);
    document.title = "长夜";
    await vi.advanceTimersByTimeAsync(400);
    expect(commandsSent(invoke, "plugin:window|set_title")).toContainEqual({ label: "main", value: "长夜" });
    const sent = commandsSent(invoke, "plugin:window|set_title").length;
    document.title = "长夜";
    await vi.advanceTimersByTimeAsync(2000);
    expect(commandsSent(invoke, "plugin:window|set_title")).toHaveLength(sent);
  });

  it("logs a failed title and does not retry it until the title changes", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { invoke } = await startDesktop(async () => {
      throw new Error("refused");
    });
    document.title = "第一章";
    await vi.advanceTimersByTimeAsync(2000);
    expect(commandsSent(invoke, "plugin:window|set_title").filter((a) => a?.value === "第一章")).toHaveLength(
      1,
    );
    expect(warn).toHaveBeenCalledWith("[desktop] plugin:window|set_title failed", expect.any(Error));
  });

  it("is never sent outside the shell", async () => {
    await startDesktop();
    document.title = "长夜";
    await vi.advanceTimersByTimeAsync(800);
    expect(window.lectorinShell).toBeUndefined();
  });
});

describe("brand name", () => {
  it.each([
    ["en", "润文斋", "Lectorin"],
    ["zh", "Lectorin", "润文斋"],
    ["en", "", "Lectorin"],
    ["en", "我的小说", "我的小说"],
  ])("in %s, the title %j becomes %j", async (language, before, after) => {
    localStorage.setItem("lectorin-lang", JSON.stringify({ data: language }));
    document.title = before;
    await startDesktop(async () => null);
    expect(document.title).toBe(after);
  });

  it("follows a change of language but leaves a page's own title alone", async () => {
    localStorage.setItem("lectorin-lang", JSON.stringify({ data: "zh" }));
    const { language, invoke } = await startDesktop(async () => null);
    expect(document.title).toBe("润文斋");
    language.setLanguage("en");
    expect(document.title).toBe("Lectorin");
    await vi.advanceTimersByTimeAsync(400);
    expect(commandsSent(invoke, "plugin:window|set_title").at(-1)).toEqual({
      label: "main",
      value: "Lectorin",
    });
    document.title = "长夜";
    language.setLanguage("zh");
    expect(document.title).toBe("长夜");
  });
});

describe("menu language", () => {
  it("tells the shell at start and at every change of language", async () => {
    localStorage.setItem("lectorin-lang", JSON.stringify({ data: "zh" }));
    const { language, invoke } = await startDesktop(async () => null);
    expect(commandsSent(invoke, "lectorin:menu|set_language")).toEqual([{ language: "zh" }]);
    language.setLanguage("en");
    language.setLanguage("en");
    language.setLanguage("zh");
    expect(commandsSent(invoke, "lectorin:menu|set_language")).toEqual([
      { language: "zh" },
      { language: "en" },
      { language: "zh" },
    ]);
  });

  it("a refusal is logged and the page goes on", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { language } = await startDesktop(async (command) => {
      if (command === "lectorin:menu|set_language") throw new Error("lectorin:menu|set_language not allowed");
      return null;
    });
    language.setLanguage("en");
    await vi.advanceTimersByTimeAsync(0);
    expect(warn).toHaveBeenCalledWith("[desktop] lectorin:menu|set_language failed", expect.any(Error));
    expect(document.title).toBe("Lectorin");
  });
});

describe("keys and shell events", () => {
  const press = (init: KeyboardEventInit) => {
    const event = new KeyboardEvent("keydown", { ...init, cancelable: true });
    window.dispatchEvent(event);
    return event;
  };

  it.each([["ctrlKey"], ["metaKey"]])("%s with / toggles the settings dialog", async (modifier) => {
    const { dialog } = await startDesktop(async () => null);
    const first = press({ key: "/", [modifier]: true });
    expect(first.defaultPrevented).toBe(true);
    expect(dialog.settingsDialogStore.getState().open).toBe(true);
    press({ key: "/", [modifier]: true });
    expect(dialog.settingsDialogStore.getState().open).toBe(false);
  });

  it("/ alone does nothing", async () => {
    const { dialog } = await startDesktop(async () => null);
    expect(press({ key: "/" }).defaultPrevented).toBe(false);
    expect(dialog.settingsDialogStore.getState().open).toBe(false);
  });

  it("the menu's open-settings event opens the dialog and never closes it", async () => {
    const { dialog } = await startDesktop(async () => null);
    window.dispatchEvent(new Event("lectorin:open-settings"));
    window.dispatchEvent(new Event("lectorin:open-settings"));
    expect(dialog.settingsDialogStore.getState().open).toBe(true);
  });

  it("the menu's go-home event re-launches on the document list", async () => {
    reLaunch.mockRejectedValueOnce(new Error("no such page"));
    await startDesktop(async () => null);
    window.dispatchEvent(new Event("lectorin:go-home"));
    await vi.advanceTimersByTimeAsync(0);
    expect(reLaunch).toHaveBeenCalledWith("/pages/index/index");
  });
});

describe("the shell's own events", () => {
  it("takes the kept notices at start and whenever the shell says there are more", async () => {
    const { invoke } = await startDesktop(async (command) =>
      command === "lectorin:notices|take" ? [] : null,
    );
    expect(commandsSent(invoke, "lectorin:notices|take")).toHaveLength(1);
    window.dispatchEvent(new Event("lectorin:notice"));
    expect(commandsSent(invoke, "lectorin:notices|take")).toHaveLength(2);
  });

  it("answers the close request: with no unsaved text the window may close", async () => {
    const { invoke } = await startDesktop(async () => []);
    window.dispatchEvent(new Event("lectorin:close-requested"));
    await vi.advanceTimersByTimeAsync(0);
    expect(commandsSent(invoke, "lectorin:close|proceed")).toHaveLength(1);
  });
});

describe("links", () => {
  it.each(["https://example.org/", "HTTP://example.org/a"])("%s goes to the system browser", async (url) => {
    const { invoke } = await startDesktop(async () => null);
    expect(window.open(url, "_blank", "noopener")).toBeNull();
    expect(commandsSent(invoke, "plugin:opener|open_url")).toEqual([{ url }]);
  });

  it("a relative address navigates the page itself", async () => {
    const { invoke } = await startDesktop(async () => null);
    expect(window.open("#/pages/edit/edit")).toBeNull();
    expect(window.location.hash).toBe("#/pages/edit/edit");
    expect(commandsSent(invoke, "plugin:opener|open_url")).toEqual([]);
  });

  it("no address does nothing", async () => {
    const { invoke } = await startDesktop(async () => null);
    expect(window.open()).toBeNull();
    expect(invoke).not.toHaveBeenCalledWith("plugin:opener|open_url", expect.anything());
  });

  it("outside the shell a web link fails on the console", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { hooks } = await startDesktop();
    window.open("https://example.org/");
    await hooks.getLinkOpener()!("https://example.org/b");
    await vi.advanceTimersByTimeAsync(0);
    expect(error.mock.calls.filter(([text]) => text === "[desktop] openUrl failed")).toHaveLength(2);
  });
});

describe("directory picker", () => {
  it.each<[string, unknown, string | undefined]>([
    ["a chosen folder", "/home/writer/书稿 ", "/home/writer/书稿 "],
    ["a cancelled chooser", null, undefined],
    ["a blank reply", "  ", undefined],
  ])("%s", async (_case, reply, expected) => {
    const { hooks, invoke } = await startDesktop(async () => reply);
    expect(await hooks.getDirectoryPicker()!()).toBe(expected);
    expect(commandsSent(invoke, "plugin:dialog|open")).toEqual([
      { options: { directory: true, multiple: false, title: "选择数据保存目录" } },
    ]);
  });

  it("a failing chooser is logged and gives nothing", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { hooks } = await startDesktop(async (command) => {
      if (command === "plugin:dialog|open") throw new Error("no portal");
      return null;
    });
    expect(await hooks.getDirectoryPicker()!()).toBeUndefined();
    expect(error).toHaveBeenCalledWith("[desktop] pickDataDirectory failed", expect.any(Error));
  });
});
