/*
 * Reads the accessible tree of a running process through a separate program and answers questions
 * about its menus and nodes. The program's text becomes a flat list, parents before their
 * children, in which only the depth tells the nesting. The queries work on such a list without
 * reading again, so a caller waits for the tree it wants first and then asks.
 */
#include "accessibility.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace lectorin {
namespace {

// Gives an empty string both when the command cannot be started and when it prints nothing; its
// exit status is not looked at.
std::string run_and_read(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  ::pclose(pipe);
  return output;
}

// Each line holds two spaces per level, the role, a tab and the name: "    menu item\tOpen"
// becomes depth 2, role "menu item", name "Open". Lines without a tab are skipped.
AccessibleTree parse_tree(const std::string& text) {
  AccessibleTree tree;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::size_t indent = line.find_first_not_of(' ');
    std::size_t tab = line.find('\t');
    if (indent == std::string::npos || tab == std::string::npos) continue;
    tree.push_back({static_cast<int>(indent / 2), line.substr(indent, tab - indent), line.substr(tab + 1)});
  }
  return tree;
}

// The submenus of the first menu bar: its children, with the children they have.
template <typename Visit>
void for_each_submenu(const AccessibleTree& tree, Visit visit) {
  for (std::size_t bar = 0; bar < tree.size(); ++bar) {
    if (tree[bar].role != "menu bar") continue;
    // The bar's subtree is the run of deeper nodes right after it. For a bar at depth 2, nodes at
    // depth 3 are visited, deeper ones passed over, and the first at depth 2 or less ends the run.
    for (std::size_t i = bar + 1; i < tree.size() && tree[i].depth > tree[bar].depth; ++i) {
      if (tree[i].depth == tree[bar].depth + 1) visit(i);
    }
    return;
  }
}

}  // namespace

AccessibleTree read_accessible_tree(pid_t pid, const std::string& bus_address) {
  // Without DISPLAY the program asks the session bus where the accessibility
  // bus is, as the shell does when no desktop advertised one on the screen.
  std::string command = "env -u DISPLAY DBUS_SESSION_BUS_ADDRESS='" + bus_address + "' '" + LECTORIN_ACCESSIBLE_TREE +
                        "' " + std::to_string(pid) + " 2>/dev/null";
  return parse_tree(run_and_read(command));
}

// Reads at least once, even when `seconds` is 0. On a timeout the last tree read is returned all
// the same, so the caller must still check it for what it wanted.
AccessibleTree wait_for_accessible_tree(pid_t pid, const std::string& bus_address,
                                        const std::function<bool(const AccessibleTree&)>& wanted, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  AccessibleTree tree = read_accessible_tree(pid, bus_address);
  while (!wanted(tree) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tree = read_accessible_tree(pid, bus_address);
  }
  return tree;
}

std::vector<std::string> menu_bar_titles(const AccessibleTree& tree) {
  std::vector<std::string> titles;
  for_each_submenu(tree, [&](std::size_t i) { titles.push_back(tree[i].name); });
  return titles;
}

std::vector<std::string> menu_item_names(const AccessibleTree& tree) {
  std::vector<std::string> names;
  for_each_submenu(tree, [&](std::size_t menu) {
    // Items at every depth below the submenu count, so those of nested menus are included, in tree
    // order.
    for (std::size_t i = menu + 1; i < tree.size() && tree[i].depth > tree[menu].depth; ++i) {
      if (tree[i].role == "menu item") names.push_back(tree[i].name);
    }
  });
  return names;
}

bool has_node(const AccessibleTree& tree, const std::string& role, const std::string& name) {
  for (const AccessibleNode& node : tree) {
    if (node.role == role && node.name == name) return true;
  }
  return false;
}

std::string describe(const AccessibleTree& tree) {
  if (tree.empty()) return "(the process is not on the accessibility bus)\n";
  std::string text;
  for (const AccessibleNode& node : tree)
    text += std::string(node.depth * 2, ' ') + node.role + "\t" + node.name + "\n";
  return text;
}

}  // namespace lectorin
