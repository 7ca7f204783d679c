#pragma once
// A private X server (Xvfb) for one test, and the few things a test does
// with the shell's window through Xlib: find it, read its title, type keys
// into it, close it, and look at its pixels.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_dir.h"

namespace lectorin {

class Xvfb {
 public:
  Xvfb();  // starts Xvfb on a free display; throws when it cannot
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A D-Bus session bus of its own for one test: how a desktop session lets a
// second start of an application find the first.
class SessionBus {
 public:
  SessionBus();  // starts dbus-daemon; throws when it cannot
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
  TempDir runtime_dir_;
};

class XConnection {
 public:
  explicit XConnection(const std::string& display);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // A mapped top-level window of process `pid` (with `title`, when given).
  std::optional<Window> find_window(pid_t pid, const std::optional<std::string>& title = std::nullopt);
  // Waits up to `seconds` for such a window.
  std::optional<Window> wait_for_window(pid_t pid, const std::optional<std::string>& title, double seconds);
  std::string title_of(Window window);
  // Waits up to `seconds` until the window's title is `title`; gives the last title seen.
  std::string wait_for_title(Window window, const std::string& title, double seconds);
  std::pair<int, int> size_of(Window window);
  // The sizes of the icons the window offers (_NET_WM_ICON), e.g. {32, 32}.
  std::vector<std::pair<int, int>> icon_sizes_of(Window window);
  // The minimum size the window asks of a window manager.
  std::pair<int, int> minimum_size_of(Window window);

  void focus(Window window);
  // Presses the keys in order and releases them in reverse (a chord such as Ctrl+Shift+H).
  void press(const std::vector<std::string>& key_names);
  // Asks the window to close, as a window manager's close button does.
  void close(Window window);
  // Whether the window's area below its first `skip_rows` rows shows more than one colour.
  bool shows_content(Window window, int skip_rows);
  // The window's pixels as they are now, to tell whether it was drawn again.
  std::string pixels_of(Window window);

  // Counts the top-level windows mapped since the connection was made.
  int top_level_maps_seen();

 private:
  Display* display_;
};

}  // namespace lectorin
