// The shell of the writer's journey test: `lectorin` itself plus the page
// test hook (page_test_hook.h). Built only with the tests, never installed.
#include <gtk/gtk.h>

#include "app.h"
#include "page_test_hook.h"

int main() {
  lectorin::PageTestHook hook;
  // The web view's class, which the hook watches, needs the toolkit; run() initialises it again harmlessly.
  g_set_prgname("lectorin");
  if (gtk_init_check(nullptr, nullptr)) hook.install();
  return lectorin::run();
}
