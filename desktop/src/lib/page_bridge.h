#pragma once
// The shell's side of window.lectorinShell: receives the page's commands
// over a WebKit script message channel, checks them, and answers each one.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "gobject_ptr.h"
#include "menu_language.h"
#include "permissions.h"

namespace lectorin {

// The page's promise for one command; rejected on destruction when nobody answered.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void resolve(const nlohmann::json& value);
  void reject(const std::string& message);

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
};

using WindowLookup = std::function<GtkWindow*(std::string_view label)>;

// The shell's own commands, answered by the application.
struct ShellCommands {
  std::function<nlohmann::json()> take_notices;
  std::function<void()> close_proceed;
  std::function<void()> close_wait;
  std::function<void(MenuLanguage language)> set_menu_language;
};

class PageBridge {
 public:
  // Injects the bridge into the top frame of `permissions.origin`'s pages
  // in `view`, whose window has the label `permissions.window_label`.
  PageBridge(WebKitWebView* view, GtkWindow* window, PagePermissions permissions, WindowLookup find_window,
             ShellCommands commands);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

 private:
  struct DialogRequest;

  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(JSCValue* value, std::unique_ptr<PendingReply> reply);

  void set_title(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  void open_dialog(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  void open_url(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  void take_notices(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  void close_proceed(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  void close_wait(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  void set_menu_language(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);

  struct CommandHandler {
    std::string_view command;
    void (PageBridge::*handle)(const nlohmann::json& args, std::unique_ptr<PendingReply> reply);
  };
  static const CommandHandler kCommandHandlers[];
  static void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer request);

  WebKitWebView* view_;  // owned by the MainWindow, which owns this bridge
  GtkWindow* window_;
  GObjectPtr<WebKitUserContentManager> content_;
  PagePermissions permissions_;
  WindowLookup find_window_;
  ShellCommands commands_;
  std::string token_;
  SignalConnection message_connection_;
  std::list<std::unique_ptr<DialogRequest>> dialog_requests_;  // dialogs waiting for the user
};

// Hands `address` to the desktop's default handler; gives the error text on failure.
std::string open_with_desktop(GtkWindow* parent, const std::string& address);

}  // namespace lectorin
