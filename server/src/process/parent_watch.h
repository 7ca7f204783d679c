#pragma once
// Ends the server with the program that started it, so a crashed desktop
// shell never leaves its server holding the port and the database.
#include <functional>

namespace lectorin {

// Calls `parent_gone` (once or more; it must be safe to repeat) when the
// parent process dies, through a parent-death signal of `signal`, and when
// standard input reaches its end while it is a pipe or a socket (how the
// shell holds us, and how a parent that died before the signal was armed is
// still noticed). Standard input that is a terminal or /dev/null is left
// alone: a server started by hand keeps running.
void watch_parent(int signal, const std::function<void()>& parent_gone);

// Whether standard input is a pipe or a socket, the kinds a parent holds.
bool standard_input_is_a_channel();

}  // namespace lectorin
