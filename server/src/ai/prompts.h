#pragma once
#include <string>

namespace lectorin {

// The AI editor's instructions: its role, the tone of the review style
// ("gentle", "strict", "praise") and what the review type looks at
// ("fulltext", "attachment", "chapter", "paragraph", "casual").
std::string system_prompt(const std::string& style, const std::string& review_type);

// The instructions followed by the work under review.
std::string system_message(const std::string& style, const std::string& review_type, const std::string& context,
                           const std::string& focus);

// The question of a revision check: the reviewed version, the text as it
// stands now and the review, with what to say about them.
std::string revision_check_question(const std::string& reviewed, const std::string& current, const std::string& review);

}  // namespace lectorin
