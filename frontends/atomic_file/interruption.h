// SPDX-License-Identifier: MIT
// An export that SIGINT, SIGTERM or SIGHUP ends leaves nothing behind: the
// temporary files being written are removed, what else was remembered to be
// undone is undone (the frames of an unfinished series), a progress bar on
// the screen is cleared, and the process ends with 128 + the signal's
// number. The first temporary file, undo or drawn bar installs the
// handlers; a signal that the process was started ignoring (nohup) stays
// ignored.
#pragma once

#include <signal.h>

#include <cstddef>

namespace atomic_file::interruption {

// `path` is removed should a signal end the process before forget_file with
// the same pointer.
void remember_file(const char* path);
void forget_file(const char* path);

// A clean-up of the caller's own, which an ending signal runs after
// removing the temporary files. run() is called in a signal handler: it
// may only read what stands and make system calls such as unlink, never
// allocate or lock.
class Undo {
 public:
  virtual void run() const noexcept = 0;

 protected:
  ~Undo() = default;
};

// `undo` is run should a signal end the process before forget_undo with the
// same pointer.
void remember_undo(const Undo* undo);
void forget_undo(const Undo* undo);

// While a Hold lives, an ending signal waits, and comes once it is gone: for
// a step that must be done whole, such as a file put in place and counted
// among those to undo.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  sigset_t before_;
};

// Nobody reads standard output any more: removes the temporary files and
// clears the progress bar as an ending signal does, then ends the process
// quietly, as SIGPIPE ends a program that writes to a closed pipe by default.
[[noreturn]] void end_for_closed_pipe();

// A progress bar of `length` characters stands on the current line of `fd`;
// a length of 0: none does.
void bar_drawn(int fd, std::size_t length);

}  // namespace atomic_file::interruption
