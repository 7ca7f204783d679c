// A writer's journey through the real shell, its real server and the real
// front end under Xvfb, with the shared fake AI service: set up the AI
// service, write a novel's outline, a chapter and two paragraphs, have the
// second one reviewed and ask a follow-up, switch to English and the dark
// theme, export, close; then start again and find the work as it was left.
// The page is driven by writer_journey.js through the journey shell's page
// test hook; each step leaves a screenshot in LECTORIN_JOURNEY_SHOTS.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "fake_ai_process.h"
#include "page_journey.h"
#include "shell_process.h"
#include "x_session.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Generous: two cores, maybe shared with other suites. The page's own waits are 30 s each.
constexpr double kStartSeconds = 60;
constexpr double kLineSeconds = 90;
constexpr double kFileSeconds = 30;

// What the writer writes, and the texts of the page the script looks for.
json journey_config(const std::string& phase, const std::string& ai_base) {
  return {
      {"phase", phase},
      {"aiBase", ai_base},
      {"apiKey", "sk-journey-key-00001234"},
      {"streamModel", "fake-slow-80"},
      {"streamPieces", 80},
      {"quickModel", "fake-normal"},
      {"quickAnswer", "第一句可以更短。"},
      {"title", "晚潮"},
      {"outline", "第一幕：雾中出发。\n第二幕：江上遇雨。"},
      {"chapter", "第一章 雾"},
      {"paragraphs", json::array({{{"name", "开篇"}, {"text", "清晨出门，雾很大。"}},
                                  {{"name", "转折"}, {"text", "走到江边，雾散了，船却已经开走。"}}})},
      {"question", "第二句呢？"},
      {"text",
       {{"saveSettings", "保存设置"},
        {"customProvider", "自定义"},
        {"novel", "长篇小说"},
        {"create", "创建"},
        {"outline", "大纲"},
        {"newChapter", "新建章节..."},
        {"newParagraph", "新建段落..."},
        {"save", "保存"},
        {"review", "审阅"}}},
  };
}

// One call of the server's interface; the `data` of a successful reply.
json call_api(int port, const std::string& action, const json& body = json::object()) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  auto reply = client.Post("/api/" + action, body.dump(), "application/json");
  if (!reply) throw std::runtime_error(action + ": no reply");
  json envelope = json::parse(reply->body);
  if (!envelope.value("success", false)) throw std::runtime_error(action + ": " + reply->body);
  return envelope["data"];
}

int port_of(const std::string& origin) { return std::stoi(origin.substr(origin.rfind(':') + 1)); }

json find_by(const json& list, const std::string& field, const std::string& value) {
  for (const json& entry : list) {
    if (entry.value(field, "") == value) return entry;
  }
  return nullptr;
}

class WriterJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    become_subreaper();
    ::signal(SIGPIPE, SIG_IGN);  // a shell that died must fail the test, not end it
    ASSERT_TRUE(fs::exists(fs::path(LECTORIN_WEB_BUILD) / "index.html"))
        << "no front-end build in " << LECTORIN_WEB_BUILD << " (npm run build in packages/client)";
    link_real_app(install_, LECTORIN_SERVER_BINARY, LECTORIN_WEB_BUILD);
    fs::remove_all(shots_);
    fs::create_directories(shots_);
    // As on a writer's desktop, the downloads folder is declared (xdg-user-dirs).
    fs::create_directories(install_.home() / "Downloads");
    fs::create_directories(install_.home() / ".config");
    std::ofstream(install_.home() / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  }

  std::map<std::string, std::string> environment(const std::string& phase) {
    fs::path script = install_.root() / ("journey-" + phase + ".js");
    write_journey_script(script, journey_config(phase, fake_.base_url()), LECTORIN_JOURNEY_SCRIPT);
    std::map<std::string, std::string> environment = install_.environment(xvfb_.display());
    environment["LECTORIN_TEST_SCRIPT"] = script.string();
    environment["LANG"] = "zh_CN.UTF-8";  // the page starts in Chinese, as the menu does
    return environment;
  }

  void screenshot(Window window, const std::string& name) {
    std::ostringstream command;
    command << "DISPLAY=" << xvfb_.display() << " import -window " << window << " '"
            << (shots_ / (name + ".png")).string() << "'";
    EXPECT_EQ(std::system(command.str().c_str()), 0) << "screenshot " << name;
  }

  // The export comes through the shell's save dialog, open on the downloads
  // folder with the suggested name: "ok" once the writer's Enter saved the
  // whole work there.
  std::string wait_for_export(ShellProcess& shell, const std::string& name) {
    std::optional<Window> dialog = x_.wait_for_window(shell.pid(), "保存导出的文件", kFileSeconds);
    if (!dialog) return "no save dialog";
    fs::path file = install_.home() / "Downloads" / name;
    std::string text;
    for (int waited = 0; waited < kFileSeconds * 1000; waited += 500) {
      // Pressed again only while the dialog is there: Enter must never reach the page.
      if (x_.find_window(shell.pid(), "保存导出的文件") == dialog) {
        x_.focus(*dialog);
        x_.press({"Return"});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (fs::exists(file)) text = read_text(file);
      if (text.find("走到江边") != std::string::npos) return "ok";
    }
    return text.empty() ? "no file " + name + " in ~/Downloads" : "incomplete: " + text;
  }

  // Answers the page's requests until it is done; gives the values it reported.
  std::map<std::string, json> follow(ShellProcess& shell, Window window) {
    std::map<std::string, WaitHandler> handlers = {
        {"shot",
         [&](const std::string& name) {
           screenshot(window, name);
           return std::string("ok");
         }},
        {"press",
         [&](const std::string& keys) {
           std::istringstream names(keys);
           x_.focus(window);
           x_.press({std::istream_iterator<std::string>(names), {}});
           return std::string("ok");
         }},
        {"title",
         [&](const std::string& expected) {
           std::string seen = x_.wait_for_title(window, expected, kFileSeconds);
           return seen == expected ? std::string("ok") : "the window is titled \"" + seen + "\"";
         }},
        {"file", [&](const std::string& name) { return wait_for_export(shell, name); }},
    };
    PageJourney journey = follow_page(shell, handlers, kLineSeconds);
    if (!journey.failure.empty()) {
      ADD_FAILURE() << journey.failure;
      screenshot(window, "failed");
    }
    return journey.values;
  }

  void close_and_wait(ShellProcess& shell, Window window) {
    std::vector<pid_t> servers = children_named(shell.pid(), "lectorin-server");
    x_.close(window);
    EXPECT_EQ(shell.wait_for_exit(kStartSeconds), 0) << shell.standard_error();
    for (pid_t server : servers) EXPECT_TRUE(wait_until_gone(server, kStartSeconds)) << "the server outlived the shell";
  }

  // What the server holds after the journey, the same after either run.
  void check_stored_work(int port) {
    json config = journey_config("", "");
    json document = find_by(call_api(port, "documents.list"), "title", config["title"]);
    ASSERT_TRUE(document.is_object()) << "no document " << config["title"];
    EXPECT_EQ(document["templateId"], "novel");
    std::string doc_id = document["id"];

    json outline = find_by(call_api(port, "attachments.list", {{"docId", doc_id}}), "type", "outline");
    ASSERT_TRUE(outline.is_object());
    json outline_versions = call_api(port, "attachmentDrafts.list", {{"docId", doc_id}, {"type", "outline"}});
    ASSERT_EQ(outline_versions.size(), 1u);
    EXPECT_EQ(outline_versions[0]["content"], config["outline"]);
    EXPECT_EQ(outline["currentDraftId"], outline_versions[0]["id"]);

    json chapters = call_api(port, "chapters.list", {{"docId", doc_id}});
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0]["title"], config["chapter"]);
    std::string chapter_id = chapters[0]["id"];
    json paragraphs = call_api(port, "paragraphs.list", {{"docId", doc_id}, {"chapterId", chapter_id}});
    ASSERT_EQ(paragraphs.size(), 2u);
    std::string reviewed_version;
    for (std::size_t i = 0; i < 2; ++i) {
      const json& written = config["paragraphs"][i];
      EXPECT_EQ(paragraphs[i]["name"], written["name"]);
      json versions = call_api(port, "paragraphDrafts.list",
                               {{"docId", doc_id}, {"chapterId", chapter_id}, {"paragraphId", paragraphs[i]["id"]}});
      ASSERT_EQ(versions.size(), 1u) << written["name"];
      EXPECT_EQ(versions[0]["content"], written["text"]);
      reviewed_version = versions[0]["id"];
    }

    // The review's conversation belongs to the second paragraph's version.
    json conversations = call_api(port, "conversations.list",
                                  {{"docId", doc_id},
                                   {"type", "paragraph_review"},
                                   {"parentId", paragraphs[1]["id"]},
                                   {"draftId", reviewed_version}});
    ASSERT_EQ(conversations.size(), 1u);
    json turns = call_api(port, "turns.list", {{"docId", doc_id}, {"convId", conversations[0]["id"]}});
    ASSERT_EQ(turns.size(), 2u);
    std::string streamed = turns[0]["answers"][0]["content"];
    EXPECT_NE(streamed.find("piece79"), std::string::npos) << streamed;
    EXPECT_NE(turns[1].dump().find("第二句呢？"), std::string::npos) << turns[1].dump();
    EXPECT_NE(turns[1]["answers"][0]["content"].get<std::string>().find("第一句可以更短。"), std::string::npos);

    json settings = call_api(port, "settings.get");
    EXPECT_EQ(settings["apiBaseUrl"], fake_.base_url());
    EXPECT_EQ(settings["model"], "fake-normal");
    EXPECT_EQ(settings["apiKey"], "sk-…1234");
  }

  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  ShellInstall install_;
  FakeAiProcess fake_;
  fs::path shots_ = LECTORIN_JOURNEY_SHOTS;
};

TEST_F(WriterJourney, WritesReviewsExportsAndFindsItAllAgainAfterARestart) {
  {
    ShellProcess shell(install_, environment("first"), ShellStreams::Pipes);
    std::optional<Window> window = x_.wait_for_window(shell.pid(), std::nullopt, kStartSeconds);
    ASSERT_TRUE(window) << shell.standard_error();
    std::map<std::string, json> values = follow(shell, *window);
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(values["start"]["title"], "润文斋");
    // The web view speaks the menu's language, whether or not a zh_CN locale is installed.
    EXPECT_EQ(values["start"]["language"], "zh-CN");
    EXPECT_EQ(values["settingsShown"], json({{"provider", "自定义（OpenAI 兼容）"},
                                             {"model", "fake-slow-80"},
                                             {"key", "sk-…1234"},
                                             {"base", fake_.base_url()}}));

    check_stored_work(port_of(values["start"]["origin"]));
    // The review asked about the saved second paragraph; the follow-up carried the history.
    json requests = fake_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["body"]["model"], "fake-slow-80");
    EXPECT_EQ(requests[0]["authorization"], "Bearer sk-journey-key-00001234");
    EXPECT_NE(requests[0]["body"]["messages"].dump().find("雾散了"), std::string::npos);
    const json& follow_up = requests[1]["body"]["messages"];
    EXPECT_EQ(requests[1]["body"]["model"], "fake-normal");
    EXPECT_NE(follow_up.back()["content"].get<std::string>().find("第二句呢？"), std::string::npos);
    EXPECT_NE(follow_up.dump().find("piece79"), std::string::npos) << "the first answer is in the history";

    std::string exported = read_text(install_.home() / "Downloads" / "晚潮.md");
    for (const char* expected : {"晚潮", "第一章 雾", "清晨出门，雾很大。", "走到江边，雾散了，船却已经开走。"}) {
      EXPECT_NE(exported.find(expected), std::string::npos) << expected << " not in:\n" << exported;
    }
    close_and_wait(shell, *window);
  }

  ShellProcess shell(install_, environment("second"), ShellStreams::Pipes);
  std::optional<Window> window = x_.wait_for_window(shell.pid(), std::nullopt, kStartSeconds);
  ASSERT_TRUE(window) << shell.standard_error();
  std::map<std::string, json> values = follow(shell, *window);
  ASSERT_FALSE(HasFailure());
  // The page's preferences, in its local storage, lasted too.
  EXPECT_EQ(values["restart"]["english"], true) << values["restart"];
  EXPECT_EQ(values["restart"]["dark"], true) << values["restart"];
  check_stored_work(port_of(values["restart"]["origin"]));
  close_and_wait(shell, *window);
}

}  // namespace
}  // namespace lectorin
