#include "ai/upstream_request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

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

TEST(UpstreamAddress, ModelsUrl) {
  EXPECT_EQ(models_url("https://api.deepseek.com"), "https://api.deepseek.com/models");
  EXPECT_EQ(models_url(" http://127.0.0.1:11434/v1/ "), "http://127.0.0.1:11434/v1/models");
  EXPECT_EQ(models_url("https://x.example/v1/Chat/Completions"), "https://x.example/v1/models");
  EXPECT_EQ(models_url("ftp://x.example"), "");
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

// Sets the proxy variables of one case and clears them afterwards.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::vector<std::pair<const char*, const char*>>& values) {
    clear();
    for (const auto& [name, value] : values) ::setenv(name, value, 1);
  }
  ~ProxyEnvironment() { clear(); }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

 private:
  static void clear() {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      ::unsetenv(name);
    }
  }
};

TEST(UpstreamAddress, TheProxyLibcurlWouldAsk) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> environment;
    const char* url;
    const char* proxy;
  };
  const Case cases[] = {
      {{}, "https://api.example.com/v1", ""},
      {{{"https_proxy", "http://user:secret@proxy.corp:3128/"}}, "https://api.example.com/v1", "proxy.corp:3128"},
      {{{"https_proxy", "http://proxy.corp:3128"}}, "http://api.example.com/v1", ""},
      {{{"http_proxy", "proxy.corp:8080"}}, "http://api.example.com/v1", "proxy.corp:8080"},
      {{{"ALL_PROXY", "socks5://proxy.corp:1080"}}, "https://api.example.com/v1", "proxy.corp:1080"},
      {{{"all_proxy", "http://proxy.corp:3128"}}, "http://127.0.0.1:11434/v1", ""},
      {{{"https_proxy", "http://proxy.corp:3128"}, {"no_proxy", "internal, .example.com"}},
       "https://api.example.com/v1",
       ""},
      {{{"https_proxy", "http://proxy.corp:3128"}, {"NO_PROXY", "example.com"}},
       "https://api.example.org/v1",
       "proxy.corp:3128"},
      {{{"https_proxy", "http://proxy.corp:3128"}, {"NO_PROXY", "*"}}, "https://api.example.org/v1", ""},
  };
  for (const Case& c : cases) {
    ProxyEnvironment environment(c.environment);
    EXPECT_EQ(proxy_for(c.url), c.proxy) << c.url << " " << (c.environment.empty() ? "" : c.environment[0].second);
  }
}

}  // namespace
}  // namespace lectorin
