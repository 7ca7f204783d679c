#pragma once
#include <optional>
#include <string>

#include "resources/store.h"

namespace lectorin {

struct Answer {
  std::string content;
  std::string thinking;
  // Stopped by the writer before the model finished.
  bool stopped = false;
};

json list_turns(Store& s, const std::string& doc_id, const std::string& conv_id);
// A revision check asks whether the writer's revision answered the review;
// the caller checks that there is one to check.
json create_turn(Store& s, const std::string& doc_id, const std::string& conv_id, const std::string& question,
                 bool question_visible, const std::optional<Answer>& answer, bool revision_check = false);
// convId is checked when given; the reply names the turn's conversation.
json get_turn(Store& s, const std::string& doc_id, const std::string& turn_id,
              const std::optional<std::string>& conv_id);
void select_answer(Store& s, const std::string& doc_id, const std::string& turn_id,
                   const std::optional<std::string>& conv_id, int64_t index);
// Stores an answer as the turn's newest and makes it the one that counts.
json add_answer(Store& s, const std::string& turn_id, const Answer& answer);
// The conversation of a turn of the document, or NOT_FOUND / WRONG_DOCUMENT.
std::string turn_conversation(Store& s, const std::string& doc_id, const std::string& turn_id);

bool is_revision_check(Store& s, const std::string& turn_id);
// The review a conversation holds: the shown answer of its first answered
// turn that is not itself a revision check.
std::optional<std::string> review_answer(Store& s, const std::string& conv_id);

}  // namespace lectorin
