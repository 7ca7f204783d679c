#include "input_method_x11.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "gobject_ptr.h"
#include "input_method.h"

namespace lectorin {
namespace {

// The module GTK picks for new text fields, as it would pick it for ours.
// A context picks its module on first use, so the probe is used once.
std::string chosen_module() {
  GObjectPtr<GtkIMContext> probe(gtk_im_multicontext_new());
  gchar* preedit = nullptr;
  PangoAttrList* attributes = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(probe.get(), &preedit, &attributes, &cursor);
  g_free(preedit);
  pango_attr_list_unref(attributes);
  const char* id = gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(probe.get()));
  return id ? id : "";
}

// An XIM server owns the selection "@server=<name>" while it runs.
bool xim_server_answers() {
  std::optional<std::string> name = xim_server_name(g_getenv("XMODIFIERS"));
  GdkDisplay* display = gdk_display_get_default();
  if (!name || !display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  Atom selection = XInternAtom(x, ("@server=" + *name).c_str(), True);
  return selection != None && XGetSelectionOwner(x, selection) != None;
}

}  // namespace

void keep_input_method_drawing() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;  // XIM is an X11 matter
  std::string chosen = chosen_module();
  if (!needs_simple_input(chosen, xim_server_answers())) return;
  // The environment comes first in GTK's choice, and the choice is made
  // afresh when the first text field gets its window.
  g_setenv("GTK_IM_MODULE", kSimpleInputModule, TRUE);
  std::fprintf(stderr, "[lectorin] no input method answers for %s; text fields use GTK's simple input\n",
               chosen.c_str());
}

}  // namespace lectorin
