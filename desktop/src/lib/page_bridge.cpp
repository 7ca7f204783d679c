/*
 * Carries commands from the page to the shell and brings the answers back as settled promises. The
 * constructor injects a script holding a fresh token; each message then passes through handle,
 * which checks the token, then the permissions for the page now shown, and finally looks up the
 * command's handler. The PendingReply moves along with the command, so whoever holds it last must
 * answer, and its destructor rejects if nobody did. Most handlers answer before returning, while
 * open_dialog parks the reply in a DialogRequest until the user has chosen.
 */
#include "page_bridge.h"

#include "bridge_message.h"
#include "page_scripts.h"

namespace lectorin {
namespace {

// "http://127.0.0.1:4321" -> "http://127.0.0.1/*"
std::string host_pattern(const std::string& origin) {
  std::size_t port = origin.rfind(':');
  std::size_t scheme_end = origin.find("://");
  std::string host = port != std::string::npos && port > scheme_end ? origin.substr(0, port) : origin;
  return host + "/*";
}

}  // namespace

// Holds references to both the reply and its script context, so the answer can be given long after
// the signal handler has returned.
PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(ref_object(context)) {}

PendingReply::~PendingReply() {
  // A promise in the page would otherwise stay pending for good when a reply is dropped
  // unanswered, for instance with a chooser still open as the bridge goes away.
  if (!answered_) reject("the shell gave no reply");
  webkit_script_message_reply_unref(reply_);
}

void PendingReply::resolve(const nlohmann::json& value) {
  // The value crosses as JSON text, so a nullptr from a handler arrives in the page as null.
  GObjectPtr<JSCValue> reply_value(jsc_value_new_from_json(context_.get(), value.dump().c_str()));
  webkit_script_message_reply_return_value(reply_, reply_value.get());
  answered_ = true;
}

void PendingReply::reject(const std::string& message) {
  webkit_script_message_reply_return_error_message(reply_, message.c_str());
  answered_ = true;
}

// The commands the shell answers; the permission check has let them through.
const PageBridge::CommandHandler PageBridge::kCommandHandlers[] = {
    {kSetTitleCommand, &PageBridge::set_title},
    {kOpenDialogCommand, &PageBridge::open_dialog},
    {kOpenUrlCommand, &PageBridge::open_url},
    {kTakeNoticesCommand, &PageBridge::take_notices},
    {kCloseProceedCommand, &PageBridge::close_proceed},
    {kCloseWaitCommand, &PageBridge::close_wait},
    {kSetMenuLanguageCommand, &PageBridge::set_menu_language},
};

// A file or folder chooser waiting for the user, and the promise it will settle.
struct PageBridge::DialogRequest {
  // Not owned: the bridge's own dialog_requests_ list holds this request, so the bridge outlives
  // it.
  PageBridge* bridge;
  GObjectPtr<GtkFileChooserNative> dialog;
  std::unique_ptr<PendingReply> reply;
  bool multiple;
  // Declared last and so destroyed first, while the dialog and the reply still exist.
  SignalConnection response;
};

PageBridge::PageBridge(WebKitWebView* view, GtkWindow* window, PagePermissions permissions, WindowLookup find_window,
                       ShellCommands commands)
    : view_(view),
      window_(window),
      content_(ref_object(webkit_web_view_get_user_content_manager(view))),
      permissions_(std::move(permissions)),
      find_window_(std::move(find_window)),
      commands_(std::move(commands)),
      token_(new_bridge_token()) {
  // Connected before the channel is registered, so no message is missed.
  message_connection_ = SignalConnection(content_.get(), "script-message-with-reply-received::lectorinShell",
                                         G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), kBridgeChannel, nullptr);

  // The script gets the same token that handle later expects, so token_ must be set before this
  // point and stay the same for the life of the bridge.
  std::string source = page_bridge_script(permissions_.origin, token_);
  // WebKit's patterns carry no port: this admits the host, and the script itself
  // checks the whole origin before it defines anything.
  std::string pattern = host_pattern(permissions_.origin);
  const char* allow_list[] = {pattern.c_str(), nullptr};
  // Top frame only, so embedded frames get no bridge, and at document start, so the bridge is
  // there before the page's own scripts run.
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  // The content manager keeps its own reference to the script; this gives up ours.
  webkit_user_script_unref(script);
}

PageBridge::~PageBridge() {
  // Disconnected first because the handler is given a bare pointer to this bridge, while the
  // content manager may live on with the web view.
  message_connection_.reset();
  webkit_user_content_manager_unregister_script_message_handler(content_.get(), kBridgeChannel);
  // Takes out every script of this content manager, not only the bridge's own.
  webkit_user_content_manager_remove_all_scripts(content_.get());
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self) {
  static_cast<PageBridge*>(self)->handle(value, std::make_unique<PendingReply>(reply, jsc_value_get_context(value)));
  return TRUE;  // the reply is ours, answered now or later
}

void PageBridge::handle(JSCValue* value, std::unique_ptr<PendingReply> reply) {
  std::optional<BridgeMessage> message;
  if (jsc_value_is_string(value)) message = parse_bridge_message(GCharPtr(jsc_value_to_string(value)).get(), token_);
  if (!message) {
    // Only our injected bridge knows the token: this came from elsewhere, such as another frame.
    reply->reject("command not allowed");
    return;
  }
  // Checked against the address the view shows now, not the one it started with.
  const char* page = webkit_web_view_get_uri(view_);
  // A view without an address is checked as an empty one, rather than passing a null pointer on.
  std::string refused = refusal_reason(permissions_, permissions_.window_label, page ? page : "", message->command);
  if (!refused.empty()) {
    reply->reject(refused);
    return;
  }
  for (const CommandHandler& handler : kCommandHandlers) {
    // The reply is moved into the handler, so nothing may touch it afterwards; the return keeps
    // the rejection below from being reached.
    if (handler.command == message->command) return (this->*handler.handle)(message->args, std::move(reply));
  }
  // Reached when the permissions admit a command that has no row in kCommandHandlers; a new
  // command needs both.
  reply->reject(message->command + " not allowed");
}

void PageBridge::set_title(const nlohmann::json& args, std::unique_ptr<PendingReply> reply) {
  std::optional<SetTitleArgs> title = parse_set_title_args(args);
  if (!title) return reply->reject("invalid args for plugin:window|set_title: label and value must be texts");
  // The label in the message picks the window, which need not be the one this bridge belongs to.
  GtkWindow* window = find_window_(title->label);
  if (!window) return reply->reject("window not found: " + title->label);
  gtk_window_set_title(window, title->value.c_str());
  reply->resolve(nullptr);
}

// Returns with the promise still pending; on_dialog_response settles it. Several requests can wait
// at once, each with its own dialog and reply.
void PageBridge::open_dialog(const nlohmann::json& args, std::unique_ptr<PendingReply> reply) {
  std::optional<OpenDialogArgs> options = parse_open_dialog_args(args);
  if (!options) return reply->reject("invalid args for plugin:dialog|open: options");
  GtkFileChooserAction action =
      options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  auto request = std::make_unique<DialogRequest>();
  request->bridge = this;
  request->dialog.reset(gtk_file_chooser_native_new(options->title ? options->title->c_str() : nullptr, window_, action,
                                                    nullptr, nullptr));
  request->reply = std::move(reply);
  request->multiple = options->multiple;
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(request->dialog.get()), options->multiple);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog.get()), TRUE);
  // The handler gets the bare address of the request, which stays valid when the unique_ptr is
  // moved into the list below, as the object itself doesn't move.
  request->response =
      SignalConnection(request->dialog.get(), "response", G_CALLBACK(on_dialog_response), request.get());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->dialog.get()));
  dialog_requests_.push_back(std::move(request));
}

void PageBridge::on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<DialogRequest*>(data);
  // Cancelling or closing the chooser is no error: the promise resolves with null.
  nlohmann::json chosen = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    nlohmann::json paths = nlohmann::json::array();
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item; item = item->next) {
      // A chosen file without a local path gives null here and is left out; if none remains, the
      // page gets null as after a cancel.
      if (GCharPtr path{g_file_get_path(G_FILE(item->data))}) paths.push_back(path.get());
    }
    g_slist_free_full(files, g_object_unref);
    // The shape follows the request, not the number chosen: one file gives ["/a/b.txt"] when
    // several were allowed and plain "/a/b.txt" otherwise.
    if (!paths.empty()) chosen = request->multiple ? paths : paths[0];
  }
  request->reply->resolve(chosen);

  // Done with this request; the dialog stays alive until its signal emission ends.
  auto& requests = request->bridge->dialog_requests_;
  // Frees the request together with its reply, so this must stay the last use of either.
  requests.remove_if([request](const std::unique_ptr<DialogRequest>& owned) { return owned.get() == request; });
}

void PageBridge::open_url(const nlohmann::json& args, std::unique_ptr<PendingReply> reply) {
  std::optional<std::string> url = parse_open_url_args(args);
  if (!url) return reply->reject("invalid args for plugin:opener|open_url: url must be a text");
  // Checked before the desktop sees the address; decide_new_window applies the same test to links,
  // so both ways out admit the same addresses.
  if (!is_openable_address(*url)) return reply->reject("Not allowed to open url " + *url);
  std::string error = open_with_desktop(window_, *url);
  if (!error.empty()) return reply->reject(error);
  reply->resolve(nullptr);
}

void PageBridge::take_notices(const nlohmann::json&, std::unique_ptr<PendingReply> reply) {
  // Without a callback the page gets an empty list, so it can loop over the result either way.
  reply->resolve(commands_.take_notices ? commands_.take_notices() : nlohmann::json::array());
}

void PageBridge::close_proceed(const nlohmann::json&, std::unique_ptr<PendingReply> reply) {
  reply->resolve(nullptr);  // answered first: the page may be gone a moment later
  if (commands_.close_proceed) commands_.close_proceed();
}

void PageBridge::close_wait(const nlohmann::json&, std::unique_ptr<PendingReply> reply) {
  // Told to the application before the answer, unlike in close_proceed: once the promise settles,
  // the callback has already run.
  if (commands_.close_wait) commands_.close_wait();
  reply->resolve(nullptr);
}

void PageBridge::set_menu_language(const nlohmann::json& args, std::unique_ptr<PendingReply> reply) {
  std::optional<MenuLanguage> language = parse_menu_language_args(args);
  if (!language) {
    return reply->reject("invalid args for lectorin:menu|set_language: language must be \"zh\" or \"en\"");
  }
  if (commands_.set_menu_language) commands_.set_menu_language(*language);
  reply->resolve(nullptr);
}

// Returns an empty text on success and the toolkit's message otherwise. The address isn't checked
// here, so callers must do that first, as open_url does.
std::string open_with_desktop(GtkWindow* parent, const std::string& address) {
  GErrorOut error;
  if (!gtk_show_uri_on_window(parent, address.c_str(), GDK_CURRENT_TIME, error.out())) return error.message();
  return {};
}

}  // namespace lectorin
