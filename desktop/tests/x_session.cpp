/*
 * Gives the window tests a display to run a program on and the means to watch and drive it from
 * outside. Xvfb and SessionBus each start a daemon through one shared helper, which blocks until
 * the daemon has announced its address, and stop it again in their destructors. XConnection then
 * works as an ordinary X client on that display: it finds a window by process id and title, reads
 * its properties and pixels, and sends it keys or a close request. Waiting is done by polling
 * every 50 ms, since the watched program gives no signal of its own.
 */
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
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lectorin {
namespace {

// Windows vanish while a test looks at them; such errors are expected, not fatal.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// Reads one number from a window property, or nothing when the property is absent, has another
// type or is empty. Xlib hands back format 32 data as an array of long, even where long has 64
// bits, hence the cast to unsigned long.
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

struct Started {
  pid_t pid = -1;
  std::string line;  // the first line the program announced, without its end
};

// Starts a daemon that writes where to reach it, one line, to the file
// descriptor it is told (`command(fd)`) once it accepts connections. Throws
// `failure` when it ends or closes that descriptor first.
Started start_announcing(const std::function<std::vector<std::string>(const std::string&)>& command,
                         const std::string& failure) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  // The strings are built before the fork and must outlive argv, which only points into them. The
  // child inherits the pipe's write end under the same number, so the number given on the command
  // line stays valid after exec.
  std::vector<std::string> words = command(std::to_string(pipe_fds[1]));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Started started;
  started.pid = ::fork();
  if (started.pid == 0) {
    ::close(pipe_fds[0]);
    int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) ::dup2(null, fd);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // Reading a byte at a time stops exactly at the newline. The parent has closed its own write end
  // by now, so a daemon that dies, or an exec that fails, shows up as end of file instead of
  // blocking here for good.
  char c;
  bool ended = false;
  while (!ended && ::read(pipe_fds[0], &c, 1) == 1) {
    ended = c == '\n';
    if (!ended) started.line += c;
  }
  ::close(pipe_fds[0]);
  if (!ended || started.line.empty()) {
    ::kill(started.pid, SIGKILL);
    ::waitpid(started.pid, nullptr, 0);
    throw std::runtime_error(failure);
  }
  return started;
}

}  // namespace

Xvfb::Xvfb() {
  // With -displayfd the server picks a free display number itself, so suites running side by side
  // do not collide; an announced 7 becomes ":7". With -noreset it keeps its state when its last
  // client disconnects.
  Started xvfb = start_announcing(
      [](const std::string& fd) {
        return std::vector<std::string>{"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                        "1600x1000x24", "-nolisten",  "tcp", "-noreset"};
      },
      "Xvfb did not start (is the xvfb package installed?)");
  pid_ = xvfb.pid;
  display_ = ":" + xvfb.line;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

XConnection::XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + display);
  // Xlib's default handler ends the process on any error. The handler is process-wide, not tied to
  // this connection.
  XSetErrorHandler(ignore_x_errors);
  // Asks for the map events that top_level_maps_seen() counts later. The connection has to exist
  // before the watched program starts, or its first windows go uncounted; the XSync makes sure the
  // server has taken the request.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

// The connection must be closed before its Xvfb ends, so declare it after the Xvfb.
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
    // A window without the property yields an empty optional, which is unequal to every pid, so it
    // is skipped too.
    if (cardinal_property(display_, children[i], "_NET_WM_PID") != static_cast<unsigned long>(pid)) continue;
    if (title && title_of(children[i]) != *title) continue;
    found = children[i];
  }
  if (children) XFree(children);
  return found;
}

std::optional<Window> XConnection::wait_for_window(pid_t pid, const std::optional<std::string>& title, double seconds) {
  // Only the sleeps are counted, so the real wait is somewhat longer than asked. 20 seconds mean
  // up to 400 looks; 0 seconds mean none.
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

// Returns the last title seen even when it is not the wanted one, so a failed comparison shows
// what the window was really called.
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
  // Zeroed first, so a window that has vanished reads as 0 by 0, which the pixel methods take as
  // nothing to see.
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
  // A single 32 × 32 icon has count 2 + 1024 = 1026: one pass records the size, moves to 1026 and
  // ends the loop.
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
  // XSync waits for the server only; the pause leaves the program time to react to the focus
  // change before keys arrive.
  sleep_ms(100);
}

void XConnection::press(const std::vector<std::string>& key_names) {
  std::vector<KeyCode> codes;
  for (const std::string& name : key_names) {
    codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(name.c_str())));
  }
  // Keys go down in the order given and up in reverse, so modifiers named first are held around
  // the last key. The events go to whichever window has the focus, so call focus() first.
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
  // Asks the program to close its window, as a window manager would, so its own shutdown runs. An
  // empty event mask delivers the message to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

bool XConnection::shows_content(Window window, int skip_rows) {
  auto [width, height] = size_of(window);
  if (width <= 0 || height <= skip_rows) return false;
  XImage* image = XGetImage(display_, window, 0, skip_rows, width, height - skip_rows, AllPlanes, ZPixmap);
  if (!image) return false;
  // Any sampled pixel that differs from the first one counts as content; a window of one flat
  // colour does not. The skipped rows keep something drawn at the top, such as a menu bar, from
  // counting.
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
  // Raw image rows, padding included: good for comparing two shots of the same window at the same
  // size, not for reading colours.
  std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

SessionBus::SessionBus() {
  // The services the bus starts (the accessibility bus among them) keep their
  // sockets in the runtime folder: one of its own, so that two tests running
  // at once never take each other's.
  Started bus = start_announcing(
      [this](const std::string& fd) {
        // env replaces itself with dbus-daemon, and --nofork keeps the daemon in that process, so
        // the pid kept here is the one the destructor has to stop.
        return std::vector<std::string>{"env",
                                        "XDG_RUNTIME_DIR=" + runtime_dir_.path().string(),
                                        "dbus-daemon",
                                        "--session",
                                        "--nofork",
                                        "--nopidfile",
                                        "--print-address=" + fd};
      },
      "dbus-daemon did not start");
  pid_ = bus.pid;
  address_ = bus.line;
}

SessionBus::~SessionBus() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

// Drains the event queue, so each call counts only the windows mapped since the one before. Menus
// and tooltips, which set override_redirect, are left out.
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
