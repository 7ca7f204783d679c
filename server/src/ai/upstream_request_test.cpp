#include "ai/upstream_request.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(UpstreamAddress, ChatCompletionsUrl) {
  EXPECT_EQ(chat_completions_url("https://api.deepseek.com"), "https://api.deepseek.com/chat/completions");
  EXPECT_EQ(chat_completions_url("https://api.openai.com/v1/"), "https://api.openai.com/v1/chat/completions");
  EXPECT_EQ(chat_completions_url(" http://127.0.0.1:11434/v1 "), "http://127.0.0.1:11434/v1/chat/completions");
  EXPECT_EQ(chat_completions_url("https://x.example/v1/chat/completions"), "https://x.example/v1/chat/completions");
  EXPECT_EQ(chat_completions_url("ftp://x.example"), "");
  EXPECT_EQ(chat_completions_url("file:///etc/passwd"), "");
  EXPECT_EQ(chat_completions_url(""), "");
}

TEST(UpstreamAddress, LocalServices) {
  EXPECT_TRUE(is_local_service("http://127.0.0.1:11434/v1"));
  EXPECT_TRUE(is_local_service("http://localhost:8000/v1"));
  EXPECT_TRUE(is_local_service("http://[::1]:8000/v1"));
  EXPECT_TRUE(is_local_service("HTTP://LOCALHOST"));
  EXPECT_FALSE(is_local_service("https://api.deepseek.com"));
  EXPECT_FALSE(is_local_service("http://localhost.evil.example/v1"));
  EXPECT_FALSE(is_local_service("http://127.0.0.1.nip.io/v1"));
}

}  // namespace
}  // namespace lectorin
