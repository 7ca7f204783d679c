#pragma once
// The shell's entry: builds the application, starts the local server and
// the main window, runs the event loop, and ends the process.

namespace lectorin {

// Runs the application to its end and gives the exit status: 0 after a
// normal run, 1 after a failed start-up, 101 when the application cannot be
// built.
int run();

}  // namespace lectorin
