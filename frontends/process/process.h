// What both programs set up for their process before anything else.
#pragma once

#include <csignal>

namespace process {

// A closed pipe on standard output or error is a failed write, not the end
// of the program.
inline void ignore_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace process
