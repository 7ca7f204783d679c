import { earlierVersionIds } from "./earlierReviews";

const versions = [
  { id: "mid", timeCreated: "2026-02-02T10:00:00Z" },
  { id: "old", timeCreated: "2026-01-01T10:00:00Z" },
  { id: "new", timeCreated: "2026-03-03T10:00:00Z" },
];

describe("the versions whose reviews stay at hand", () => {
  it.each([
    {
      name: "a paragraph's other versions, newest first",
      type: "paragraph_review",
      draftId: "new",
      expected: ["mid", "old"],
    },
    {
      name: "an attachment's, an older one shown",
      type: "attachment_review",
      draftId: "mid",
      expected: ["new", "old"],
    },
    {
      name: "all of them before any is shown",
      type: "paragraph_review",
      draftId: undefined,
      expected: ["new", "mid", "old"],
    },
    { name: "none for a chapter", type: "chapter_review", draftId: "new", expected: [] },
    { name: "none for a casual talk", type: "casual", draftId: "new", expected: [] },
  ] as const)("$name", ({ type, draftId, expected }) => {
    expect(earlierVersionIds(type, versions, draftId)).toEqual(expected);
  });
});
