import type { Turn } from "../../data/types";
import { historyOf, neighbourAnswer, newMessageHistory, retryHistory, subjectOf } from "./subject";

const none = {
  docId: "d1",
  selection: null,
  isAttachment: false,
  attachmentId: null,
  isChapter: false,
  chapterId: null,
  isFullText: false,
};

describe("subjectOf", () => {
  it.each([
    ["nothing selected", none, ["d1", "casual", "casual", "ai.question"]],
    [
      "a paragraph",
      { ...none, selection: { chapterId: "c1", paragraphId: "p1" } },
      ["p1", "paragraph_review", "paragraph", "ai.submittedParagraph"],
    ],
    [
      "a chapter",
      { ...none, isChapter: true, chapterId: "c2" },
      ["c2", "chapter_review", "chapter", "ai.submittedChapter"],
    ],
    [
      "an attachment over a selected paragraph",
      {
        ...none,
        selection: { chapterId: "c1", paragraphId: "p1" },
        isAttachment: true,
        attachmentId: "outline",
      },
      ["outline", "attachment_review", "attachment", "ai.submittedAttachment"],
    ],
    [
      "the full text over everything",
      {
        ...none,
        selection: { chapterId: "c1", paragraphId: "p1" },
        isChapter: true,
        chapterId: "c1",
        isFullText: true,
      },
      ["d1", "casual", "fulltext", "ai.submittedFulltext"],
    ],
  ])("%s", (_case, props, [parentId, type, reviewType, noteKey]) => {
    expect(subjectOf(props)).toMatchObject({ parentId, type, reviewType, noteKey });
  });

  it("a paragraph review carries the paragraph's chapter", () => {
    expect(subjectOf({ ...none, selection: { chapterId: "c7", paragraphId: "p1" } }).chapterId).toBe("c7");
  });
});

function turn(id: string, question: string, answers: string[], current = answers.length - 1): Turn {
  return {
    id,
    conversationId: "c1",
    question: { content: question },
    answers: answers.map((content, index) => ({ id: `${id}-a${index}`, content, thinking: "" })),
    currentAnswerIndex: current,
  };
}

describe("history", () => {
  const turns = [
    turn("t1", "问一", ["答一"]),
    turn("t2", "问二", []),
    turn("t3", "问三", ["旧", "新"], 0),
    turn("t4", "问四", [""]),
  ];

  it("gives each question and its shown, non-empty answer", () => {
    expect(historyOf(turns)).toEqual([
      { role: "user", content: "问一" },
      { role: "assistant", content: "答一" },
      { role: "user", content: "问二" },
      { role: "user", content: "问三" },
      { role: "assistant", content: "旧" },
      { role: "user", content: "问四" },
    ]);
  });

  it("a new message sends the last 20 turns, then the question", () => {
    const many = Array.from({ length: 25 }, (_, index) => turn(`t${index}`, `问${index}`, []));
    const messages = newMessageHistory(many, "新问题");
    expect(messages).toHaveLength(21);
    expect(messages[0].content).toBe("问5");
    expect(messages[20]).toEqual({ role: "user", content: "新问题" });
  });

  it("a retry sends what came before the turn, then its question", () => {
    expect(retryHistory(turns, turns[2])).toEqual([
      { role: "user", content: "问一" },
      { role: "assistant", content: "答一" },
      { role: "user", content: "问二" },
      { role: "user", content: "问三" },
    ]);
  });

  it("a retry keeps at most 40 earlier messages", () => {
    const many = Array.from({ length: 30 }, (_, index) => turn(`t${index}`, `问${index}`, [`答${index}`]));
    const messages = retryHistory(many, many[29]);
    expect(messages).toHaveLength(41);
    expect(messages[0].content).toBe("问9");
  });
});

describe("neighbourAnswer", () => {
  it.each([
    [0, 3, -1, 2],
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [1, 2, -1, 0],
  ] as const)("from %i of %i stepping %i gives %i", (index, count, step, expected) => {
    expect(neighbourAnswer(index, count, step)).toBe(expected);
  });
});
