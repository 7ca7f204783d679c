import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FocusStore, listenForFocusKeys, setTypewriter } from "./focusStore";

const press = (key: string) => {
  const event = new KeyboardEvent("keydown", { key, cancelable: true, bubbles: true });
  window.dispatchEvent(event);
  return event;
};

describe("focus mode keys", () => {
  let stop: () => void;
  const requestFullscreen = vi.fn(() => Promise.resolve());
  beforeEach(() => {
    FocusStore.setState({ on: false });
    document.documentElement.requestFullscreen = requestFullscreen;
    requestFullscreen.mockClear();
    stop = listenForFocusKeys();
  });
  afterEach(() => {
    stop();
    document.body.innerHTML = "";
  });

  it.each([
    ["F11 enters", false, "F11", true],
    ["F11 leaves", true, "F11", false],
    ["Escape leaves", true, "Escape", false],
    ["Escape outside focus mode changes nothing", false, "Escape", false],
    ["other keys change nothing", true, "a", true],
  ])("%s", (_name, before, key, after) => {
    FocusStore.setState({ on: before });
    press(key);
    expect(FocusStore.getState().on).toBe(after);
  });

  it("takes F11 from the browser and asks for full screen on entering", () => {
    const event = press("F11");
    expect(event.defaultPrevented).toBe(true);
    expect(requestFullscreen).toHaveBeenCalledTimes(1);
  });

  it.each(["dialog", "menu", "listbox"])("lets Escape close an open %s first", (role) => {
    FocusStore.setState({ on: true });
    const open = document.createElement("div");
    open.setAttribute("role", role);
    document.body.appendChild(open);
    press("Escape");
    expect(FocusStore.getState().on).toBe(true);
    open.remove();
    press("Escape");
    expect(FocusStore.getState().on).toBe(false);
  });

  it("leaves the Escape that cancels an input method's candidates to it", () => {
    FocusStore.setState({ on: true });
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", isComposing: true }));
    expect(FocusStore.getState().on).toBe(true);
  });

  it("leaves when the page stops listening", () => {
    FocusStore.setState({ on: true });
    stop();
    expect(FocusStore.getState().on).toBe(false);
    stop = () => {};
  });
});

describe("typewriter preference", () => {
  it("is kept in local storage", () => {
    setTypewriter(true);
    expect(JSON.parse(window.localStorage.getItem("lectorin-typewriter") ?? "{}")).toEqual({ data: true });
    expect(FocusStore.getState().typewriter).toBe(true);
    setTypewriter(false);
    expect(FocusStore.getState().typewriter).toBe(false);
  });
});
