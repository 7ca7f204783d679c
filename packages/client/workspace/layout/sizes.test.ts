import {
  EDITOR_SPLIT_KEY,
  SIDEBAR_WIDTH_KEY,
  ratioAt,
  readSidebarWidth,
  readSplitRatio,
  storeSidebarWidth,
  storeSplitRatio,
} from "./sizes";

const store = (key: string, raw: string) => window.localStorage.setItem(key, raw);

describe("readSidebarWidth", () => {
  it.each([
    ["nothing stored", undefined, 260],
    ["a width inside the range", '{"data":300}', 300],
    ["a width far too wide", '{"data":1000}', 480],
    ["a width too narrow", '{"data":50}', 160],
    ["a decimal text", '{"data":"333.5"}', 333.5],
    ["a text that is not a number", '{"data":"wide"}', 260],
    ["zero, which reads as absent", '{"data":0}', 260],
    ["plain text, not the stored form", "300", 260],
    ["an object", '{"data":{"w":300}}', 260],
  ])("%s gives %s", (_case, raw, expected) => {
    if (raw !== undefined) store(SIDEBAR_WIDTH_KEY, raw);
    expect(readSidebarWidth()).toBe(expected);
  });

  it("reads back what was stored as a JSON number", () => {
    storeSidebarWidth(412);
    expect(window.localStorage.getItem(SIDEBAR_WIDTH_KEY)).toBe('{"data":412}');
    expect(readSidebarWidth()).toBe(412);
  });
});

describe("readSplitRatio", () => {
  it.each([
    ["no storage key", undefined, '{"data":"0.3"}', 0.5],
    ["nothing stored", EDITOR_SPLIT_KEY, undefined, 0.5],
    ["a stored ratio", EDITOR_SPLIT_KEY, '{"data":"0.3"}', 0.3],
    ["a ratio beyond the drag limit, used as stored", EDITOR_SPLIT_KEY, '{"data":"0.95"}', 0.95],
    ["a text that is not a number", EDITOR_SPLIT_KEY, '{"data":"half"}', 0.5],
  ])("%s gives %s", (_case, key, raw, expected) => {
    if (raw !== undefined) store(EDITOR_SPLIT_KEY, raw);
    expect(readSplitRatio(key, 0.5)).toBe(expected);
  });

  it("stores the ratio as a decimal string", () => {
    storeSplitRatio(EDITOR_SPLIT_KEY, 0.15);
    expect(window.localStorage.getItem(EDITOR_SPLIT_KEY)).toBe('{"data":"0.15"}');
    expect(readSplitRatio(EDITOR_SPLIT_KEY, 0.5)).toBe(0.15);
  });
});

describe("ratioAt", () => {
  it.each([
    [600, 100, 1000, 0.5],
    [100, 100, 1000, 0.15],
    [-50, 100, 1000, 0.15],
    [1200, 100, 1000, 0.85],
    [400, 100, 1000, 0.3],
  ])("pointer at %s over [%s, +%s] gives %s", (x, left, width, expected) => {
    expect(ratioAt(x, left, width, 0.15, 0.85)).toBeCloseTo(expected, 10);
  });
});
