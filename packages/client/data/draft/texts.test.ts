import { buildReviewContext, type ReviewContextInput } from "./texts";

const paragraphsByChapter = {
  c1: [
    { id: "p1", name: "", currentDraftId: "v1" },
    { id: "p2", name: "", currentDraftId: "" },
    { id: "p3", name: "", currentDraftId: "v3" },
  ],
};
const draftsByParagraph = {
  p1: [{ id: "v1", content: "一", timeCreated: "2026-01-01T00:00:00.000Z" }],
  p2: [{ id: "v2", content: "二", timeCreated: "2026-01-01T00:00:00.000Z" }],
  p3: [{ id: "v3", content: "三", timeCreated: "2026-01-01T00:00:00.000Z" }],
};
const base: ReviewContextInput = {
  attachmentBlock: "",
  viewingFullText: false,
  fullTextContent: "# 章\n\n一",
  viewingChapterId: null,
  chapterPreviewContent: "一\n\n二",
  selection: null,
  editingAttachmentId: null,
  paragraphsByChapter,
  draftsByParagraph,
  content: "正在写",
};
const at = (paragraphId: string) => ({ chapterId: "c1", paragraphId });

describe("buildReviewContext", () => {
  it.each<[string, Partial<ReviewContextInput>, string]>([
    ["nothing selected", {}, "正在写"],
    ["the first paragraph", { selection: at("p1") }, "[当前段落]\n正在写"],
    [
      "a later paragraph, after the attachments",
      { selection: at("p3"), attachmentBlock: "[大纲]\n纲" },
      "[大纲]\n纲\n\n---\n\n[前面段落]\n一\n\n二\n\n---\n\n[当前段落]\n正在写",
    ],
    ["the chapter view", { viewingChapterId: "c1" }, "[章节内容]\n一\n\n二"],
    [
      "the full text",
      { viewingFullText: true, attachmentBlock: "[人物]\n林" },
      "[人物]\n林\n\n---\n\n[全文]\n# 章\n\n一",
    ],
    ["an attachment", { editingAttachmentId: "outline", attachmentBlock: "[大纲]\n纲" }, "正在写"],
  ])("%s", (_case, changes, expected) => {
    expect(buildReviewContext({ ...base, ...changes })).toBe(expected);
  });
});
