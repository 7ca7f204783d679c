/*
 * Follows each download of one web context from its start to its end and tells the page how it
 * went. A started download gets a record that is the user data of its signal handlers; the
 * destination is then set either at once or after a save dialog is answered. Failure is noted in
 * the record first, and the finishing handler reads that note before it reports success and drops
 * the record. One flag shared by all records keeps a second dialog from opening over the first.
 */
#include "download_saver.h"

#include <algorithm>
#include <cstdio>

#include "downloads.h"
#include "page_notices.h"
#include "shell_texts.h"

namespace lectorin {

// One download and what the shell connected to it.
struct DownloadSaver::Tracked {
  // Not owned; the saver holds this record in its list.
  DownloadSaver* saver;
  // Members are destroyed in reverse order, so the signal connections below are cut before the
  // references to the dialog and the download are dropped.
  GObjectPtr<WebKitDownload> download;
  std::vector<SignalConnection> connections;
  GObjectPtr<GtkFileChooserNative> dialog;
  SignalConnection dialog_response;
  std::string name;
  // WebKit emits "finished" after "failed" as well, so the finishing handler needs this to tell
  // the two endings apart.
  bool failed = false;
};

namespace {

// The download API of this WebKit takes and gives file addresses.
std::string file_uri(const std::filesystem::path& path) {
  return GCharPtr(g_filename_to_uri(path.c_str(), nullptr, nullptr)).get();
}

// Gives an empty string for null, and the address unchanged when it cannot be turned into a local
// path.
std::string path_of(const char* uri) {
  if (!uri) return {};
  GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
  return path ? path.get() : uri;
}

}  // namespace

DownloadSaver::DownloadSaver(WebKitWebContext* context, GtkWindow* window, MenuLanguage language, Notify notify)
    : window_(window),
      language_(language),
      notify_(std::move(notify)),
      started_(context, "download-started", G_CALLBACK(on_started), this) {}

DownloadSaver::~DownloadSaver() {
  // Disconnected before the list is cleared, so no new record can be added during teardown.
  started_.reset();
  downloads_.clear();  // disconnects everything; WebKit finishes or cancels on its own
}

void DownloadSaver::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  auto tracked = std::make_unique<Tracked>();
  tracked->saver = saver;
  tracked->download = ref_object(download);
  // The record lives on the heap, so this pointer stays valid when the unique_ptr moves into the
  // list, and the handlers can keep it.
  Tracked* raw = tracked.get();
  raw->connections.emplace_back(download, "decide-destination", G_CALLBACK(on_decide_destination), raw);
  raw->connections.emplace_back(download, "failed", G_CALLBACK(on_failed), raw);
  raw->connections.emplace_back(download, "finished", G_CALLBACK(on_finished), raw);
  saver->downloads_.push_back(std::move(tracked));
}

bool DownloadSaver::can_show_dialog() const {
  if (dialog_open_ || !gtk_widget_get_mapped(GTK_WIDGET(window_))) return false;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  return surface && !(gdk_window_get_state(surface) & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN));
}

gboolean DownloadSaver::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  DownloadSaver* saver = tracked->saver;
  // Kept in the record because a later failure notice names the file by it.
  tracked->name = safe_file_name(suggested ? suggested : "");
  if (saver->can_show_dialog()) {
    saver->ask_where(*tracked, tracked->name);
    return TRUE;  // decided later, when the writer answers
  }
  std::filesystem::path path = unique_path(downloads_folder(), tracked->name);
  // The free name was only checked, not reserved: if a file takes it in the meantime, the download
  // must fail and not replace that file.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, file_uri(path).c_str());
  return TRUE;
}

void DownloadSaver::ask_where(Tracked& tracked, const std::string& name) {
  const ShellTexts& texts = shell_texts(language_);
  // GTK does not own a native dialog as it does a toplevel window, so the record holds the
  // reference that keeps it alive until the answer.
  tracked.dialog.reset(
      gtk_file_chooser_native_new(texts.save_title, window_, GTK_FILE_CHOOSER_ACTION_SAVE, texts.save, texts.cancel));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(tracked.dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, downloads_folder().c_str());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(tracked.dialog.get()), TRUE);
  tracked.dialog_response =
      SignalConnection(tracked.dialog.get(), "response", G_CALLBACK(on_dialog_response), &tracked);
  dialog_open_ = true;
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(tracked.dialog.get()));
}

void DownloadSaver::on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  // Cleared before the answer is looked at, so cancelling also lets the next download ask.
  tracked->saver->dialog_open_ = false;
  GCharPtr chosen(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr);
  if (!chosen) {
    // The cancellation comes back as a "failed" signal with the cancelled-by-user code, which the
    // failure handler keeps quiet about.
    webkit_download_cancel(tracked->download.get());
    return;
  }
  // The dialog asked before replacing a file; the writer said yes.
  webkit_download_set_allow_overwrite(tracked->download.get(), TRUE);
  webkit_download_set_destination(tracked->download.get(), file_uri(chosen.get()).c_str());
}

void DownloadSaver::on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  // Set before the cancellation check, so a cancelled download is not reported as saved either.
  tracked->failed = true;
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  std::fprintf(stderr, "[lectorin] saving %s failed: %s\n", tracked->name.c_str(), error->message);
  tracked->saver->notify_(download_failed_notice(tracked->name, error->message));
}

void DownloadSaver::on_finished(WebKitDownload* download, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  DownloadSaver* saver = tracked->saver;
  if (!tracked->failed) saver->notify_(download_saved_notice(path_of(webkit_download_get_destination(download))));
  saver->forget(*tracked);
}

// Takes the record out of the list at once but deletes it from an idle callback. A record that is
// no longer listed is left alone, so it cannot be scheduled for deletion twice.
void DownloadSaver::forget(Tracked& tracked) {
  // Freed later: this runs inside one of the download's own signals.
  Tracked* gone = &tracked;
  auto found = std::find_if(downloads_.begin(), downloads_.end(),
                            [gone](const std::unique_ptr<Tracked>& owned) { return owned.get() == gone; });
  if (found == downloads_.end()) return;
  // Released before the erase, which would otherwise delete the record right here.
  Tracked* released = found->release();
  downloads_.erase(found);
  // Cut now, so no further download signal reaches the record while it waits for the idle
  // callback.
  released->connections.clear();
  g_idle_add(
      [](gpointer data) {
        delete static_cast<Tracked*>(data);
        return G_SOURCE_REMOVE;
      },
      released);
}

}  // namespace lectorin
