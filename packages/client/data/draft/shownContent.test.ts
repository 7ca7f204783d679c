import { createStore } from "zustand";
import type { DraftManagerState } from "./DraftManager";
import { shownContent } from "./shownContent";

const SAVED: DraftManagerState = {
  content: "saved",
  contentKey: "p:c1/p1",
  dirty: false,
  saving: false,
  booting: false,
  textsLoading: false,
  contentLoading: false,
  versionsFailed: false,
};

function setup() {
  const store = createStore<DraftManagerState>()(() => SAVED);
  const shown = shownContent(store);
  const seen: string[] = [];
  const stop = shown.subscribe(() => seen.push(shown.get()));
  return { store, shown, seen, stop };
}

// The frame being made is painted: its animation frame callbacks run, then the task after it.
function paint() {
  vi.advanceTimersToNextFrame();
  vi.advanceTimersByTime(1);
}

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"],
  });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("shownContent", () => {
  it("shows the first key of an edit at once, and later keys after the frame that paints them", () => {
    const { store, shown, seen } = setup();
    store.setState({ content: "saved1", dirty: true });
    expect(seen).toEqual(["saved1"]);
    store.setState({ content: "saved12" });
    store.setState({ content: "saved123" });
    expect(shown.get()).toBe("saved1");
    expect(store.getState().content).toBe("saved123");
    paint();
    // One drawing for the keys of the frame, with the last of them.
    expect(seen).toEqual(["saved1", "saved123"]);
  });

  it.each([
    [
      "another target opened",
      { content: "other paragraph", contentKey: "p:c1/p2", dirty: false },
      "other paragraph",
    ],
    ["a version chosen", { content: "older version", dirty: false }, "older version"],
    ["the text saved", { dirty: false }, "saved12"],
    ["the text reloading", { contentLoading: true }, "saved12"],
  ])("while a key waits, %s shows the latest text at once and nothing stale later", (_case, change, text) => {
    const { store, shown, seen } = setup();
    store.setState({ content: "saved1", dirty: true });
    store.setState({ content: "saved12" });
    store.setState(change);
    expect(shown.get()).toBe(text);
    expect(seen.at(-1)).toBe(text);
    const drawn = seen.length;
    paint();
    expect(seen).toHaveLength(drawn);
    expect(shown.get()).toBe(text);
  });

  it("gives the latest text to a reader once nobody follows it", () => {
    const { store, shown, stop } = setup();
    store.setState({ content: "saved1", dirty: true });
    store.setState({ content: "saved12" });
    stop();
    expect(shown.get()).toBe("saved12");
    paint();
    expect(shown.get()).toBe("saved12");
  });
});
