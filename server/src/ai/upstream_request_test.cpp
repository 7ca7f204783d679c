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
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"http://127.0.0.1:11434/v1", true},
      {"http://localhost:8000/v1", true},
      {"http://[::1]:8000/v1", true},
      {"HTTP://LOCALHOST", true},
      {"http://127.1.2.3:8000", true},
      {"https://user:pw@localhost/v1", true},
      {"https://api.deepseek.com", false},
      {"http://localhost.evil.example/v1", false},
      {"http://127.0.0.1.nip.io/v1", false},
      {"http://128.0.0.1/v1", false},
      {"http://127.0.0.300/v1", false},
      {"http://evil.example/?next=http://127.0.0.1", false},
      {"http://localhost@evil.example/v1", false},
      {"ftp://127.0.0.1/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_local_service(c.url), c.local) << c.url;
}

}  // namespace
}  // namespace lectorin
