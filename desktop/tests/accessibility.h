#pragma once
// What a screen reader reads of the shell: its accessible tree on a private
// accessibility bus, read by the accessible_tree program (libatspi, the
// library screen readers use).
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lectorin {

struct AccessibleNode {
  int depth;
  std::string role;  // AT-SPI's role name: "menu bar", "heading", "push button"…
  std::string name;
};
using AccessibleTree = std::vector<AccessibleNode>;

// The tree of process `pid` as read on the session bus `bus_address` (which
// starts the accessibility bus on demand); empty while the process is not on it.
AccessibleTree read_accessible_tree(pid_t pid, const std::string& bus_address);

// Reads the tree again until `wanted` holds, up to `seconds`; gives the last tree read.
AccessibleTree wait_for_accessible_tree(pid_t pid, const std::string& bus_address,
                                        const std::function<bool(const AccessibleTree&)>& wanted, double seconds);

// The titles of the menu bar's submenus, in order.
std::vector<std::string> menu_bar_titles(const AccessibleTree& tree);
// The names of every item of the menu bar's submenus, in order.
std::vector<std::string> menu_item_names(const AccessibleTree& tree);
// Whether a node has this role and name.
bool has_node(const AccessibleTree& tree, const std::string& role, const std::string& name);
// The tree as the program printed it, for a failure message.
std::string describe(const AccessibleTree& tree);

}  // namespace lectorin
