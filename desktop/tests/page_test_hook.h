#pragma once
// The journey shell's page test hook. Only the test build's journey shell
// (journey_shell_main.cpp) has it; the shipped `lectorin` never does.
//
// With LECTORIN_TEST_SCRIPT naming a file, the script in it runs in the page
// each time a page has loaded (`journeyLoad` tells which load: 1, 2, …), and
// gets a message channel of its own,
// window.webkit.messageHandlers.lectorinTest, apart from the page bridge.
// Each message is printed on standard output as "[journey] <text>", and its
// promise is answered at once with "ok" - except a message beginning with
// "wait ", which is answered with the next line that arrives on standard
// input, so the test can act (take a screenshot, press keys, look for a file)
// while the page waits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <set>
#include <string>

namespace lectorin {

class PageTestHook {
 public:
  PageTestHook() = default;
  ~PageTestHook();
  PageTestHook(const PageTestHook&) = delete;
  PageTestHook& operator=(const PageTestHook&) = delete;

  // Watches every web view's loads; does nothing without LECTORIN_TEST_SCRIPT.
  void install();

 private:
  struct Waiting {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };

  static gboolean on_load_changed(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer self);
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_input(gint fd, GIOCondition condition, gpointer self);
  void prepare(WebKitWebView* view);
  void answer(const std::string& line);
  void forget_waiting();

  std::string script_;
  std::set<WebKitWebView*> prepared_;
  int loads_ = 0;
  std::deque<Waiting> waiting_;
  std::string input_;
  gulong hook_id_ = 0;
  guint signal_id_ = 0;
  guint input_source_ = 0;
};

}  // namespace lectorin
