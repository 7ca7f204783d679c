// Prints what a screen reader can read of one process's windows: the
// accessible tree of the application with that process id, as AT-SPI (the
// desktop's accessibility bus) gives it, one node a line:
//   <two spaces per level><role>\t<name>
// Usage: accessible_tree <pid>. Exit status 0 when the application was found,
// 2 when it is not (yet) on the bus, 1 on bad usage or when AT-SPI is missing.
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Deep enough for a web page's document; the walk never loops on a bad tree.
constexpr int kMaxDepth = 60;

std::string take_text(gchar* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

// Tabs and line ends in a name would break the one-node-a-line form.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void print_tree(AtspiAccessible* node, int depth) {
  std::string role = take_text(atspi_accessible_get_role_name(node, nullptr));
  std::string name = take_text(atspi_accessible_get_name(node, nullptr));
  std::printf("%s%s\t%s\n", std::string(depth * 2, ' ').c_str(), role.c_str(), one_line(name).c_str());
  if (depth >= kMaxDepth) return;
  gint children = atspi_accessible_get_child_count(node, nullptr);
  for (gint i = 0; i < children; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
    if (!child) continue;
    print_tree(child, depth + 1);
    g_object_unref(child);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: accessible_tree <pid>\n", stderr);
    return 1;
  }
  guint pid = static_cast<guint>(std::strtoul(argv[1], nullptr, 10));
  if (atspi_init() != 0) {
    std::fputs("accessible_tree: cannot reach the accessibility bus\n", stderr);
    return 1;
  }
  // A page that stopped answering must not hang the test: every call gives up.
  atspi_set_timeout(5000, 10000);
  int status = 2;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  gint applications = atspi_accessible_get_child_count(desktop, nullptr);
  for (gint i = 0; i < applications && status != 0; ++i) {
    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (!application) continue;
    if (atspi_accessible_get_process_id(application, nullptr) == pid) {
      print_tree(application, 0);
      status = 0;
    }
    g_object_unref(application);
  }
  g_object_unref(desktop);
  std::fflush(stdout);
  atspi_exit();
  return status;
}
