/*
 * Keeps the questions and answers of a document's conversations and returns them as JSON. A turn
 * row holds the question and the index of the answer that counts; the answers sit in their own
 * table, and that index refers to their order by position. Functions given a document id check it
 * against the conversation or turn before they read or write turns. add_answer, is_revision_check
 * and review_answer take bare ids, so their callers must have made that check. create_turn and
 * add_answer return the turn as read back from the database.
 */
#include "resources/turns.h"

#include <map>

#include "errors/api_error.h"
#include "resources/conversations.h"
#include "resources/documents.h"

namespace lectorin {
namespace {

// turn_row reads these columns by number, so a change to their order must be made in both places.
// Callers append their own WHERE clause.
constexpr const char* kTurnColumns =
    "SELECT id, conversation_id, question, question_visible, current_answer_index, time_created, revision_check "
    "FROM turns";

// Needs a statement standing on a row. The answers start as an empty array, which load_turn
// replaces and list_turns appends to.
json turn_row(const Statement& st) {
  return json{{"id", st.text(0)},
              {"conversationId", st.text(1)},
              {"question", {{"content", st.text(2)}, {"questionVisible", st.integer(3) != 0}}},
              {"answers", json::array()},
              {"currentAnswerIndex", st.integer(4)},
              {"timeCreated", st.text(5)},
              {"revisionCheck", st.integer(6) != 0}};
}

json answers_of(Store& s, const std::string& turn_id) {
  // rowid settles ties in position. list_turns must sort the same way, or currentAnswerIndex would
  // point at different answers in the two results.
  auto st = s.db.prepare(
      "SELECT id, content, thinking, time_created, stopped FROM answers WHERE turn_id = ? ORDER BY position, rowid");
  st.bind(1, turn_id);
  json out = json::array();
  while (st.step()) {
    out.push_back({{"id", st.text(0)},
                   {"content", st.text(1)},
                   {"thinking", st.text(2)},
                   {"timeCreated", st.text(3)},
                   {"stopped", st.integer(4) != 0}});
  }
  return out;
}

json load_turn(Store& s, const std::string& turn_id) {
  auto st = s.db.prepare(std::string(kTurnColumns) + " WHERE id = ?");
  st.bind(1, turn_id);
  if (!st.step()) throw not_found("turn", turn_id);
  json turn = turn_row(st);
  turn["answers"] = answers_of(s, turn_id);
  return turn;
}

// An absent or empty conv_id skips only the comparison; the turn is still checked against the
// document.
void check_conversation(Store& s, const std::string& doc_id, const std::string& turn_id,
                        const std::optional<std::string>& conv_id) {
  std::string actual = turn_conversation(s, doc_id, turn_id);
  if (conv_id && !conv_id->empty() && *conv_id != actual) throw wrong_document("turn", turn_id);
}

}  // namespace

// Works from the outside in: the document, the turn, then the turn's conversation. This order
// decides which error is reported when several ids are wrong.
std::string turn_conversation(Store& s, const std::string& doc_id, const std::string& turn_id) {
  require_document(s, doc_id);
  auto st = s.db.prepare("SELECT conversation_id FROM turns WHERE id = ?");
  st.bind(1, turn_id);
  if (!st.step()) throw not_found("turn", turn_id);
  std::string conv_id = st.text(0);
  conversation_target(s, doc_id, conv_id);  // WRONG_DOCUMENT for another document's conversation
  return conv_id;
}

// Uses two queries however many turns there are: the first builds the turns and notes where each
// one sits, the second hands out the answers.
json list_turns(Store& s, const std::string& doc_id, const std::string& conv_id) {
  conversation_target(s, doc_id, conv_id);
  json turns = json::array();
  std::map<std::string, size_t> index_of;
  auto st = s.db.prepare(std::string(kTurnColumns) + " WHERE conversation_id = ? ORDER BY position, rowid");
  st.bind(1, conv_id);
  while (st.step()) {
    index_of[st.text(0)] = turns.size();
    turns.push_back(turn_row(st));
  }
  // Sorted by position across the whole conversation, so rows of different turns interleave: two
  // turns with two answers each arrive with positions 0, 0, 1, 1. The map sends each row to its
  // turn, and the order within a turn holds.
  auto answers = s.db.prepare(
      "SELECT a.turn_id, a.id, a.content, a.thinking, a.time_created, a.stopped FROM answers a JOIN turns t ON t.id = "
      "a.turn_id "
      "WHERE t.conversation_id = ? ORDER BY a.position, a.rowid");
  answers.bind(1, conv_id);
  while (answers.step()) {
    json& turn = turns[index_of.at(answers.text(0))];
    turn["answers"].push_back({{"id", answers.text(1)},
                               {"content", answers.text(2)},
                               {"thinking", answers.text(3)},
                               {"timeCreated", answers.text(4)},
                               {"stopped", answers.integer(5) != 0}});
  }
  return turns;
}

json create_turn(Store& s, const std::string& doc_id, const std::string& conv_id, const std::string& question,
                 bool question_visible, const std::optional<Answer>& answer, bool revision_check) {
  conversation_target(s, doc_id, conv_id);
  // One past the highest position, not the number of turns, so a gap cannot cause a clash: after
  // 0, 1 and 4 comes 5. The first turn of a conversation gets 0, since MAX over no rows is NULL.
  auto pos = s.db.prepare("SELECT COALESCE(MAX(position) + 1, 0) FROM turns WHERE conversation_id = ?");
  pos.bind(1, conv_id);
  pos.step();
  std::string id = s.clock.new_id();
  // current_answer_index is left to the column's default; add_answer sets it.
  s.db.prepare(
          "INSERT INTO turns (id, conversation_id, position, question, question_visible, time_created, "
          "revision_check) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, conv_id)
      .bind(3, pos.integer(0))
      .bind(4, question)
      .bind(5, question_visible ? 1 : 0)
      .bind(6, s.clock.now())
      .bind(7, revision_check ? 1 : 0)
      .run();
  // Must follow the insert, because add_answer updates the turn's row and loads it again.
  if (answer) add_answer(s, id, *answer);
  touch_document(s, doc_id);
  return load_turn(s, id);
}

json get_turn(Store& s, const std::string& doc_id, const std::string& turn_id,
              const std::optional<std::string>& conv_id) {
  check_conversation(s, doc_id, turn_id, conv_id);
  return load_turn(s, turn_id);
}

void select_answer(Store& s, const std::string& doc_id, const std::string& turn_id,
                   const std::optional<std::string>& conv_id, int64_t index) {
  check_conversation(s, doc_id, turn_id, conv_id);
  auto count = s.db.prepare("SELECT COUNT(*) FROM answers WHERE turn_id = ?");
  count.bind(1, turn_id);
  count.step();
  // With three answers, 2 is accepted and 3 refused; a turn without answers refuses every index.
  if (index < 0 || index >= count.integer(0)) {
    throw ApiError(err::kBadRequest, "turn.answerIndex", {std::to_string(index)});
  }
  s.db.prepare("UPDATE turns SET current_answer_index = ? WHERE id = ?").bind(1, index).bind(2, turn_id).run();
}

json add_answer(Store& s, const std::string& turn_id, const Answer& answer) {
  auto pos = s.db.prepare("SELECT COUNT(*) FROM answers WHERE turn_id = ?");
  pos.bind(1, turn_id);
  pos.step();
  // The number of stored answers serves as both the new position and the new index: with two
  // stored, the third gets 2. This relies on positions running from 0 without gaps.
  int64_t index = pos.integer(0);
  s.db.prepare(
          "INSERT INTO answers (id, turn_id, position, content, thinking, time_created, stopped) VALUES (?, ?, ?, ?, "
          "?, ?, ?)")
      .bind(1, s.clock.new_id())
      .bind(2, turn_id)
      .bind(3, index)
      .bind(4, answer.content)
      .bind(5, answer.thinking)
      .bind(6, s.clock.now())
      .bind(7, answer.stopped ? 1 : 0)
      .run();
  s.db.prepare("UPDATE turns SET current_answer_index = ? WHERE id = ?").bind(1, index).bind(2, turn_id).run();
  return load_turn(s, turn_id);
}

bool is_revision_check(Store& s, const std::string& turn_id) {
  auto st = s.db.prepare("SELECT revision_check FROM turns WHERE id = ?");
  st.bind(1, turn_id);
  // An unknown turn gives false instead of an error.
  return st.step() && st.integer(0) != 0;
}

std::optional<std::string> review_answer(Store& s, const std::string& conv_id) {
  auto st = s.db.prepare(
      "SELECT id, current_answer_index FROM turns WHERE conversation_id = ? AND revision_check = 0 "
      "ORDER BY position, rowid");
  st.bind(1, conv_id);
  while (st.step()) {
    json answers = answers_of(s, st.text(0));
    int64_t index = st.integer(1);
    // Skips a turn still without answers, where index 0 meets size 0. Negative values must be
    // caught before the cast to size_t, which would turn them into huge ones.
    if (index < 0 || index >= static_cast<int64_t>(answers.size())) continue;
    std::string content = answers[static_cast<size_t>(index)]["content"];
    // An answer with empty text does not count as a review, so the search goes on to the next
    // turn.
    if (!content.empty()) return content;
  }
  return std::nullopt;
}

}  // namespace lectorin
