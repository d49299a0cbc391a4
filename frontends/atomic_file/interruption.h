// An export that SIGINT, SIGTERM or SIGHUP ends leaves nothing behind: the
// temporary files being written are removed, a progress bar on the screen
// is cleared, and the process ends with 128 + the signal's number. The first
// temporary file or drawn bar installs the handlers; a signal that the
// process was started ignoring (nohup) stays ignored.
#pragma once

#include <cstddef>

namespace atomic_file::interruption {

// `path` is removed should a signal end the process before forget_file with
// the same pointer.
void remember_file(const char* path);
void forget_file(const char* path);

// Nobody reads standard output any more: removes the temporary files and
// clears the progress bar as an ending signal does, then ends the process
// quietly, as SIGPIPE ends a program that writes to a closed pipe by default.
[[noreturn]] void end_for_closed_pipe();

// A progress bar of `length` characters stands on the current line of `fd`;
// a length of 0: none does.
void bar_drawn(int fd, std::size_t length);

}  // namespace atomic_file::interruption
