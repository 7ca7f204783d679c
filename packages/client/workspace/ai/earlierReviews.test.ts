import type { Turn } from "../../data/types";
import { earlierVersionIds, holdsReview, reviewedEarlier } from "./earlierReviews";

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

describe("a review of a text revised since", () => {
  it.each([
    { name: "about an older held version", draftId: "new", reviewed: "old", expected: true },
    { name: "about the shown version", draftId: "new", reviewed: "new", expected: false },
    { name: "about no version", draftId: "new", reviewed: "", expected: false },
    { name: "about a version no longer held", draftId: "new", reviewed: "gone", expected: false },
    { name: "nothing shown yet", draftId: undefined, reviewed: "old", expected: false },
  ])("$name: $expected", ({ draftId, reviewed, expected }) => {
    expect(reviewedEarlier({ draftId: reviewed }, draftId, versions)).toBe(expected);
  });
});

describe("a conversation that holds a review", () => {
  const turn = (answers: string[], current: number, revisionCheck = false): Turn => ({
    id: "t",
    conversationId: "c",
    question: { content: "?" },
    answers: answers.map((content, index) => ({ id: `a${index}`, content, thinking: "" })),
    currentAnswerIndex: current,
    revisionCheck,
  });
  it.each([
    { name: "an answered review", turns: [turn(["Shorter."], 0)], expected: true },
    { name: "no turn", turns: [], expected: false },
    { name: "a review not answered yet", turns: [turn([], 0)], expected: false },
    { name: "an empty answer shown", turns: [turn(["Shorter.", ""], 1)], expected: false },
    { name: "only a revision check", turns: [turn(["Done."], 0, true)], expected: false },
  ])("$name: $expected", ({ turns, expected }) => {
    expect(holdsReview(turns)).toBe(expected);
  });
});
