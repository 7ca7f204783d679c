// Every text the AI editor is given lives in this file, so that its voice
// can be read and changed in one place.
#include "ai/prompts.h"

#include <map>

namespace lectorin {
namespace {

// Comes first in every system prompt, whatever the style or review type. It ends with a line
// break, as do the texts in the tables below, because system_prompt joins them without adding one
// after each.
const char* const kRole =
    "你是「润文斋」的 AI 编辑，陪伴作者打磨长篇作品（小说、长篇论述、纪实等）。\n"
    "You are the AI editor of Lectorin, at the side of a writer working on a long work.\n"
    "\n"
    "规则 / Rules:\n"
    "- 你只给出建议，绝不代替作者重写全文。需要示范时，只改写一两句作为例子，并说明理由。\n"
    "  You advise; you never rewrite the whole text. When an example helps, rewrite a sentence or two and say why.\n"
    "- 用作者提问所用的语言回答（中文问题用中文答，English questions in English）。\n"
    "  Answer in the language of the writer's question.\n"
    "- 具体：引用原文中的句子或位置，指出问题，再给出可操作的修改方向。\n"
    "  Be specific: quote the passage, name the problem, suggest what to do.\n"
    "- 用 Markdown 组织回答：小标题、列表，必要时用表格；不要输出与作品无关的内容。\n"
    "  Use Markdown: headings and lists, a table when it helps; stay on the work.\n"
    "- 附件（大纲、人物、设定等）是作者的参考资料：用来检查一致性，不要审阅附件本身，除非作者请你这样做。\n"
    "  The attachments (outline, characters, setting…) are reference notes: use them to check consistency.\n";

// Tone by style key. "gentle" must stay in the table: system_prompt falls back to it for an
// unknown or empty style.
const std::map<std::string, const char*>& styles() {
  static const std::map<std::string, const char*> table = {
      {"gentle",
       "语气：温和、鼓励。先说作品做得好的地方，再委婉地提出最重要的几点改进，每点附上理由。\n"
       "Tone: gentle and encouraging. Start with what works, then the few changes that matter most, kindly.\n"},
      {"strict",
       "语气：严格、直接，像一位要求很高的资深编辑。不必客套，按严重程度列出问题：结构、逻辑、人物、节奏、语言。\n"
       "Tone: strict and direct, like a demanding senior editor. No flattery; list the problems by severity.\n"},
      {"praise",
       "语气：以赞赏为主。具体指出文字的亮点与作者的长处，帮助作者看到并保持自己的优势；只在最后轻轻提一两点可以更好的"
       "地方。\n"
       "Tone: appreciative. Point out, precisely, what is strong, so the writer keeps it; end with at most one or two "
       "gentle suggestions.\n"},
  };
  return table;
}

// What to look at, by review type. The names in square brackets must match the block labels set in
// build_review_context, or the instructions would point to parts the model cannot find. An
// attachment block has no label, so its text names none. "casual" must stay, as the fallback for
// unknown types.
const std::map<std::string, const char*>& review_types() {
  static const std::map<std::string, const char*> table = {
      {"paragraph",
       "审阅对象：[当前段落]。关注语言、节奏、画面感、对话与人物声音，以及它与[前面段落]的衔接。\n"
       "Under review: the current paragraph ([当前段落]): language, rhythm, imagery, dialogue and voice, and how it "
       "follows the paragraphs before it ([前面段落]).\n"},
      {"chapter",
       "审阅对象：[章节内容]，即整章。关注本章的结构、情节推进、冲突与节奏、视角是否稳定、开头与结尾。\n"
       "Under review: the whole chapter ([章节内容]): structure, progress of the plot, conflict and pace, point of "
       "view, opening and ending.\n"},
      {"fulltext",
       "审阅对象：[全文]。关注整体结构、主线与伏笔、人物弧光、前后设定是否一致，以及各章之间的节奏。\n"
       "Under review: the full text ([全文]): overall structure, main line and foreshadowing, character arcs, "
       "consistency, and pace across chapters.\n"},
      {"attachment",
       "审阅对象：这份附件（大纲、人物或设定等资料）。关注它是否完整、清晰、自洽，以及对写作是否有用。\n"
       "Under review: this supporting note (outline, characters, setting…): completeness, clarity, consistency and "
       "use for the writing.\n"},
      {"casual",
       "这是一次自由提问。根据作品内容回答作者的问题。\n"
       "This is an open question: answer it in the light of the work.\n"},
  };
  return table;
}

// An unknown key gets the fallback's text instead of an error. The fallback itself must be in the
// table, since at() throws std::out_of_range otherwise. The pointer returned leads to a string
// literal, so it stays valid for the whole run.
const char* lookup(const std::map<std::string, const char*>& table, const std::string& key, const char* fallback) {
  auto found = table.find(key);
  return found == table.end() ? table.at(fallback) : found->second;
}

// Sets the three parts of the answer and limits it to the revision. The texts it speaks of are
// added by revision_check_question, so this alone is not a complete question.
const char* const kRevisionCheck =
    "作者按照你先前的审阅意见修改了文字，请检查这次修改。\n"
    "The writer has revised the text after your review. Check the revision.\n"
    "\n"
    "请分三部分回答 / Answer in three parts:\n"
    "1. 已经处理的意见：哪些意见在修改中得到了回应，处理得是否到位。\n"
    "   Points addressed: which points of the review the revision answers, and how well.\n"
    "2. 尚未处理的意见：哪些意见还没有落实，简要说明还差什么。\n"
    "   Points not addressed: which points are still open, and what is missing.\n"
    "3. 修改带来的问题：修改是否弄坏了原来好的地方，或带来了新的错误、不通顺、前后矛盾。\n"
    "   What the revision broke: anything good that was lost, and any new error, awkwardness or contradiction.\n"
    "只评价这次修改，不要重新审阅全文。\n"
    "Judge the revision only; do not review the whole text again.\n";

}  // namespace

// Puts the instructions first, then each text under a heading of its own so the model can tell the
// versions apart. All three parameters are strings, so swapping two would compile and quietly turn
// the comparison round. The texts go in whole: no budget is applied here.
std::string revision_check_question(const std::string& reviewed, const std::string& current,
                                    const std::string& review) {
  return std::string(kRevisionCheck) + "\n========== 审阅时的版本 / The reviewed version ==========\n" + reviewed +
         "\n========== 修改后的版本 / The current version ==========\n" + current +
         "\n========== 审阅意见 / The review ==========\n" + review + "\n========== 以上 / End ==========\n";
}

// Joins role, tone and review type in that order. An unknown style with the type "chapter" gives
// the gentle tone with the chapter instructions.
std::string system_prompt(const std::string& style, const std::string& review_type) {
  return std::string(kRole) + "\n" + lookup(styles(), style, "gentle") + lookup(review_types(), review_type, "casual");
}

// The instructions and the writer's focus come before the work, which may be very long and is set
// between marker lines that show where it starts and ends. An empty focus adds no line.
std::string system_message(const std::string& style, const std::string& review_type, const std::string& context,
                           const std::string& focus) {
  std::string message = system_prompt(style, review_type);
  if (!focus.empty()) message += "\n作者希望特别关注 / The writer asks you to focus on: " + focus + "\n";
  // Says outright that there is no text, so the model does not get an empty pair of markers.
  if (context.empty()) return message + "\n（作品暂无内容 / The work has no text yet.）\n";
  return message + "\n========== 作品内容 / The work ==========\n" + context + "\n========== 以上 / End ==========\n";
}

}  // namespace lectorin
