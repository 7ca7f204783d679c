// The settings dialog's "test connection" and "load models" through the real
// server, with the fake AI service upstream: each way a service can be set
// wrong is told with the code "ai.chat" would fail with.
#include <gtest/gtest.h>

#include "fake_ai_process.h"
#include "server_process.h"

namespace lectorin {
namespace {

using nlohmann::json;

const std::string kStoredKey = "sk-stored-key-0000001";

class AiServiceProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.call("settings.update",
                 {{"apiBaseUrl", fake_.base_url()}, {"model", "fake-normal"}, {"apiKey", kStoredKey}});
  }
  std::string origin() const { return fake_.base_url().substr(0, fake_.base_url().rfind('/')); }
  std::string unreachable() const { return "http://127.0.0.1:" + std::to_string(unused_loopback_port()) + "/v1"; }

  ServerProcess server_;
  FakeAiProcess fake_;
};

struct FailureCase {
  std::string name;
  json typed;  // the dialog's fields, over the stored ones
  std::string code;
  std::string message_part;  // in the Chinese message
};

void expect_failure(const json& reply, const FailureCase& c) {
  EXPECT_EQ(reply["success"], false) << reply.dump();
  EXPECT_EQ(reply["errCode"], c.code) << reply.dump();
  std::string message = reply.value("error", "");
  EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  EXPECT_EQ(message.find("sk-wrong-key-0000002"), std::string::npos) << "the key leaked: " << message;
}

TEST_F(AiServiceProbeTest, TestConnectionSaysWhatIsWrong) {
  // The first piece is enough: this service then falls silent, and a test
  // that waited for the end would fail after its time limit.
  json works = server_.post("ai.testConnection", {{"model", "fake-hang"}});
  ASSERT_EQ(works["success"], true) << works.dump();
  EXPECT_EQ(works["data"]["model"], "fake-hang");
  EXPECT_GE(works["data"]["elapsedMs"].get<int64_t>(), 0);
  // The smallest request: one short message, with the stored key.
  json sent = fake_.requests().back();
  EXPECT_EQ(sent["body"]["messages"].size(), 1u);
  EXPECT_EQ(sent["authorization"], "Bearer " + kStoredKey);

  const FailureCase cases[] = {
      {"wrong key", {{"apiKey", "sk-wrong-key-0000002"}}, "AI_UNAUTHORIZED", "API Key"},
      {"wrong address", {{"apiBaseUrl", origin() + "/wrong"}}, "AI_NOT_FOUND", "API 地址"},
      {"model not found", {{"model", "fake-missing"}}, "AI_NOT_FOUND", "模型"},
      {"unreachable", {{"apiBaseUrl", unreachable()}}, "AI_UNREACHABLE", "无法连接"},
      {"service error", {{"model", "fake-500"}}, "AI_UPSTREAM_ERROR", "500"},
      {"no model", {{"model", ""}}, "AI_NO_MODEL", "模型"},
      {"no key for a remote service",
       {{"apiBaseUrl", "https://api.example.invalid/v1"}, {"apiKey", ""}},
       "AI_NO_API_KEY",
       "API Key"},
      {"not an address", {{"apiBaseUrl", "api.example.com"}}, "AI_BAD_BASE_URL", "http://"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_failure(server_.post("ai.testConnection", c.typed), c);
  }
  // Nothing typed in the dialog was stored.
  json stored = server_.call("settings.get");
  EXPECT_EQ(stored["apiBaseUrl"], fake_.base_url());
  EXPECT_EQ(stored["model"], "fake-normal");
}

// The dialog shows the stored key masked and sends it back as shown.
TEST_F(AiServiceProbeTest, TheMaskedKeyStandsForTheStoredOne) {
  server_.call("settings.update", {{"apiKey", "sk-wrong-key-0000002"}});
  json masked = server_.call("settings.get")["apiKey"];
  EXPECT_EQ(server_.post("ai.testConnection", {{"apiKey", masked}})["errCode"], "AI_UNAUTHORIZED");
  EXPECT_EQ(server_.post("ai.testConnection", {{"apiKey", kStoredKey}})["success"], true);
  EXPECT_EQ(fake_.requests().back()["authorization"], "Bearer " + kStoredKey);
}

TEST_F(AiServiceProbeTest, ModelsComeFromTheServiceList) {
  json listed = server_.post("ai.listModels");
  ASSERT_EQ(listed["success"], true) << listed.dump();
  std::vector<std::string> models = listed["data"]["models"];
  EXPECT_TRUE(std::is_sorted(models.begin(), models.end()));
  EXPECT_NE(std::find(models.begin(), models.end(), "fake-normal"), models.end());
  EXPECT_EQ(fake_.requests().back()["method"], "GET");
  EXPECT_EQ(fake_.requests().back()["path"], "/v1/models");
  // The chat address itself given as the base lists the same.
  json from_chat_address =
      server_.post("ai.listModels", {{"apiBaseUrl", fake_.base_url() + "/chat/completions"}, {"model", ""}});
  EXPECT_EQ(from_chat_address["data"]["models"], listed["data"]["models"]);

  const FailureCase cases[] = {
      // The page falls back to its preset list on any of these.
      {"no model list",
       {{"apiBaseUrl", origin() + "/no-models/v1"}},
       "AI_NOT_FOUND",
       "/no-models/v1/models 没有模型列表"},
      {"wrong key", {{"apiKey", "sk-wrong-key-0000002"}}, "AI_UNAUTHORIZED", "API Key"},
      {"unreachable", {{"apiBaseUrl", unreachable()}}, "AI_UNREACHABLE", "无法连接"},
      {"not an address", {{"apiBaseUrl", "ftp://x.example"}}, "AI_BAD_BASE_URL", "http://"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_failure(server_.post("ai.listModels", c.typed), c);
  }
  // A service without the list still chats.
  EXPECT_EQ(server_.post("ai.testConnection", {{"apiBaseUrl", origin() + "/no-models/v1"}})["success"], true);
}

// Behind a proxy that is down, the writer is told it is the proxy, and which.
TEST_F(AiServiceProbeTest, ADeadProxyIsNamed) {
  int dead_port = unused_loopback_port();
  server_.stop();
  server_.add_environment("http_proxy", "http://user:pw@127.0.0.1:" + std::to_string(dead_port));
  server_.start();
  json reply =
      server_.post("ai.testConnection", {{"apiBaseUrl", "http://ai.example.invalid/v1"}}, {{"X-Language", "en"}});
  EXPECT_EQ(reply["errCode"], "AI_UNREACHABLE");
  std::string message = reply.value("error", "");
  EXPECT_NE(message.find("through the proxy 127.0.0.1:" + std::to_string(dead_port)), std::string::npos) << message;
  EXPECT_EQ(message.find("pw"), std::string::npos) << message;
}

}  // namespace
}  // namespace lectorin
