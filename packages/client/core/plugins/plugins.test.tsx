import { act, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { setLanguage } from "../i18n/language";
import { CustomPageSlot } from "./CustomPageSlot";
import {
  getDirectoryPicker,
  getSettingsLauncher,
  registerDirectoryPicker,
  registerSettingsLauncher,
} from "./hostHooks";
import { getSettingsPageLabel, runInit } from "./lifecycle";
import { getPlugins, installPlugins } from "./registry";
import { SlotHost } from "./SlotHost";
import type { Plugin, SlotContext } from "./types";

function usePlugins(...plugins: Plugin[]) {
  installPlugins(plugins);
}

function slotPlugin(id: string, slot: string, renderer: (node: ReactNode) => ReactNode): Plugin {
  return { id, ui: { slots: { [slot]: renderer } } };
}

describe("the registry", () => {
  it("keeps the installed list in order, and what the installer does to its array later changes nothing", () => {
    const list: Plugin[] = [{ id: "first" }, { id: "second" }];
    installPlugins(list);
    list.reverse();
    list.push({ id: "late" });
    expect(getPlugins().map((plugin) => plugin.id)).toEqual(["first", "second"]);
    expect(() => (getPlugins() as Plugin[]).push({ id: "sneaked in" })).toThrow(TypeError);
  });
});

describe("runInit", () => {
  it("runs every plugin in order, each after the previous one settled", async () => {
    const order: string[] = [];
    let releaseFirst = () => {};
    usePlugins(
      {
        id: "slow",
        app: {
          onInit: () =>
            new Promise<void>((resolve) => {
              order.push("slow started");
              releaseFirst = () => {
                order.push("slow done");
                resolve();
              };
            }),
        },
      },
      { id: "plain" },
      { id: "quick", app: { onInit: () => void order.push("quick") } },
    );
    const done = runInit();
    await Promise.resolve();
    expect(order).toEqual(["slow started"]);
    releaseFirst();
    await done;
    expect(order).toEqual(["slow started", "slow done", "quick"]);
  });

  it("logs a failing plugin and goes on with the next", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const later = vi.fn();
    usePlugins(
      { id: "rejects", app: { onInit: () => Promise.reject(new Error("no bridge")) } },
      {
        id: "throws",
        app: {
          onInit: () => {
            throw new Error("boom");
          },
        },
      },
      { id: "later", app: { onInit: later } },
    );
    await expect(runInit()).resolves.toBeUndefined();
    expect(later).toHaveBeenCalled();
    expect(error.mock.calls.map((call) => call[0])).toEqual([
      "[plugin] onInit failed (rejects):",
      "[plugin] onInit failed (throws):",
    ]);
  });
});

describe("SlotHost", () => {
  it("draws the defaults when no plugin fills the slot", () => {
    usePlugins(slotPlugin("other", "main.foot", () => <b>elsewhere</b>));
    render(<SlotHost slot="main.head" defaults={<span>head</span>} />);
    expect(screen.getByText("head")).toBeInTheDocument();
    expect(screen.queryByText("elsewhere")).toBeNull();
  });

  it("chains renderers: the second gets the first one's node", () => {
    usePlugins(
      slotPlugin("wrap", "main.head", (node) => <div data-testid="wrapped">{node}</div>),
      slotPlugin("keep", "main.head", () => undefined),
      slotPlugin("frame", "main.head", (node) => <section data-testid="framed">{node}</section>),
    );
    render(<SlotHost slot="main.head" defaults={<span>head</span>} />);
    const framed = screen.getByTestId("framed");
    expect(framed.firstElementChild).toBe(screen.getByTestId("wrapped"));
    expect(screen.getByTestId("wrapped")).toHaveTextContent("head");
  });

  it("passes the context, an empty object by default", () => {
    const renderer = vi.fn((node: ReactNode, _ctx: SlotContext) => node);
    usePlugins({ id: "spy", ui: { slots: { aipanel: renderer } } });
    render(
      <>
        <SlotHost slot="aipanel" />
        <SlotHost slot="aipanel" ctx={{ docId: "d1" }} />
      </>,
    );
    expect(renderer.mock.calls.map((call) => call[1])).toEqual([{}, { docId: "d1" }]);
  });

  it("keeps the node so far when a renderer throws, with one console line", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    usePlugins(
      slotPlugin("broken", "review-button", () => {
        throw new Error("bad renderer");
      }),
    );
    render(<SlotHost slot="review-button" defaults={<button>审阅</button>} />);
    expect(screen.getByText("审阅")).toBeInTheDocument();
    expect(error).toHaveBeenCalledTimes(1);
    expect(error.mock.calls[0][0]).toBe('[SlotHost] plugin "broken" slot "review-button" render error:');
  });

  it("empties only the slot whose content fails to draw, until it is created anew", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    let fail = true;
    function Fragile(): ReactNode {
      if (fail) throw new Error("draw failed");
      return <span>recovered</span>;
    }
    usePlugins(slotPlugin("fragile", "aipanel.head", () => <Fragile />));
    const page = (key: string) => (
      <div>
        <SlotHost key={key} slot="aipanel.head" defaults={<span>AI</span>} />
        <SlotHost slot="editorpanel.head" defaults={<span>editor</span>} />
      </div>
    );
    const { rerender } = render(page("first"));
    expect(screen.getByText("editor")).toBeInTheDocument();
    expect(screen.queryByText("AI")).toBeNull();
    expect(error.mock.calls.some((call) => call[0] === "[SlotHost] render error:")).toBe(true);

    fail = false;
    rerender(page("first"));
    expect(screen.queryByText("recovered")).toBeNull();
    rerender(page("second"));
    expect(screen.getByText("recovered")).toBeInTheDocument();
  });
});

describe("getSettingsPageLabel", () => {
  it("follows the language when no plugin names the page", () => {
    usePlugins({ id: "settings" }, { id: "desktop" });
    setLanguage("zh");
    expect(getSettingsPageLabel()).toBe("高级设置");
    setLanguage("en");
    expect(getSettingsPageLabel()).toBe("Advanced Settings");
  });

  it("takes the first non-empty label, calling it when it is a function", () => {
    usePlugins(
      { id: "a", settingsPageLabel: "" },
      { id: "b", settingsPageLabel: () => "偏好" },
      { id: "c", settingsPageLabel: "C" },
    );
    expect(getSettingsPageLabel()).toBe("偏好");
  });
});

describe("CustomPageSlot", () => {
  it("shows the placeholder for a page nobody provides, in the chosen language", () => {
    usePlugins({ id: "settings" });
    setLanguage("zh");
    render(<CustomPageSlot index={3} />);
    expect(screen.getByText("扩展页面 3 未注册")).toBeInTheDocument();
    act(() => setLanguage("en"));
    expect(screen.getByText("Custom page 3 is not registered")).toBeInTheDocument();
  });

  it("draws the first plugin's page for the index, and keeps that answer", () => {
    usePlugins(
      { id: "none" },
      { id: "first", pages: { custom: { 5: () => <p>统计</p> } } },
      { id: "second", pages: { custom: { 5: () => <p>second</p> } } },
    );
    const { unmount } = render(<CustomPageSlot index={5} />);
    expect(screen.getByText("统计")).toBeInTheDocument();
    unmount();
    usePlugins({ id: "later", pages: { custom: { 5: () => <p>later</p> } } });
    render(<CustomPageSlot index={5} />);
    expect(screen.getByText("统计")).toBeInTheDocument();
  });
});

describe("host hooks", () => {
  it("hold the latest registration", async () => {
    const first = vi.fn();
    const second = vi.fn();
    registerSettingsLauncher(first);
    registerSettingsLauncher(second);
    getSettingsLauncher()!();
    expect(second).toHaveBeenCalled();
    expect(first).not.toHaveBeenCalled();

    registerDirectoryPicker(async () => "/home/writer/lectorin");
    await expect(getDirectoryPicker()!()).resolves.toBe("/home/writer/lectorin");
  });
});
