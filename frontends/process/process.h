// What both programs set up for their process before anything else, and how
// a signal ends them.
#pragma once

#include <csignal>

namespace process {

// A closed pipe on standard output or error is a failed write, not the end
// of the program.
inline void ignore_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }

// The signals that end either program early, after it has tidied up.
inline constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The exit status of a program that a signal ended, as a shell reports it.
constexpr int status_after_signal(int number) { return 128 + number; }

}  // namespace process
