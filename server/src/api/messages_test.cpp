/*
 * Checks the choice of language and the filling of texts against the real table, so rewording an
 * entry quoted here fails a test.
 */
#include "api/messages.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(Messages, LanguageFollowsTheHeaders) {
  EXPECT_EQ(pick_language("", ""), Language::Chinese);
  EXPECT_EQ(pick_language("en", "zh-CN"), Language::English);
  // The first value wins even when it asks for the default language.
  EXPECT_EQ(pick_language("zh", "en-US"), Language::Chinese);
  EXPECT_EQ(pick_language("", "en-GB,en;q=0.9"), Language::English);
  // English further down the list does not count, as only the start is compared.
  EXPECT_EQ(pick_language("", "zh-CN,en;q=0.5"), Language::Chinese);
}

TEST(Messages, PlaceholdersAreFilled) {
  EXPECT_EQ(message_text("notFound.document", {"d1"}, Language::English), "Document not found: d1");
  EXPECT_EQ(message_text("notFound.document", {"d1"}, Language::Chinese), "找不到文档：d1");
  EXPECT_EQ(message_text("field.type", {"limit", "integer"}, Language::English), "Field limit must be integer");
  // A missing argument leaves its place empty rather than showing "{0}".
  EXPECT_EQ(message_text("notFound.document", {}, Language::English), "Document not found: ");
  EXPECT_EQ(message_text("no.such.key", {}, Language::English), "no.such.key");
}

}  // namespace
}  // namespace lectorin
