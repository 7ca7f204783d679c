// The AI editor through the real server, with the fake AI service upstream:
// what the page receives, and what is stored afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include "ai/event_stream_parser.h"
#include "fake_ai_process.h"
#include "server_process.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// What the page made of one ai.chat reply.
struct ChatReply {
  std::string content_type;
  std::string content_encoding;
  json envelope;  // set when the reply was JSON
  // Each grows by appending the pieces of successive events, so the final text is their
  // concatenation.
  std::string thinking, content, error;
  // Set only by [DONE], so a stream that just breaks off leaves it false.
  bool done = false;
};

// Gives each test its own server and fake AI service, with one document, chapter, paragraph,
// conversation and turn ready. Tests steer the fake through the model name, send chats through the
// server, then compare the reply with what the server stored or with the requests the fake
// recorded. Settings persist across calls within a test, so loops over cases have to set every
// value they depend on.
class AiChatTest : public ::testing::Test {
 protected:
  // The order matters: each id feeds the calls after it, and the conversation is created between
  // two saves so that it is tied to the old text while the paragraph already holds new text.
  void SetUp() override {
    server_.call("settings.update", {{"apiBaseUrl", fake_.base_url()}, {"model", "fake-normal"}});
    doc_ = server_.call("documents.create", {{"title", "书"}, {"templateId", "novel"}})["id"];
    chapter_ = server_.call("chapters.create", {{"docId", doc_}, {"title", "第一章"}})["id"];
    paragraph_ = server_.call("paragraphs.create", {{"docId", doc_}, {"chapterId", chapter_}, {"name", ""}})["id"];
    old_version_ = save("旧的段落文字");
    conv_ = server_.call("conversations.create", {{"docId", doc_},
                                                  {"type", "paragraph_review"},
                                                  {"parentId", paragraph_},
                                                  {"draftId", old_version_},
                                                  {"chapterId", chapter_}})["id"];
    save("新的段落文字");  // written after the conversation began
    turn_ = new_turn();
  }

  std::string save(const std::string& text) {
    return server_.call(
        "paragraphDrafts.create",
        {{"docId", doc_}, {"chapterId", chapter_}, {"paragraphId", paragraph_}, {"content", text}})["id"];
  }
  // Answers collect on a turn, so tests that expect exactly one answer per case take a new turn
  // each time.
  std::string new_turn() {
    return server_.call("turns.create", {{"docId", doc_}, {"convId", conv_}, {"question", "请审阅"}})["id"];
  }
  void use_model(const std::string& model) { server_.call("settings.update", {{"model", model}}); }
  // Always names the fixture's conversation; a test using another one has to overwrite convId.
  json chat_body(const std::string& turn) const {
    return {{"docId", doc_},
            {"convId", conv_},
            {"turnId", turn},
            {"messages", json::array({{{"role", "user"}, {"content", "请审阅"}}})},
            {"reviewType", "paragraph"}};
  }
  json stored_turn(const std::string& turn) const {
    return server_.call("turns.get", {{"docId", doc_}, {"turnId", turn}, {"convId", conv_}});
  }

  // Posts ai.chat and reads the reply as the page does. `on_piece` is told
  // after every event; returning false hangs up, as a closed page would.
  ChatReply chat(const json& body, std::function<bool(const ChatReply&)> on_piece = nullptr) const {
    ChatReply reply;
    bool hung_up = false;
    EventStreamParser parser([&](const std::string& data) {
      // [DONE] is not JSON, so it has to be caught before the parse.
      if (data == "[DONE]") {
        reply.done = true;
        return;
      }
      // With exceptions off, bad JSON yields a discarded value, which is no object and is skipped
      // on the next line.
      json event = json::parse(data, nullptr, false);
      if (!event.is_object()) return;
      reply.thinking += event.value("thinking", "");
      reply.content += event.value("content", "");
      reply.error += event.value("error", "");
      // The callback returns nothing, so the wish to hang up is only noted. Further events in the
      // same chunk are still added to the reply before the receiver acts on it.
      if (on_piece && !on_piece(reply)) hung_up = true;
    });
    std::string raw;
    httplib::Request request;
    request.method = "POST";
    request.path = "/api/ai.chat";
    // As a browser sends it: the stream must still arrive piece by piece.
    request.headers = {{"Content-Type", "application/json"}, {"Accept-Encoding", "gzip, deflate, br"}};
    request.body = body.dump();
    // Feeds every chunk to the parser as it arrives and keeps a raw copy, since an error envelope
    // is plain JSON without event framing. Returning false makes the client abort the transfer,
    // which is how a page that closes is imitated.
    request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
      raw.append(data, length);
      parser.feed(std::string_view(data, length));
      return !hung_up;
    };
    httplib::Response response;
    httplib::Error error;
    // A deliberate hang-up also ends as a failed request, so the outcome is judged from the reply
    // and not from the result here.
    server_.client().send(request, response, error);
    reply.content_type = response.get_header_value("Content-Type");
    reply.content_encoding = response.get_header_value("Content-Encoding");
    if (reply.content_type.find("application/json") != std::string::npos) reply.envelope = json::parse(raw);
    parser.finish();
    return reply;
  }

  // Waits until the turn holds `count` answers (storing ends the stream, but
  // a hung-up reader does not see that moment).
  json wait_for_answers(const std::string& turn, size_t count) const {
    // At most 200 waits of 25 ms, about five seconds plus the calls. On timeout the last state is
    // returned without a failure, so callers must check the number of answers themselves.
    for (int i = 0; i < 200; ++i) {
      json stored = stored_turn(turn);
      if (stored["answers"].size() >= count) return stored;
      std::this_thread::sleep_for(25ms);
    }
    return stored_turn(turn);
  }

  ServerProcess server_;
  FakeAiProcess fake_;
  // Filled by SetUp. old_version_ is the draft conv_ was opened on, not the paragraph's latest
  // text.
  std::string doc_, chapter_, paragraph_, old_version_, conv_, turn_;
};

// On a company desktop the proxy variables are set: a service on this
// machine (Ollama, vLLM) is never asked through the proxy, a remote one is.
TEST_F(AiChatTest, ALoopbackServiceIsNeverAskedThroughAProxy) {
  // Nothing listens on this port, so a request that went through the proxy would fail and done
  // would stay false.
  std::string dead_proxy = "http://127.0.0.1:" + std::to_string(unused_loopback_port());
  // A process takes its environment at start, so the variables have to be added between stop and
  // start.
  server_.stop();
  for (const char* name : {"http_proxy", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    server_.add_environment(name, dead_proxy);
  }
  server_.start();
  ChatReply reply = chat(chat_body(turn_));
  EXPECT_TRUE(reply.done) << reply.error << reply.envelope.dump();
  EXPECT_FALSE(reply.content.empty());
}

TEST_F(AiChatTest, ARemoteServiceIsAskedThroughTheProxy) {
  // Drops the last path segment, because a proxy variable names a host and port and not an API
  // path.
  std::string fake_origin = fake_.base_url().substr(0, fake_.base_url().rfind('/'));
  server_.stop();
  server_.add_environment("http_proxy", fake_origin);  // the fake answers as the proxy would relay
  server_.start();
  // Names under .invalid never resolve, so an answer can only come by way of the proxy.
  server_.call("settings.update", {{"apiBaseUrl", "http://ai.example.invalid/v1"}, {"apiKey", "sk-proxy-test-0001"}});
  ChatReply reply = chat(chat_body(turn_));
  EXPECT_TRUE(reply.done) << reply.error << reply.envelope.dump();
  json requests = fake_.requests();
  ASSERT_FALSE(requests.empty());
  // A plain HTTP proxy is sent the full URL in the request line, while a direct request would
  // carry the path alone. The recorded path therefore proves which way was taken.
  EXPECT_EQ(requests.back()["path"], "http://ai.example.invalid/v1/chat/completions");
}

TEST_F(AiChatTest, StreamedAnswersReachThePageAndAreKept) {
  // An empty error_part means no error is expected; otherwise the error text has to contain it.
  // done and error_part go together here: rows with an error expect no [DONE].
  struct Case {
    std::string model;
    std::string thinking, content;
    bool done;
    std::string error_part;
    bool show_thinking = true;
  };
  const Case cases[] = {
      {"fake-normal", "先看段落的节奏。", "## 建议\n\n- 第一句可以更短。", true, ""},
      {"fake-reasoning", "thinking…", "Answer.", true, ""},
      {"fake-split-utf8", "", "汉字😀测试", true, ""},
      {"fake-think-tags", "想一想，再回答", "回答正文", true, ""},
      {"fake-not-json", "", "kept too", true, ""},
      {"fake-drop", "", "半句话", false, "中断"},
      {"fake-stream-error", "", "partial", false, "model overloaded"},
      // Finished without a word of answer: said so, the thinking kept.
      {"fake-empty-thinking", "想了想，没什么可说。", "", false, "没有返回任何文字"},
      // Thinking hidden: neither sent nor kept, whichever way it arrives.
      {"fake-normal", "", "## 建议\n\n- 第一句可以更短。", true, "", false},
      {"fake-reasoning", "", "Answer.", true, "", false},
      {"fake-think-tags", "", "回答正文", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + (c.show_thinking ? "" : ", thinking hidden"));
    use_model(c.model);
    // Set for every row, since a row that hides thinking would otherwise affect the rows after it.
    server_.call("settings.update", {{"showThinking", c.show_thinking}});
    std::string turn = new_turn();
    ChatReply reply = chat(chat_body(turn));
    EXPECT_NE(reply.content_type.find("text/event-stream"), std::string::npos);
    EXPECT_EQ(reply.content_encoding, "");
    EXPECT_EQ(reply.thinking, c.thinking);
    EXPECT_EQ(reply.content, c.content);
    EXPECT_EQ(reply.done, c.done);
    if (c.error_part.empty()) {
      EXPECT_EQ(reply.error, "");
    } else {
      EXPECT_NE(reply.error.find(c.error_part), std::string::npos) << reply.error;
    }
    // Read straight after the stream ends, without waiting: the answer must be stored before the
    // stream closes. The same holds for the failed rows, whose partial text is kept.
    json stored = stored_turn(turn);
    ASSERT_EQ(stored["answers"].size(), 1u);
    EXPECT_EQ(stored["answers"][0]["content"], c.content);
    EXPECT_EQ(stored["answers"][0]["thinking"], c.thinking);
    // An upstream that breaks off does not count as stopped; that mark belongs to a cancel.
    EXPECT_EQ(stored["answers"][0]["stopped"], false);
    EXPECT_EQ(stored["currentAnswerIndex"], 0);
  }
}

TEST_F(AiChatTest, FailuresBeforeTheFirstPieceAreEnvelopes) {
  const std::string key = "sk-test-secret-0123456789";
  server_.call("settings.update", {{"apiKey", key}});
  struct Case {
    std::string model;
    std::string code;
    std::string message_part;
  };
  const Case cases[] = {
      {"fake-401", "AI_UNAUTHORIZED", "401"},
      {"fake-500", "AI_UPSTREAM_ERROR", "Internal Server Error"},
      {"fake-empty", "AI_EMPTY_ANSWER", "没有返回任何文字"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    use_model(c.model);
    // All rows share one turn, which works because a failure before the first piece stores no
    // answer, as checked after the loop.
    ChatReply reply = chat(chat_body(turn_));
    ASSERT_TRUE(reply.envelope.is_object());
    EXPECT_EQ(reply.envelope["success"], false);
    EXPECT_EQ(reply.envelope["errCode"], c.code);
    std::string message = reply.envelope["error"];
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    EXPECT_EQ(message.find(key), std::string::npos) << "the key leaked: " << message;
  }
  EXPECT_TRUE(stored_turn(turn_)["answers"].empty());
  // The fake was sent the key, as the service needs it.
  EXPECT_EQ(fake_.requests().back()["authorization"], "Bearer " + key);
}

TEST_F(AiChatTest, RequestsThatCannotStartAreRefusedAtOnce) {
  // Belongs to the same document, so the refusal comes from the turn not being part of this
  // conversation.
  std::string other_conv =
      server_.call("conversations.create", {{"docId", doc_}, {"type", "casual"}, {"parentId", doc_}})["id"];
  json wrong_conv = chat_body(turn_);
  wrong_conv["convId"] = other_conv;
  json unknown_turn = chat_body("no-such-turn");
  json no_messages = chat_body(turn_);
  no_messages.erase("messages");
  EXPECT_EQ(chat(wrong_conv).envelope["errCode"], "WRONG_DOCUMENT");
  EXPECT_EQ(chat(unknown_turn).envelope["errCode"], "NOT_FOUND");
  EXPECT_EQ(chat(no_messages).envelope["errCode"], "BAD_REQUEST");

  // A remote address is needed to get this error: the loopback fake from SetUp is accepted without
  // a key.
  server_.call("settings.update", {{"apiBaseUrl", "https://api.example.invalid/v1"}, {"apiKey", ""}});
  ChatReply no_key = chat(chat_body(turn_));
  EXPECT_EQ(no_key.envelope["errCode"], "AI_NO_API_KEY");
  EXPECT_EQ(no_key.envelope["error"], "请先在设置中填写 API Key");
  // The key is still empty, yet the address error is expected, so the address has to be checked
  // before the key.
  server_.call("settings.update", {{"apiBaseUrl", "api.example.com"}});
  EXPECT_EQ(chat(chat_body(turn_)).envelope["errCode"], "AI_BAD_BASE_URL");
  EXPECT_TRUE(fake_.requests().empty());  // none of these reached the service
}

// The page checks before it makes a conversation: the check refuses exactly
// what a chat would, with the same code, and asks the service nothing.
TEST_F(AiChatTest, TheConfigurationCheckAnswersAsAChatWould) {
  struct Case {
    json settings;
    std::string code;  // empty: ready
  };
  // Each row sets all three values, so nothing carries over from the row before. The first shows
  // that a loopback service is ready with an empty key.
  const Case cases[] = {
      {{{"apiBaseUrl", fake_.base_url()}, {"model", "fake-normal"}, {"apiKey", ""}}, ""},
      {{{"apiBaseUrl", "https://api.example.invalid/v1"}, {"model", "m"}, {"apiKey", ""}}, "AI_NO_API_KEY"},
      {{{"apiBaseUrl", "https://api.example.invalid/v1"}, {"model", ""}, {"apiKey", "sk-x-1234"}}, "AI_NO_MODEL"},
      {{{"apiBaseUrl", "api.example.com"}, {"model", "m"}, {"apiKey", "sk-x-1234"}}, "AI_BAD_BASE_URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.dump());
    server_.call("settings.update", c.settings);
    json check = server_.post("ai.checkConfig");
    if (c.code.empty()) {
      EXPECT_EQ(check["success"], true) << check.dump();
      continue;
    }
    EXPECT_EQ(check["errCode"], c.code);
    ChatReply chat_reply = chat(chat_body(turn_));
    EXPECT_EQ(chat_reply.envelope["errCode"], c.code);
    EXPECT_EQ(chat_reply.envelope["error"], check["error"]);
  }
  EXPECT_TRUE(fake_.requests().empty());
}

TEST_F(AiChatTest, UpstreamIsSentTheVersionOfTheConversation) {
  chat(chat_body(turn_));
  json sent = fake_.requests().back()["body"];
  EXPECT_EQ(sent["model"], "fake-normal");
  EXPECT_EQ(sent["stream"], true);
  ASSERT_GE(sent["messages"].size(), 2u);
  EXPECT_EQ(sent["messages"][0]["role"], "system");
  std::string system = sent["messages"][0]["content"];
  EXPECT_NE(system.find("[当前段落]\n旧的段落文字"), std::string::npos);
  EXPECT_EQ(system.find("新的段落文字"), std::string::npos);
  EXPECT_EQ(sent["messages"].back(), json({{"role", "user"}, {"content", "请审阅"}}));
}

// "What the AI reads" is the context the AI is sent, block by block, with
// the budget's cuts: the blocks joined are exactly the work in the request.
TEST_F(AiChatTest, TheContextShownIsTheContextSent) {
  server_.stop();
  {
    // The file is changed only while the server is stopped, and the stream is closed at the end of
    // its statement, so the new server process reads the complete file.
    std::filesystem::path file = server_.config_dir() / "settings.json";
    json settings = json::parse(std::ifstream(file));
    settings["contextBudget"] = 1000;  // small enough that the paragraphs before are cut
    std::ofstream(file) << settings.dump();
  }
  server_.start();
  // 1500 characters exceed the budget of 1000 on their own, so the text before the reviewed
  // paragraph has to be cut.
  std::string long_before;
  for (int i = 0; i < 1500; ++i) long_before += "长";
  save(long_before);
  std::string second =
      server_.call("paragraphs.create", {{"docId", doc_}, {"chapterId", chapter_}, {"name", ""}})["id"];
  std::string version = server_.call(
      "paragraphDrafts.create",
      {{"docId", doc_}, {"chapterId", chapter_}, {"paragraphId", second}, {"content", "第二段 under review"}})["id"];
  std::string conv = server_.call("conversations.create", {{"docId", doc_},
                                                           {"type", "paragraph_review"},
                                                           {"parentId", second},
                                                           {"draftId", version},
                                                           {"chapterId", chapter_}})["id"];

  json context = server_.call("ai.context", {{"docId", doc_}, {"convId", conv}});
  const json& blocks = context["blocks"];
  ASSERT_EQ(blocks.size(), 2u) << context.dump();  // no attachments: no block for them
  EXPECT_EQ(blocks[0]["label"], "前面段落");
  EXPECT_EQ(blocks[0]["cut"]["at"], "start");  // cut far from the paragraph under review
  size_t omitted = blocks[0]["cut"]["omitted"];
  EXPECT_NE(blocks[0]["text"].get<std::string>().find("已省略 " + std::to_string(omitted) + " 字"), std::string::npos);
  EXPECT_EQ(blocks[1]["label"], "当前段落");
  EXPECT_EQ(blocks[1]["cut"], false);
  EXPECT_EQ(blocks[1]["text"], "第二段 under review");
  for (const json& block : blocks) EXPECT_EQ(block["chars"], utf8_count(block["text"].get<std::string>()));
  EXPECT_EQ(context["budget"], 1000);
  EXPECT_LE(context["totalChars"].get<size_t>(), 1000u);
  // The lower bound catches a cut that throws away far more than the budget requires.
  EXPECT_GT(context["totalChars"].get<size_t>(), 900u);
  EXPECT_GT(context["estimatedTokens"].get<size_t>(), 900u);  // mostly Chinese: about a token a character

  std::string turn = server_.call("turns.create", {{"docId", doc_}, {"convId", conv}, {"question", "请审阅"}})["id"];
  json body = chat_body(turn);
  body["convId"] = conv;
  ASSERT_TRUE(chat(body).done);
  std::string system = fake_.requests().back()["body"]["messages"][0]["content"];
  // Rebuilds the work section from labels, texts and the separator. The total has to equal the
  // length of this whole string, so labels and separators count against the budget as well as the
  // texts.
  std::string work = "[前面段落]\n" + blocks[0]["text"].get<std::string>() + "\n\n---\n\n[当前段落]\n" +
                     blocks[1]["text"].get<std::string>();
  EXPECT_NE(system.find("========== 作品内容 / The work ==========\n" + work + "\n========== 以上"), std::string::npos)
      << system;
  EXPECT_EQ(utf8_count(work), context["totalChars"].get<size_t>());

  json english = server_.post("ai.context", {{"docId", doc_}, {"convId", conv}}, {{"X-Language", "en"}});
  EXPECT_EQ(english["data"]["blocks"][0]["label"], "Paragraphs before");
  EXPECT_EQ(server_.post("ai.context", {{"docId", doc_}, {"convId", "no-such"}})["errCode"], "NOT_FOUND");
  EXPECT_EQ(server_.post("ai.context", {{"docId", doc_}})["errCode"], "BAD_REQUEST");
}

// "Check my revision": a follow-up in the review's conversation whose
// question gives the model the reviewed version, the text as it is now and
// the review; its answer is kept marked as a revision check.
TEST_F(AiChatTest, ARevisionCheckIsSentBothVersionsAndTheReview) {
  // A revision check is refused while the review has no answer, so the first chat has to finish
  // before the turn is created.
  ASSERT_TRUE(chat(chat_body(turn_)).done);
  std::string review = stored_turn(turn_)["answers"][0]["content"];
  json check = server_.call("turns.create", {{"docId", doc_},
                                             {"convId", conv_},
                                             {"question", "请检查我的修改。"},
                                             {"questionVisible", false},
                                             {"revisionCheck", true}});
  EXPECT_EQ(check["revisionCheck"], true);
  json body = chat_body(check["id"]);
  body["messages"] = json::array({{{"role", "user"}, {"content", "请审阅"}},
                                  {{"role", "assistant"}, {"content", review}},
                                  {{"role", "user"}, {"content", "请检查我的修改。"}}});
  ASSERT_TRUE(chat(body).done);

  json sent = fake_.requests().back()["body"]["messages"];
  ASSERT_EQ(sent.size(), 4u);  // the instructions and work, the review, its answer, the check
  EXPECT_EQ(sent[2], json({{"role", "assistant"}, {"content", review}}));
  EXPECT_EQ(sent[3]["role"], "user");
  std::string question = sent[3]["content"];
  // The short question is expanded on its way to the model: the old text comes from the
  // conversation's draft, the new text from the latest save, and the review from the first turn.
  for (const std::string& part :
       {std::string("哪些意见"), std::string("审阅时的版本 / The reviewed version ==========\n旧的段落文字\n"),
        std::string("修改后的版本 / The current version ==========\n新的段落文字\n"),
        "审阅意见 / The review ==========\n" + review + "\n"}) {
    EXPECT_NE(question.find(part), std::string::npos) << part << "\nin:\n" << question;
  }
  json stored = stored_turn(check["id"]);
  EXPECT_EQ(stored["revisionCheck"], true);
  EXPECT_EQ(stored["answers"].size(), 1u);
  EXPECT_EQ(stored["question"]["content"], "请检查我的修改。");  // what the panel shows stays short
  EXPECT_EQ(stored_turn(turn_)["revisionCheck"], false);
  json listed = server_.call("turns.list", {{"docId", doc_}, {"convId", conv_}});
  EXPECT_EQ(listed[1]["revisionCheck"], true);
}

TEST_F(AiChatTest, ARevisionCheckNeedsARevisionAndAReview) {
  // Makes this the latest version, so a conversation opened on it has no revision to compare.
  std::string current_version = save("又改了一次");
  auto conversation = [&](const std::string& type, const std::string& parent, const std::string& draft) {
    json body = {{"docId", doc_}, {"type", type}, {"parentId", parent}};
    if (!draft.empty()) body["draftId"] = draft;
    return server_.call("conversations.create", body)["id"].get<std::string>();
  };
  auto ask_check = [&](const std::string& conv) {
    return server_.post("turns.create",
                        {{"docId", doc_}, {"convId", conv}, {"question", "?"}, {"revisionCheck", true}});
  };
  struct Case {
    std::string name;
    std::string conv;
    std::string message_part;
  };
  // The second conversation has no answer either, yet its message must be about identical
  // versions, so that test has to come before the one for a missing review.
  const Case cases[] = {
      {"a review without an answer yet", conv_, "还没有审阅意见"},
      {"a review of the current version", conversation("paragraph_review", paragraph_, current_version), "相同"},
      {"a conversation about no version", conversation("casual", doc_, ""), "版本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared with the earlier count and not with zero, since conv_ already holds the turn from
    // SetUp.
    size_t turns_before = server_.call("turns.list", {{"docId", doc_}, {"convId", c.conv}}).size();
    json reply = ask_check(c.conv);
    EXPECT_EQ(reply["errCode"], "BAD_REQUEST");
    EXPECT_NE(reply["error"].get<std::string>().find(c.message_part), std::string::npos) << reply.dump();
    EXPECT_EQ(server_.call("turns.list", {{"docId", doc_}, {"convId", c.conv}}).size(), turns_before);
  }
}

TEST_F(AiChatTest, RetryAddsAnotherAnswer) {
  chat(chat_body(turn_));
  json first = stored_turn(turn_);
  json retry = chat_body(turn_);
  // Names the answer being retried; the old one stays at index 0 and the new one becomes current
  // at index 1.
  retry["answerId"] = first["answers"][0]["id"];
  chat(retry);
  json stored = stored_turn(turn_);
  EXPECT_EQ(stored["answers"].size(), 2u);
  EXPECT_EQ(stored["currentAnswerIndex"], 1);
}

// The page reloads the turn as soon as its stop is answered, so the stopped
// answer is already stored then, and marked as stopped.
TEST_F(AiChatTest, CancelStopsAndKeepsWhatArrived) {
  use_model("fake-hang");
  json stored_when_answered;
  auto reader = std::async(std::launch::async, [&] {
    return chat(chat_body(turn_), [&](const ChatReply& so_far) {
      if (so_far.content == "开头") {
        // Called from inside the receiver, so the reader takes no further data until the cancel
        // has been answered and the turn read back.
        server_.call("ai.cancel", {{"docId", doc_}, {"convId", conv_}, {"turnId", turn_}});
        stored_when_answered = stored_turn(turn_);
      }
      return true;
    });
  });
  // Once the future is ready, what the reader thread wrote to stored_when_answered can be read
  // here without a lock.
  ASSERT_EQ(reader.wait_for(20s), std::future_status::ready) << "the stream did not stop";
  ChatReply reply = reader.get();
  EXPECT_EQ(reply.content, "开头");
  EXPECT_EQ(reply.error, "");
  ASSERT_EQ(stored_when_answered["answers"].size(), 1u);
  EXPECT_EQ(stored_when_answered["answers"][0]["content"], "开头");
  EXPECT_EQ(stored_when_answered["answers"][0]["stopped"], true);
  // Unknown and finished turns cancel quietly.
  EXPECT_EQ(server_.post("ai.cancel", {{"docId", doc_}, {"convId", conv_}, {"turnId", "gone"}})["success"], true);
}

TEST_F(AiChatTest, CancelBeforeAnyByteStoresNothing) {
  use_model("fake-hang-early");
  auto reader = std::async(std::launch::async, [&] { return chat(chat_body(turn_)); });
  // No piece arrives that could signal progress, so a fixed pause gives the request time to reach
  // the hanging service.
  std::this_thread::sleep_for(300ms);
  server_.call("ai.cancel", {{"docId", doc_}, {"convId", conv_}, {"turnId", turn_}});
  ASSERT_EQ(reader.wait_for(20s), std::future_status::ready);
  ChatReply reply = reader.get();
  EXPECT_EQ(reply.content, "");
  EXPECT_EQ(reply.error, "");
  EXPECT_TRUE(stored_turn(turn_)["answers"].empty());
}

TEST_F(AiChatTest, SecondStreamForTheSameTurnIsRefused) {
  use_model("fake-hang");
  // Written by the reader thread and polled here, hence atomic. It is declared before the future,
  // whose destructor waits for the thread, so it outlives every use.
  std::atomic<bool> first_piece{false};
  auto reader = std::async(std::launch::async, [&] {
    return chat(chat_body(turn_), [&](const ChatReply&) {
      first_piece = true;
      return true;
    });
  });
  // Waits up to 400 × 10 ms, four seconds, until the first stream is surely running; otherwise the
  // second request could win the turn.
  for (int i = 0; i < 400 && !first_piece; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(first_piece);
  EXPECT_EQ(chat(chat_body(turn_)).envelope["errCode"], "AI_BUSY");
  // Another conversation streams side by side meanwhile.
  std::string casual =
      server_.call("conversations.create", {{"docId", doc_}, {"type", "casual"}, {"parentId", doc_}})["id"];
  std::string other_turn = server_.call("turns.create", {{"docId", doc_}, {"convId", casual}, {"question", "q"}})["id"];
  use_model("fake-normal");
  json other = chat_body(other_turn);
  other["convId"] = casual;
  EXPECT_TRUE(chat(other).done);
  // The hanging stream has to be cancelled or the reader thread would not finish.
  server_.call("ai.cancel", {{"docId", doc_}, {"convId", conv_}, {"turnId", turn_}});
  reader.wait_for(20s);
}

TEST_F(AiChatTest, APageThatGoesAwayStopsTheUpstreamAndKeepsTheText) {
  use_model("fake-slow-100");
  ChatReply reply = chat(chat_body(turn_), [](const ChatReply& so_far) { return so_far.content.size() < 20; });
  json stored = wait_for_answers(turn_, 1);
  ASSERT_EQ(stored["answers"].size(), 1u);
  std::string kept = stored["answers"][0]["content"];
  // rfind from position 0 is a prefix test. The stored text may be longer than the reply, because
  // pieces can arrive upstream after the page stopped reading.
  EXPECT_EQ(kept.rfind(reply.content, 0), 0u);                   // what reached the page is kept
  EXPECT_LT(kept.size(), std::string("piece99 ").size() * 100);  // and the rest was not waited for
}

}  // namespace
}  // namespace lectorin
