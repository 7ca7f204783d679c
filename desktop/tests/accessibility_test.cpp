// The shell as a screen reader meets it, on an accessibility bus of the
// test's own: the menu bar in the writer's language, and the page's own
// headings and buttons reachable from the shell's application.
#include "accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "shell_process.h"
#include "x_session.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

// Deadlines, generous: two cores, maybe shared with other suites. Nothing is timed against them.
constexpr double kStartSeconds = 60;
constexpr double kEventSeconds = 20;

const std::vector<std::string> kChineseMenus = {"润文斋", "编辑", "视图"};
const std::vector<std::string> kEnglishMenus = {"Lectorin", "Edit", "View"};

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A shell with the accessibility bridge on, as on a desktop where a screen
// reader may run: the session bus starts the accessibility bus on demand.
class AccessibleShell : public ::testing::Test {
 protected:
  void SetUp() override { become_subreaper(); }

  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> environment = install_.environment(xvfb_.display());
    environment.erase("NO_AT_BRIDGE");
    environment["DBUS_SESSION_BUS_ADDRESS"] = bus_.address();
    return environment;
  }
  AccessibleTree wait_for_tree(pid_t pid, const std::function<bool(const AccessibleTree&)>& wanted) const {
    return wait_for_accessible_tree(pid, bus_.address(), wanted, kStartSeconds);
  }

  SessionBus bus_;
  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  ShellInstall install_;
};

// The page says which language the writer chose; the menu bar follows, and a
// language the page does not have is refused and changes nothing.
TEST_F(AccessibleShell, TheMenuBarFollowsThePagesLanguage) {
  install_.link_server(LECTORIN_TEST_PAGE_SERVER);
  std::map<std::string, std::string> environment = this->environment();
  environment["LANG"] = "zh_CN.UTF-8";  // the menu starts in Chinese
  environment["LECTORIN_TEST_PAGE"] = "menu";
  ShellProcess shell(install_, environment);
  ReportFile report(install_.report());
  ASSERT_TRUE(report.wait_for("menu start", kStartSeconds)) << shell.standard_error();

  AccessibleTree tree =
      wait_for_tree(shell.pid(), [](const AccessibleTree& tree) { return menu_bar_titles(tree) == kChineseMenus; });
  ASSERT_EQ(menu_bar_titles(tree), kChineseMenus) << describe(tree);
  EXPECT_TRUE(contains(menu_item_names(tree), "设置…")) << describe(tree);
  EXPECT_TRUE(contains(menu_item_names(tree), "回到首页")) << describe(tree);

  std::ofstream(install_.report().string() + ".english");
  EXPECT_EQ(report.wait_for("menu en ", kEventSeconds), "menu en resolved null");
  EXPECT_EQ(report.wait_for("menu fr ", kEventSeconds),
            "menu fr rejected invalid args for lectorin:menu|set_language: language must be \"zh\" or \"en\"");
  EXPECT_EQ(report.wait_for("menu none ", kEventSeconds),
            "menu none rejected invalid args for lectorin:menu|set_language: language must be \"zh\" or \"en\"");
  // The refused ones came after English: the menu is still English.
  tree = wait_for_tree(shell.pid(), [](const AccessibleTree& tree) { return menu_bar_titles(tree) == kEnglishMenus; });
  ASSERT_EQ(menu_bar_titles(tree), kEnglishMenus) << describe(tree);
  std::vector<std::string> items = menu_item_names(tree);
  EXPECT_TRUE(contains(items, "Settings…")) << describe(tree);
  EXPECT_TRUE(contains(items, "Back to Home")) << describe(tree);
  EXPECT_FALSE(contains(items, "设置…")) << describe(tree);

  // The items in the new language still carry their keys.
  std::optional<Window> window = x_.wait_for_window(shell.pid(), std::nullopt, kEventSeconds);
  ASSERT_TRUE(window);
  x_.focus(*window);
  x_.press({"Control_L", "comma"});
  EXPECT_TRUE(report.wait_for("event lectorin:open-settings", kEventSeconds));

  std::ofstream(install_.report().string() + ".chinese");
  EXPECT_EQ(report.wait_for("menu zh ", kEventSeconds), "menu zh resolved null");
  tree = wait_for_tree(shell.pid(), [](const AccessibleTree& tree) { return menu_bar_titles(tree) == kChineseMenus; });
  EXPECT_EQ(menu_bar_titles(tree), kChineseMenus) << describe(tree);
}

// The real front end in the real shell: what the home page shows is what a
// screen reader finds under the shell's application, with the right roles.
TEST_F(AccessibleShell, ThePagesTreeReachesTheAccessibilityBus) {
  ASSERT_TRUE(fs::exists(fs::path(LECTORIN_WEB_BUILD) / "index.html"))
      << "no front-end build in " << LECTORIN_WEB_BUILD << " (npm run build in packages/client)";
  install_.link_server(LECTORIN_SERVER_BINARY);
  fs::create_directories(install_.web_root().parent_path());
  fs::create_directory_symlink(LECTORIN_WEB_BUILD, install_.web_root());
  std::map<std::string, std::string> environment = this->environment();
  environment["LANG"] = "zh_CN.UTF-8";  // the web view, and so the page, speak Chinese
  ShellProcess shell(install_, environment);

  auto home_page_read = [](const AccessibleTree& tree) {
    return has_node(tree, "heading", "创建作品") && has_node(tree, "push button", "创建");
  };
  AccessibleTree tree = wait_for_tree(shell.pid(), home_page_read);
  EXPECT_TRUE(has_node(tree, "frame", "润文斋")) << describe(tree);
  EXPECT_TRUE(has_node(tree, "heading", "创建作品")) << describe(tree);
  EXPECT_TRUE(has_node(tree, "heading", "全部作品")) << describe(tree);
  EXPECT_TRUE(has_node(tree, "push button", "创建")) << describe(tree);
  // The page told the shell its language: the menu is Chinese too.
  EXPECT_EQ(menu_bar_titles(tree), kChineseMenus) << describe(tree);
}

}  // namespace
}  // namespace lectorin
