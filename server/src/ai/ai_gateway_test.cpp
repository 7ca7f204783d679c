/*
 * Pins the two promises of checked_messages: history is trimmed from its oldest end to fit the
 * budget, and malformed input throws ApiError.
 */
#include "ai/ai_gateway.h"

#include <gtest/gtest.h>

#include "errors/api_error.h"

namespace lectorin {
namespace {

using nlohmann::json;

json message(const char* role, const std::string& content) { return {{"role", role}, {"content", content}}; }

TEST(CheckedMessages, OldestMessagesGoFirstWhenTooLong) {
  // The contents are 60 + 60 + 8 = 128 characters against a budget of 100; dropping the first
  // leaves 68.
  json messages = {message("user", std::string(60, 'a')), message("assistant", std::string(60, 'b')),
                   message("user", "question")};
  json kept = checked_messages(messages, 100);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["role"], "assistant");
  EXPECT_EQ(kept[1]["content"], "question");
  // A single message of 500 characters stays whole, since the last one is never dropped.
  EXPECT_EQ(checked_messages(json::array({message("user", std::string(500, 'q'))}), 100).size(), 1u);
}

TEST(CheckedMessages, RefusesMalformedMessages) {
  // In order: no messages, not an array, a role the page may not send, no content, an element that
  // is not an object.
  const json bad[] = {json::array(), json::object(), json::array({message("system", "x")}),
                      json::array({{{"role", "user"}}}), json::array({"text"})};
  for (const json& messages : bad) EXPECT_THROW(checked_messages(messages, 100), ApiError) << messages.dump();
}

}  // namespace
}  // namespace lectorin
