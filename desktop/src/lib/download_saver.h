#pragma once
// Saves what the page hands over as a download (an export). The writer picks
// the place in a save dialog that opens in their Downloads folder and asks
// before replacing a file; where no dialog can be shown (the window is
// hidden or minimised, or one is already open) the file goes to the
// Downloads folder under a name that replaces nothing. Either way the page is
// told where it went.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <nlohmann/json.hpp>

#include "gobject_ptr.h"
#include "menu_language.h"

namespace lectorin {

class DownloadSaver {
 public:
  using Notify = std::function<void(nlohmann::json notice)>;

  DownloadSaver(WebKitWebContext* context, GtkWindow* window, MenuLanguage language, Notify notify);
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

 private:
  struct Tracked;

  static void on_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer tracked);
  static void on_failed(WebKitDownload* download, GError* error, gpointer tracked);
  static void on_finished(WebKitDownload* download, gpointer tracked);
  static void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer tracked);

  bool can_show_dialog() const;
  void ask_where(Tracked& tracked, const std::string& name);
  void forget(Tracked& tracked);

  GtkWindow* window_;
  MenuLanguage language_;
  Notify notify_;
  SignalConnection started_;
  std::list<std::unique_ptr<Tracked>> downloads_;  // until each ends
  bool dialog_open_ = false;
};

}  // namespace lectorin
