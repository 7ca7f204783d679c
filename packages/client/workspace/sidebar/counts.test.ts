import { describe, expect, it } from "vitest";
import type { Paragraph, ParagraphDraft, TemplateAttachment } from "../../data/types";
import { iconSize, sidebarCounts } from "./counts";
import { attachmentDisplayName } from "./names";
import { movedOrder } from "./sidebarState";
import { chaptersToLoad } from "./useSidebarLoads";

const version = (id: string, content: string, timeCreated = "2026-01-01T00:00:00Z"): ParagraphDraft => ({
  id,
  content,
  timeCreated,
});
const paragraph = (id: string, currentDraftId = ""): Paragraph => ({ id, name: "", currentDraftId });

describe("sidebar counts", () => {
  const chapters = [
    { id: "c1", title: "One" },
    { id: "c2", title: "Two" },
  ];

  it("counts a version without its white space", () => {
    const counts = sidebarCounts(
      [{ id: "c1", title: "" }],
      { c1: [paragraph("p1", "v1")] },
      {
        p1: [version("v1", "ab \nc")],
      },
    );
    expect(counts.paragraphs.p1).toBe(3);
  });

  it.each([
    {
      name: "everything loaded",
      paragraphs: { c1: [paragraph("p1", "v2"), paragraph("p2")], c2: [] },
      drafts: { p1: [version("v1", "一二三四"), version("v2", "一二")], p2: [version("v3", "abc")] },
      expected: {
        p1: 2,
        p2: 3,
        c1: { loaded: true, count: 5 },
        c2: { loaded: true, count: 0 },
        all: [true, 5],
      },
    },
    {
      name: "a paragraph's versions still loading",
      paragraphs: { c1: [paragraph("p1", "v1"), paragraph("p2")], c2: [] },
      drafts: { p1: [version("v1", "一二")] },
      expected: {
        p1: 2,
        p2: undefined,
        c1: { loaded: false, count: 2 },
        c2: { loaded: true, count: 0 },
        all: [false, 2],
      },
    },
    {
      name: "a chapter's paragraphs not loaded",
      paragraphs: { c1: [paragraph("p1", "v1")] },
      drafts: { p1: [version("v1", "xyz")] },
      expected: {
        p1: 3,
        p2: undefined,
        c1: { loaded: true, count: 3 },
        c2: { loaded: false, count: 0 },
        all: [false, 3],
      },
    },
    {
      name: "a paragraph without versions has no count",
      paragraphs: { c1: [paragraph("p1")], c2: [paragraph("p2", "gone")] },
      drafts: { p1: [], p2: [version("v9", "ab")] },
      expected: {
        p1: undefined,
        p2: 2,
        c1: { loaded: true, count: 0 },
        c2: { loaded: true, count: 2 },
        all: [true, 2],
      },
    },
  ])("$name", ({ paragraphs, drafts, expected }) => {
    const counts = sidebarCounts(chapters, paragraphs, drafts);
    expect(counts.paragraphs.p1).toBe(expected.p1);
    expect(counts.paragraphs.p2).toBe(expected.p2);
    expect(counts.chapters.c1).toEqual(expected.c1);
    expect(counts.chapters.c2).toEqual(expected.c2);
    expect([counts.loaded, counts.total]).toEqual(expected.all);
  });

  it.each([
    [30, 18],
    [28, 17],
    [26, 16],
    [24, 14],
    [10, 14],
  ])("iconSize(%i) is %i", (size, expected) => {
    expect(iconSize(size)).toBe(expected);
  });
});

describe("attachment names", () => {
  const outline: TemplateAttachment = { type: "outline", name: { zh: "大纲", en: "Outline" } };
  it.each([
    { record: undefined, language: "zh", expected: "大纲" },
    { record: { type: "outline", currentDraftId: "", name: "outline" }, language: "en", expected: "Outline" },
    { record: { type: "outline", currentDraftId: "", name: "大纲" }, language: "en", expected: "Outline" },
    { record: { type: "outline", currentDraftId: "", name: "Outline" }, language: "zh", expected: "大纲" },
    { record: { type: "outline", currentDraftId: "", name: "" }, language: "zh", expected: "大纲" },
    {
      record: { type: "outline", currentDraftId: "", name: "故事脉络" },
      language: "en",
      expected: "故事脉络",
    },
  ] as const)("$record.name in $language shows $expected", ({ record, language, expected }) => {
    expect(attachmentDisplayName(outline, record, language)).toBe(expected);
  });

  it("falls back to Chinese, then English, then nothing", () => {
    expect(attachmentDisplayName({ type: "x", name: { zh: "甲", en: "" } }, null, "en")).toBe("甲");
    expect(attachmentDisplayName({ type: "x", name: { zh: "", en: "A" } }, null, "zh")).toBe("A");
    expect(attachmentDisplayName({ type: "x", name: { zh: "", en: "" } }, null, "zh")).toBe("");
  });
});

describe("moving rows", () => {
  it.each([
    { index: 0, by: -1, expected: null },
    { index: 2, by: 1, expected: null },
    { index: 0, by: 1, expected: ["b", "a", "c"] },
    { index: 2, by: -1, expected: ["a", "c", "b"] },
  ] as const)("moving $index by $by", ({ index, by, expected }) => {
    expect(movedOrder(["a", "b", "c"], index, by)).toEqual(expected);
  });
});

describe("which chapters to load", () => {
  it.each([
    { ids: ["a", "b"], seen: [], loaded: {}, expected: ["a", "b"] },
    { ids: ["a", "b", "c"], seen: ["a", "b"], loaded: { a: [], b: [] }, expected: ["c"] },
    // Opened after the page's boot loaded every chapter: nothing is asked twice.
    { ids: ["a", "b"], seen: [], loaded: { a: [], b: [] }, expected: [] },
    { ids: ["a", "b", "c"], seen: [], loaded: { a: [] }, expected: ["b", "c"] },
    { ids: ["a", "b"], seen: ["a", "b"], loaded: { a: [] }, expected: [] },
    { ids: ["a", "b"], seen: ["a", "b"], loaded: {}, expected: ["a", "b"] },
    { ids: [], seen: [], loaded: {}, expected: [] },
  ])("$ids after $seen", ({ ids, seen, loaded, expected }) => {
    expect(chaptersToLoad(ids, new Set(seen), loaded)).toEqual(expected);
  });
});
