/*
 * Checks how page messages become commands: a text is read only when it is JSON of the right shape
 * carrying the expected token, and the arguments of a command are then parsed strictly by type. An
 * accepted message holds its args as an object, the shape the argument parsers are given in the
 * later tests. Refusal shows as an empty optional, so the tables write it as std::nullopt.
 */
#include "bridge_message.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(BridgeMessage, TokensAreLongAndFresh) {
  std::string first = new_bridge_token();
  std::string second = new_bridge_token();
  EXPECT_EQ(first.size(), 64u);
  EXPECT_NE(first, second);
  // npos means no character falls outside lowercase hex; with the length of 64 this fixes the
  // token's exact form.
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
}

TEST(BridgeMessage, OnlyMessagesWithTheTokenAreRead) {
  const std::string token = "s3cret";
  struct Case {
    std::string text;
    std::optional<std::string> command;
  };
  // Each refused row breaks one rule: token absent, different, in another case or wrapped in an
  // array; command missing or not a string; args a string; or a top level that is no object.
  const Case cases[] = {
      {R"({"token":"s3cret","command":"plugin:window|set_title","args":{"label":"main","value":"x"}})",
       "plugin:window|set_title"},
      {R"({"token":"s3cret","command":"plugin:dialog|open"})", "plugin:dialog|open"},
      {R"({"token":"s3cret","command":"plugin:dialog|open","args":null})", "plugin:dialog|open"},
      {R"({"command":"plugin:window|set_title","args":{}})", std::nullopt},
      {R"({"token":"guess","command":"plugin:window|set_title"})", std::nullopt},
      {R"({"token":"S3CRET","command":"plugin:window|set_title"})", std::nullopt},
      {R"({"token":["s3cret"],"command":"plugin:window|set_title"})", std::nullopt},
      {R"({"token":"s3cret","command":7})", std::nullopt},
      {R"({"token":"s3cret"})", std::nullopt},
      {R"({"token":"s3cret","command":"plugin:opener|open_url","args":"https://x"})", std::nullopt},
      {R"(["s3cret","plugin:window|set_title"])", std::nullopt},
      {R"("plugin:window|set_title")", std::nullopt},
      {"{not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<BridgeMessage> message = parse_bridge_message(c.text, token);
    EXPECT_EQ(message ? std::optional(message->command) : std::nullopt, c.command) << c.text;
    // Absent and null args are accepted too, and must come out as an object so that later parsing
    // needs no null check.
    if (message) {
      EXPECT_TRUE(message->args.is_object()) << c.text;
    }
  }
  // An empty expected token matches nothing, not even an equally empty one in the message.
  EXPECT_FALSE(parse_bridge_message(R"({"token":"","command":"plugin:dialog|open"})", ""));
}

TEST(BridgeMessage, CommandArguments) {
  using nlohmann::json;
  auto title = parse_set_title_args(json{{"label", "main"}, {"value", "第一章 · 润文斋"}});
  ASSERT_TRUE(title);
  EXPECT_EQ(title->label, "main");
  EXPECT_EQ(title->value, "第一章 · 润文斋");
  // Both fields are required, and the number 3 is not turned into the text "3".
  EXPECT_FALSE(parse_set_title_args(json{{"label", "main"}}));
  EXPECT_FALSE(parse_set_title_args(json{{"label", "main"}, {"value", 3}}));

  auto dialog = parse_open_dialog_args(
      json{{"options", {{"directory", true}, {"multiple", false}, {"title", "选择数据保存目录"}}}});
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->directory);
  EXPECT_FALSE(dialog->multiple);
  EXPECT_EQ(dialog->title, "选择数据保存目录");
  // Leaving out options altogether is valid: directory falls back to false and title stays unset.
  auto plain = parse_open_dialog_args(json::object());
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->directory);
  EXPECT_EQ(plain->title, std::nullopt);
  // A wrongly typed option refuses the whole request instead of falling back to its default.
  EXPECT_FALSE(parse_open_dialog_args(json{{"options", {{"directory", "yes"}}}}));
  EXPECT_FALSE(parse_open_dialog_args(json{{"options", "directory"}}));

  EXPECT_EQ(parse_open_url_args(json{{"url", "https://example.com/"}}), "https://example.com/");
  EXPECT_EQ(parse_open_url_args(json::object()), std::nullopt);
  EXPECT_EQ(parse_open_url_args(json{{"url", 1}}), std::nullopt);
}

TEST(BridgeMessage, MenuLanguageIsOneOfThePagesTwoLanguages) {
  using nlohmann::json;
  struct Case {
    json args;
    std::optional<MenuLanguage> language;
  };
  const Case cases[] = {
      {json{{"language", "zh"}}, MenuLanguage::Chinese},
      {json{{"language", "en"}}, MenuLanguage::English},
      // The page only ever sets its two codes; anything else is a mistake, not a locale to guess at.
      {json{{"language", "zh-CN"}}, std::nullopt},
      {json{{"language", "EN"}}, std::nullopt},
      {json{{"language", "fr"}}, std::nullopt},
      {json{{"language", ""}}, std::nullopt},
      {json{{"language", 1}}, std::nullopt},
      {json{{"language", {"zh"}}}, std::nullopt},
      {json::object(), std::nullopt},
  };
  // Codes match exactly, so "zh" gives Chinese while "zh-CN" and "EN" give nothing.
  for (const Case& c : cases) EXPECT_EQ(parse_menu_language_args(c.args), c.language) << c.args.dump();
}

}  // namespace
}  // namespace lectorin
