/*
 * Feeds a test script into loaded pages and passes text between them and the test. install() reads
 * the script, then registers a hook on page loads and a watch on standard input. The load hook
 * sets up a view's message channel before it evaluates the script. on_message then replies at once
 * or queues the reply, and on_input cuts its input into lines that answer() hands to that queue,
 * first in, first out. A newly committed page empties the queue.
 */
#include "page_test_hook.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lectorin {
namespace {

constexpr const char* kChannel = "lectorinTest";
constexpr std::string_view kWaitPrefix = "wait ";

// One line on standard output per message, flushed at once: the test reads them as they come.
void print_line(std::string text) {
  for (char& c : text) {
    // The reader splits on line ends, so a message holding one would arrive as two: "a\nb" goes
    // out as "[journey] a b".
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::printf("[journey] %s\n", text.c_str());
  std::fflush(stdout);
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error) {
    print_line(std::string("fail the script did not run: ") + error->message);
    g_error_free(error);
  }
  if (value) g_object_unref(value);
}

}  // namespace

PageTestHook::~PageTestHook() {
  if (hook_id_) g_signal_remove_emission_hook(signal_id_, hook_id_);
  if (input_source_) g_source_remove(input_source_);
  forget_waiting();
}

// Gives back the references on_message took; the promises get no answer.
void PageTestHook::forget_waiting() {
  for (Waiting& waiting : waiting_) {
    webkit_script_message_reply_unref(waiting.reply);
    g_object_unref(waiting.context);
  }
  waiting_.clear();
}

void PageTestHook::install() {
  const char* path = std::getenv("LECTORIN_TEST_SCRIPT");
  if (!path || !*path) return;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  script_ = text.str();
  if (script_.empty()) {
    print_line(std::string("fail no script in ") + path);
    return;
  }
  // The class must exist before its signal can be looked up; it lives as long as the process.
  g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  signal_id_ = g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW);
  // An emission hook sees the signal from whichever view emits it, so views created later are
  // covered too.
  hook_id_ = g_signal_add_emission_hook(signal_id_, 0, on_load_changed, this, nullptr);
  input_source_ = g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, this);
}

gboolean PageTestHook::on_load_changed(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  auto* self = static_cast<PageTestHook*>(data);
  if (count < 2) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
  // Runs on each load event, so the channel is registered before the script that posts to it is
  // evaluated.
  self->prepare(view);
  // A new page: what the last one waited for will never be answered.
  if (g_value_get_enum(&values[1]) == WEBKIT_LOAD_COMMITTED) self->forget_waiting();
  if (g_value_get_enum(&values[1]) == WEBKIT_LOAD_FINISHED) {
    // Every load runs the script, told which load it is (a reload after a crash is the second).
    ++self->loads_;
    std::string source = "var journeyLoad = " + std::to_string(self->loads_) + ";\n" + self->script_;
    webkit_web_view_evaluate_javascript(view, source.c_str(), static_cast<gssize>(source.size()), nullptr, "journey.js",
                                        nullptr, on_evaluated, nullptr);
  }
  return TRUE;  // stay connected
}

void PageTestHook::prepare(WebKitWebView* view) {
  // Connecting a second time would print and answer each message twice. The stored pointers are
  // only compared.
  if (!prepared_.insert(view).second) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content, "script-message-with-reply-received::lectorinTest", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, nullptr);
}

gboolean PageTestHook::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
  auto* self = static_cast<PageTestHook*>(data);
  gchar* raw = jsc_value_to_string(value);
  std::string text = raw ? raw : "";
  g_free(raw);
  print_line(text);
  JSCContext* context = jsc_value_get_context(value);
  if (text.starts_with(kWaitPrefix)) {
    // The reply and the context are lent for this call only, so both are referenced until answer()
    // or forget_waiting() lets go of them.
    self->waiting_.push_back({webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))});
    return TRUE;
  }
  JSCValue* ok = jsc_value_new_string(context, "ok");
  webkit_script_message_reply_return_value(reply, ok);
  g_object_unref(ok);
  return TRUE;
}

gboolean PageTestHook::on_input(gint fd, GIOCondition, gpointer data) {
  auto* self = static_cast<PageTestHook*>(data);
  char buffer[4096];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got <= 0) {
    // Returning G_SOURCE_REMOVE destroys the source; with the id cleared, the destructor does not
    // remove it again.
    self->input_source_ = 0;
    return G_SOURCE_REMOVE;
  }
  self->input_.append(buffer, static_cast<std::size_t>(got));
  // One read may hold several lines or part of one: "ok\nca" answers "ok" and keeps "ca" for the
  // next read.
  for (std::size_t end; (end = self->input_.find('\n')) != std::string::npos;) {
    std::string line = self->input_.substr(0, end);
    self->input_.erase(0, end + 1);
    self->answer(line);
  }
  return G_SOURCE_CONTINUE;
}

// The oldest waiting message gets the line.
void PageTestHook::answer(const std::string& line) {
  if (waiting_.empty()) {
    print_line("fail an answer came with nothing waiting: " + line);
    return;
  }
  // Once popped, the entry's references belong to this method, which releases them after replying.
  Waiting waiting = waiting_.front();
  waiting_.pop_front();
  JSCValue* value = jsc_value_new_string(waiting.context, line.c_str());
  webkit_script_message_reply_return_value(waiting.reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(waiting.reply);
  g_object_unref(waiting.context);
}

}  // namespace lectorin
