/*
 * Checks how DeltaReader divides events into thinking and answer, and how it treats noise, errors
 * and the end mark. Content cases go through read_content, which wraps each piece in an event,
 * reads them in order and adds what finish releases, so the cases compare whole answers and not
 * single pieces.
 */
#include "ai/delta_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lectorin {
namespace {

// The nested braces matter: they make "choices" an array holding one object, the shape that read
// looks for.
std::string event(const nlohmann::json& delta) { return nlohmann::json{{"choices", {{{"delta", delta}}}}}.dump(); }

// Feeds content pieces and returns the thinking and the answer they make.
Piece read_content(const std::vector<std::string>& pieces) {
  DeltaReader reader;
  Piece total;
  std::string error;
  for (const auto& piece : pieces) {
    Piece p = reader.read(event({{"content", piece}}), error);
    total.thinking += p.thinking;
    total.content += p.content;
  }
  // Without this step the "<thin" case would lose its text, which is still held when the pieces
  // run out.
  Piece rest = reader.finish();
  total.thinking += rest.thinking;
  total.content += rest.content;
  return total;
}

TEST(DeltaReader, ReasoningFieldsAreThinking) {
  DeltaReader reader;
  std::string error;
  Piece a = reader.read(event({{"reasoning_content", "想"}}), error);
  Piece b = reader.read(event({{"reasoning", "think"}, {"content", "答"}}), error);
  EXPECT_EQ(a.thinking, "想");
  EXPECT_EQ(b.thinking, "think");
  EXPECT_EQ(b.content, "答");
  EXPECT_TRUE(error.empty());
}

TEST(DeltaReader, ThinkTagsAtTheStartAreThinking) {
  struct Case {
    std::vector<std::string> pieces;
    std::string thinking, content;
  };
  // The second case splits both tags: "<thi" and "</th" must wait for their other halves. The
  // fourth shows that a tag after other text stays in the answer, and the fifth that a different
  // tag is let through.
  const std::vector<Case> cases = {
      {{"<think>a</think>b"}, "a", "b"},
      {{"<thi", "nk>a", "b</th", "ink>\n\n", "c"}, "ab", "c"},
      {{"\n", "<think>", "x", "</think>", "y"}, "x", "y"},
      {{"no tags <think>here</think>"}, "", "no tags <think>here</think>"},
      {{"<b>bold</b>"}, "", "<b>bold</b>"},
      {{"<thin"}, "", "<thin"},  // a stream that ends inside the would-be tag
      {{"<think>never closed"}, "never closed", ""},
  };
  for (const Case& c : cases) {
    Piece result = read_content(c.pieces);
    EXPECT_EQ(result.thinking, c.thinking) << c.pieces.front();
    EXPECT_EQ(result.content, c.content) << c.pieces.front();
  }
}

// One reader takes all the inputs in turn, so the checks depend on their order: noise must leave
// error empty before the error event fills it, and that event must not set done().
TEST(DeltaReader, DoneErrorsAndNoise) {
  DeltaReader reader;
  std::string error;
  EXPECT_TRUE(reader.read("not json", error).content.empty());
  EXPECT_TRUE(reader.read(R"({"choices":[]})", error).content.empty());
  EXPECT_TRUE(error.empty());
  reader.read(R"({"error":{"message":"overloaded"}})", error);
  EXPECT_EQ(error, "overloaded");
  EXPECT_FALSE(reader.done());
  reader.read(" [DONE] ", error);
  EXPECT_TRUE(reader.done());
}

}  // namespace
}  // namespace lectorin
