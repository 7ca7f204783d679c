#include "main_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "menu_language.h"
#include "navigation.h"
#include "web_proxy.h"

namespace lectorin {
namespace {

// The page keeps unsaved drafts in its local storage: on disk they outlive a
// crash or a killed server. Kept in the shell's state folder, never beside the
// writer's documents.
GObjectPtr<WebKitWebsiteDataManager> new_data_manager(const std::optional<std::filesystem::path>& dir) {
  if (!dir) return GObjectPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
  std::string data = (*dir / "web").string();
  std::string cache = (*dir / "web-cache").string();
  return GObjectPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
}

// The proxy variables' proxies, with our own loopback page always reached
// directly (see web_proxy.h).
void keep_loopback_direct(WebKitWebsiteDataManager* data) {
  std::optional<WebProxyPlan> plan = web_proxy_plan(process_environment());
  if (!plan) return;
  std::vector<const char*> direct;
  for (const std::string& host : plan->direct_hosts) direct.push_back(host.c_str());
  direct.push_back(nullptr);
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(
      plan->default_proxy.empty() ? nullptr : plan->default_proxy.c_str(), direct.data());
  for (const auto& [scheme, proxy] : plan->by_scheme) {
    webkit_network_proxy_settings_add_proxy_for_scheme(settings, scheme.c_str(), proxy.c_str());
  }
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

// The page takes its language from the web view's, which WebKit reads from
// the C library's locale alone: "en-US" where the writer's locale is not
// installed, and blind to LANGUAGE. Given the tag the menu follows, menu and
// page speak the same language.
void set_page_language(WebKitWebContext* context) {
  std::optional<std::string> tag = preferred_language_tag(process_environment());
  if (!tag) return;
  const char* languages[] = {tag->c_str(), nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
}

GObjectPtr<WebKitWebView> new_web_view(const std::optional<std::filesystem::path>& web_data_dir) {
  GObjectPtr<WebKitWebsiteDataManager> data = new_data_manager(web_data_dir);
  keep_loopback_direct(data.get());
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
  set_page_language(context.get());
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), developer_extras_enabled());
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), developer_extras_enabled());
  // Pages never read local files; the front end comes from our server.
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // Pages of text gain nothing from GPU compositing; drawing on the CPU starts
  // sooner, takes about 100 MiB less in the web process, and leaves GPU driver
  // trouble (blank or crashing views) out of the writer's way.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gpointer view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                               content.get(), "settings", settings.get(), nullptr);
  return GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
}

// WebKit makes the window full screen when the page asks (focus mode) and
// restores it after; the menu bar goes away with the rest of the frame
// meanwhile. Its shortcuts belong to the application and keep working.
gboolean hide_menu_bar(WebKitWebView*, gpointer window) {
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  return FALSE;  // WebKit goes on to make the window full screen
}

gboolean show_menu_bar(WebKitWebView*, gpointer window) {
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
  return FALSE;
}

}  // namespace

bool developer_extras_enabled() {
  const char* value = std::getenv("LECTORIN_DEVTOOLS");
  return value && std::strcmp(value, "1") == 0;
}

MainWindow::MainWindow(GtkApplication* application, const MainWindowOptions& options, WindowLookup find_window,
                       MainWindowHooks hooks)
    : view_(new_web_view(options.web_data_dir)),
      address_(options.address),
      origin_(origin_of(options.address).value_or("")),
      hooks_(std::move(hooks)) {
  GtkWidget* window = gtk_application_window_new(application);
  window_.reset(GTK_WINDOW(g_object_ref(window)));
  gtk_window_set_title(window_.get(), options.title.c_str());
  gtk_window_set_default_size(window_.get(), options.width, options.height);
  GdkGeometry minimum{};
  minimum.min_width = options.min_width;
  minimum.min_height = options.min_height;
  gtk_window_set_geometry_hints(window_.get(), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_.get()));

  bridge_ = std::make_unique<PageBridge>(view_.get(), window_.get(), PagePermissions{options.label, origin_},
                                         std::move(find_window), hooks_.commands);
  downloads_ = std::make_unique<DownloadSaver>(webkit_web_view_get_context(view_.get()), window_.get(),
                                               options.language, hooks_.notify_page);

  WebKitWebView* view = view_.get();
  connections_.emplace_back(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  connections_.emplace_back(view, "create", G_CALLBACK(on_create), this);
  connections_.emplace_back(view, "permission-request", G_CALLBACK(on_permission_request), this);
  connections_.emplace_back(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  connections_.emplace_back(view, "enter-fullscreen", G_CALLBACK(hide_menu_bar), window);
  connections_.emplace_back(view, "leave-fullscreen", G_CALLBACK(show_menu_bar), window);
  connections_.emplace_back(window, "delete-event", G_CALLBACK(on_delete), this);
  connections_.emplace_back(window, "destroy", G_CALLBACK(on_destroy), this);

  // The same address as the page to come, so that page replaces this one in
  // the same web process instead of being a second history entry.
  webkit_web_view_load_html(view, "", address_.c_str());
}

void MainWindow::open_page() {
  webkit_web_view_load_uri(view_.get(), address_.c_str());
  gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
  gtk_widget_show_all(GTK_WIDGET(window_.get()));
}

MainWindow::~MainWindow() {
  connections_.clear();
  downloads_.reset();
  bridge_.reset();
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit shows or downloads what it may load
  auto* window = static_cast<MainWindow*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!address) address = "";
  bool gesture = webkit_navigation_action_is_user_gesture(action);
  NavigationVerdict verdict = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                                  ? decide_new_window(address, gesture)
                                  : decide_navigation(address, window->origin_, gesture);
  switch (verdict) {
    case NavigationVerdict::Load:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::OpenExternally: {
      webkit_policy_decision_ignore(decision);
      std::string error = open_with_desktop(window->window_.get(), address);
      if (!error.empty()) std::fprintf(stderr, "[lectorin] cannot open %s: %s\n", address, error.c_str());
      break;
    }
    case NavigationVerdict::Refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // the shell never opens a second window
}

gboolean MainWindow::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Location, notifications, camera and the like: the front end needs none of them.
  webkit_permission_request_deny(request);
  return TRUE;
}

void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  std::fprintf(stderr, "[lectorin] the page's web process ended (reason %d)\n", static_cast<int>(reason));
  auto* window = static_cast<MainWindow*>(self);
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && window->hooks_.web_process_ended) {
    window->hooks_.web_process_ended(reason);
  }
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  bool close_now = !window->hooks_.close_requested || window->hooks_.close_requested();
  return close_now ? FALSE : TRUE;  // TRUE keeps the window while the page is asked
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (window->destroyed_) window->destroyed_();
}

}  // namespace lectorin
