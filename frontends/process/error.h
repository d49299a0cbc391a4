// SPDX-License-Identifier: MIT
// How either program ends when it cannot do what it was asked: the exit
// statuses, named once, and the one error that carries its status.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace process {

// The exit statuses of both programs; a signal's is status_after_signal's
// (process.h).
enum class Exit : int {
  success = 0,
  failure = 1,  // the work could not be done: a file not written, no display
  usage = 2,    // the request cannot be taken: the command line, a window that cannot be had
};

constexpr int code(Exit status) { return static_cast<int>(status); }

// What ends the program early: what() is its line on standard error, after
// the program's name, and status() the exit status it ends with.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what, Exit status = Exit::failure) : std::runtime_error(what), status_(status) {}
  Exit status() const { return status_; }

 private:
  Exit status_;
};

// Reports `error` on standard error as "PROGRAM: what" and returns the
// exit status the program ends with: an Error's own, failure for any other
// exception (std::bad_alloc, say).
inline int report(const char* program, const std::exception& error) {
  std::fprintf(stderr, "%s: %s\n", program, error.what());
  const auto* own = dynamic_cast<const Error*>(&error);
  return code(own ? own->status() : Exit::failure);
}

}  // namespace process
