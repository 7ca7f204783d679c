/*
 * Builds three writing templates as one JSON array and answers lookups on it. The array is made on
 * the first call of all_templates and then kept until the program ends, so the references and
 * pointers that the lookups return stay valid and callers need not copy an entry. Names,
 * descriptions and summaries carry Chinese and English side by side, leaving the choice of
 * language to whoever reads the JSON. Lookups compare string ids one after another, and the novel
 * entry doubles as the fallback.
 */
#include "resources/templates.h"

namespace lectorin {
namespace {

using nlohmann::json;

// The braces make an object, not an array, because each inner pair starts with a string.
json text(const char* zh, const char* en) { return json{{"zh", zh}, {"en", en}}; }

// `type` is the key that template_has_attachment compares. The name and the context label are kept
// apart because they can differ: the novel's "characters" is 人物 by name but 人物设定 as a label.
json attachment(const char* type, const char* zh, const char* en, const char* label_zh, const char* label_en) {
  return json{{"type", type}, {"name", text(zh, en)}, {"contextLabel", text(label_zh, label_en)}};
}

json make_templates() {
  json novel = {
      {"id", "novel"},
      {"name", text("长篇小说", "Novel")},
      {"desc", text("章节分明的长篇虚构作品，配大纲、人物与世界观",
                    "Long fiction in chapters, with outline, characters and world")},
      {"summary",
       text("适合**长篇小说**与连载。\n\n- **大纲**：故事主线与章节安排\n- **人物**：角色小传与关系\n- **世界观**："
            "时代、地理与规则\n\nAI 编辑审阅时会参考这些资料，检查情节、人物与设定是否前后一致。",
            "For **novels** and serials.\n\n- **Outline**: the main line and the plan of chapters\n- **Characters**: "
            "profiles and relationships\n- **World**: era, places and rules\n\nThe AI editor reads these notes when "
            "it reviews, to check that plot, characters and setting hold together.")},
      {"attachments", json::array({attachment("outline", "大纲", "Outline", "大纲", "Outline"),
                                   attachment("characters", "人物", "Characters", "人物设定", "Characters"),
                                   attachment("world", "世界观", "World", "世界观设定", "World")})},
  };
  json essay = {
      {"id", "essay"},
      {"name", text("长篇论述", "Long essay")},
      {"desc",
       text("论文、评论与长篇随笔，配论点与参考资料", "Theses, criticism and long essays, with argument and sources")},
      {"summary",
       text("适合**论文、评论与长篇随笔**。\n\n- **提纲**：论证结构\n- **核心论点**：想要说服读者的主张\n- "
            "**参考资料**：引文与出处\n\nAI 编辑会关注论证是否严密、引用是否妥当、行文是否清晰。",
            "For **theses, criticism and long essays**.\n\n- **Outline**: the structure of the argument\n- "
            "**Thesis**: the claim the reader should accept\n- **Sources**: quotations and references\n\nThe AI "
            "editor looks at the rigour of the argument, the use of sources and the clarity of the prose.")},
      {"attachments", json::array({attachment("outline", "提纲", "Outline", "提纲", "Outline"),
                                   attachment("thesis", "核心论点", "Thesis", "核心论点", "Thesis"),
                                   attachment("sources", "参考资料", "Sources", "参考资料", "Sources")})},
  };
  json memoir = {
      {"id", "memoir"},
      {"name", text("非虚构纪实", "Memoir & nonfiction")},
      {"desc",
       text("回忆录、传记与纪实写作，配时间线与人物", "Memoirs, biographies and reportage, with timeline and people")},
      {"summary",
       text("适合**回忆录、传记与纪实作品**。\n\n- **时间线**：事件的先后与年代\n- **人物**：书中出现的真实人物\n- "
            "**素材笔记**：采访、日记与档案摘录\n\nAI 编辑会留意事实与时间是否一致、叙述是否真切。",
            "For **memoirs, biographies and reportage**.\n\n- **Timeline**: events and dates in order\n- "
            "**People**: the real people in the book\n- **Notes**: interviews, diaries and records\n\nThe AI "
            "editor watches that facts and dates agree and that the telling rings true.")},
      {"attachments", json::array({attachment("timeline", "时间线", "Timeline", "时间线", "Timeline"),
                                   attachment("people", "人物", "People", "人物", "People"),
                                   attachment("notes", "素材笔记", "Notes", "素材笔记", "Research notes")})},
  };
  return json::array({novel, essay, memoir});
}

}  // namespace

const json& all_templates() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const json templates = make_templates();
  return templates;
}

const json* find_template(const std::string& id) {
  for (const json& tmpl : all_templates()) {
    // The const operator[] cannot add a missing key, so each template must carry an "id".
    if (tmpl["id"] == id) return &tmpl;
  }
  return nullptr;
}

// The second lookup is dereferenced unchecked, so make_templates must keep an entry with the id
// "novel". An id such as "poem" finds nothing and ends up there.
const json& template_or_novel(const std::string& id) {
  const json* found = find_template(id);
  return found ? *found : *find_template("novel");
}

// Matches the type, not the displayed name: "characters" is true for the novel and false for the
// essay. `tmpl` must be an entry with an "attachments" array.
bool template_has_attachment(const json& tmpl, const std::string& type) {
  for (const json& item : tmpl["attachments"]) {
    if (item["type"] == type) return true;
  }
  return false;
}

}  // namespace lectorin
