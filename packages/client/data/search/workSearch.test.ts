import {
  contextOf,
  locateHit,
  withUnsavedText,
  type OpenText,
  type SearchHit,
  type SearchResults,
} from "./workSearch";

const hit = (paragraphId: string, offset: number, extra: Partial<SearchHit> = {}): SearchHit => ({
  kind: "paragraph",
  chapterId: "c1",
  paragraphId,
  draftId: `${paragraphId}v`,
  offset,
  length: 2,
  before: "",
  match: "林远",
  after: "",
  ...extra,
});

describe("contextOf", () => {
  it.each([
    ["a short line", "他说林远来了", 2, 4, "他说", "来了"],
    ["stops at line breaks", "上\n他说林远来了\n下", 4, 6, "他说", "来了"],
    [
      "thirty characters at most",
      `${"一".repeat(40)}林远${"二".repeat(40)}`,
      40,
      42,
      "一".repeat(30),
      "二".repeat(30),
    ],
    ["never halves an emoji", `${"😀".repeat(40)}林远`, 80, 82, "😀".repeat(30), ""],
  ])("%s", (_name, text, offset, end, before, after) => {
    expect(contextOf(text, offset, end)).toEqual({ before, after });
  });
});

describe("withUnsavedText", () => {
  const order = ["p:c1/p1", "p:c1/p2", "p:c1/p3", "a:outline"];
  const stored: SearchResults = {
    hits: [hit("p1", 0), hit("p2", 0), hit("p2", 5), hit("p3", 0)],
    total: 4,
    truncated: false,
  };
  const open = (content: string, paragraphId = "p2", saved = "林远走了，林远回来"): OpenText => ({
    key: `p:c1/${paragraphId}`,
    kind: "paragraph",
    chapterId: "c1",
    paragraphId,
    content,
    saved,
  });

  it("leaves the results alone when the open text is saved", () => {
    expect(withUnsavedText(stored, open("林远走了，林远回来"), "林远", {}, order)).toBe(stored);
    expect(withUnsavedText(stored, null, "林远", {}, order)).toBe(stored);
  });

  it("puts the unsaved text's hits in place of the stored ones, and counts them", () => {
    const merged = withUnsavedText(stored, open("只剩一个林远"), "林远", {}, order);
    expect(merged.hits.map((h) => [h.paragraphId, h.offset, h.unsaved === true])).toEqual([
      ["p1", 0, false],
      ["p2", 4, true],
      ["p3", 0, false],
    ]);
    expect(merged.total).toBe(3);
    expect(merged.hits[1]).toMatchObject({ draftId: "", before: "只剩一个", match: "林远" });
  });

  it("places the hits of a text the server found nothing in by reading order", () => {
    const results: SearchResults = { hits: [hit("p1", 0), hit("p3", 0)], total: 2, truncated: false };
    const merged = withUnsavedText(results, open("新写的林远", "p2", "旧的"), "林远", {}, order);
    expect(merged.hits.map((h) => h.paragraphId)).toEqual(["p1", "p2", "p3"]);
    expect(merged.total).toBe(3);
  });

  it("counts, without listing, unsaved hits past the end of a cut list", () => {
    const cut: SearchResults = { hits: [hit("p1", 0)], total: 9, truncated: true };
    const merged = withUnsavedText(cut, open("林远林远", "p3", ""), "林远", {}, order);
    expect(merged.hits).toHaveLength(1);
    expect(merged.total).toBe(11);
  });

  it("over every version, adds the unsaved text beside the stored versions", () => {
    const merged = withUnsavedText(stored, open("林远", "p2"), "林远", { everyVersion: true }, order);
    expect(merged.hits.map((h) => [h.paragraphId, h.unsaved === true])).toEqual([
      ["p1", false],
      ["p2", true],
      ["p2", false],
      ["p2", false],
      ["p3", false],
    ]);
    expect(merged.total).toBe(5);
  });
});

describe("locateHit", () => {
  it("keeps the hit where the text still holds it, else takes the nearest match, else none", () => {
    const found = hit("p1", 6);
    expect(locateHit("林远走了。你好林远", found, "林远", {})).toEqual({ offset: 7, length: 2 });
    expect(locateHit("他走了。你林远", { ...found, offset: 5 }, "林远", {})).toEqual({
      offset: 5,
      length: 2,
    });
    expect(locateHit("林远，然后很久以后又是林远", found, "林远", {})).toEqual({ offset: 11, length: 2 });
    expect(locateHit("谁也不在", found, "林远", {})).toBeNull();
  });
});
