import { cn } from "./cn";
import { getCurrentDraft } from "./drafts";
import { charCount, designPx, formatDateTime } from "./format";

describe("cn", () => {
  it("joins the parts that are present with single spaces", () => {
    expect(cn("btn", false, "btn-primary", undefined, "", null, "btn-sm")).toBe("btn btn-primary btn-sm");
    expect(cn(false, undefined)).toBe("");
  });
});

describe("designPx", () => {
  it("writes CSS pixels", () => {
    expect(designPx(38)).toBe("38px");
  });
});

describe("charCount", () => {
  it.each([
    ["", 0],
    ["春眠不觉晓", 5],
    ["Hello, world", 11],
    ["  第一章\n\t正文　开始 ", 7], // ideographic space, tab and new line do not count
    ["𠀀字", 3], // outside the Basic Multilingual Plane: two units
  ])("counts %j as %i", (text, expected) => {
    expect(charCount(text)).toBe(expected);
  });
});

describe("formatDateTime", () => {
  it("writes local time as year-month-day hour:minute, padded", () => {
    expect(formatDateTime(new Date(2026, 2, 7, 9, 5))).toBe("2026-03-07 09:05");
    expect(formatDateTime(new Date(2026, 11, 31, 23, 59).getTime())).toBe("2026-12-31 23:59");
  });

  it("reads the server's ISO texts", () => {
    const iso = new Date(2026, 2, 7, 9, 5, 30).toISOString();
    expect(formatDateTime(iso)).toBe("2026-03-07 09:05");
  });
});

describe("getCurrentDraft", () => {
  const drafts = [{ id: "v3" }, { id: "v2" }, { id: "v1" }];

  it.each([
    ["the draft with the id", "v2", "v2"],
    ["the first draft for an unknown id", "v9", "v3"],
    ["the first draft without an id", undefined, "v3"],
  ])("gives %s", (_case, id, expected) => {
    expect(getCurrentDraft(drafts, id)?.id).toBe(expected);
  });

  it("gives nothing for an empty or missing list", () => {
    expect(getCurrentDraft([], "v1")).toBeUndefined();
    expect(getCurrentDraft(undefined, "v1")).toBeUndefined();
  });
});
