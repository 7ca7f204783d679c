#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lectorin {
namespace {

// Windows vanish while a test looks at them; such errors are expected, not fatal.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

std::optional<unsigned long> cardinal_property(Display* display, Window window, const char* name) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  Atom property = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) != Success ||
      !data) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  if (count == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
  XFree(data);
  return value;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

Xvfb::Xvfb() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(pipe_fds[0]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::string fd = std::to_string(pipe_fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  char c;
  while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipe_fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

XConnection::XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + display);
  XSetErrorHandler(ignore_x_errors);
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

XConnection::~XConnection() { XCloseDisplay(display_); }

std::optional<Window> XConnection::find_window(pid_t pid, const std::optional<std::string>& title) {
  Window root_return, parent_return;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent_return, &children, &count)) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable ||
        attributes.override_redirect) {
      continue;
    }
    if (cardinal_property(display_, children[i], "_NET_WM_PID") != static_cast<unsigned long>(pid)) continue;
    if (title && title_of(children[i]) != *title) continue;
    found = children[i];
  }
  if (children) XFree(children);
  return found;
}

std::optional<Window> XConnection::wait_for_window(pid_t pid, const std::optional<std::string>& title, double seconds) {
  for (int waited = 0; waited < seconds * 1000; waited += 50) {
    if (std::optional<Window> window = find_window(pid, title)) return window;
    sleep_ms(50);
  }
  return std::nullopt;
}

std::string XConnection::title_of(Window window) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) !=
          Success ||
      !data) {
    return {};
  }
  std::string title(reinterpret_cast<char*>(data), count);
  XFree(data);
  return title;
}

std::string XConnection::wait_for_title(Window window, const std::string& title, double seconds) {
  std::string seen;
  for (int waited = 0; waited < seconds * 1000; waited += 50) {
    seen = title_of(window);
    if (seen == title) break;
    sleep_ms(50);
  }
  return seen;
}

std::pair<int, int> XConnection::size_of(Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  return {attributes.width, attributes.height};
}

std::vector<std::pair<int, int>> XConnection::icon_sizes_of(Window window) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
  std::vector<std::pair<int, int>> sizes;
  if (XGetWindowProperty(display_, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) != Success ||
      !data) {
    return sizes;
  }
  // Width, height, then width × height pixels, for each icon in turn.
  auto* values = reinterpret_cast<unsigned long*>(data);
  for (unsigned long at = 0; at + 2 <= count;) {
    unsigned long width = values[at], height = values[at + 1];
    sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    at += 2 + width * height;
  }
  XFree(data);
  return sizes;
}

std::pair<int, int> XConnection::minimum_size_of(Window window) {
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMinSize)) return {0, 0};
  return {hints.min_width, hints.min_height};
}

void XConnection::focus(Window window) {
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  sleep_ms(100);
}

void XConnection::press(const std::vector<std::string>& key_names) {
  std::vector<KeyCode> codes;
  for (const std::string& name : key_names) {
    codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(name.c_str())));
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, 0);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display_, *code, False, 0);
  XSync(display_, False);
}

void XConnection::close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

bool XConnection::shows_content(Window window, int skip_rows) {
  auto [width, height] = size_of(window);
  if (width <= 0 || height <= skip_rows) return false;
  XImage* image = XGetImage(display_, window, 0, skip_rows, width, height - skip_rows, AllPlanes, ZPixmap);
  if (!image) return false;
  unsigned long first = XGetPixel(image, 0, 0);
  bool varied = false;
  for (int y = 0; y < image->height && !varied; y += 2) {
    for (int x = 0; x < image->width && !varied; x += 2) varied = XGetPixel(image, x, y) != first;
  }
  XDestroyImage(image);
  return varied;
}

std::string XConnection::pixels_of(Window window) {
  auto [width, height] = size_of(window);
  if (width <= 0 || height <= 0) return {};
  XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return {};
  std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

SessionBus::SessionBus() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(pipe_fds[0]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    std::string fd = std::to_string(pipe_fds[1]);
    ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", ("--print-address=" + fd).c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // The daemon writes its address once it accepts connections.
  char buffer[512];
  ssize_t got = 0;
  while (address_.find('\n') == std::string::npos && (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    address_.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  if (address_.find('\n') == std::string::npos) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("dbus-daemon did not start");
  }
  address_.erase(address_.find('\n'));
}

SessionBus::~SessionBus() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

int XConnection::top_level_maps_seen() {
  int maps = 0;
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect) ++maps;
  }
  return maps;
}

}  // namespace lectorin
