// SPDX-License-Identifier: MIT
// What both programs set up for their process before anything else, and how
// a signal ends them.
#pragma once

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace process {

// A closed pipe on standard output or error is a failed write, not the end
// of the program.
inline void ignore_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }

// The signals that end either program early, after it has tidied up.
inline constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The exit status of a program that a signal ended, as a shell reports it.
constexpr int status_after_signal(int number) { return 128 + number; }

// Whether `fd` is a pipe whose reading end is closed: nothing written to it
// can be read any more.
inline bool reader_gone(int fd) {
  pollfd polled{fd, 0, 0};
  return poll(&polled, 1, 0) == 1 && (polled.revents & POLLERR) != 0;
}

// Ends the process by the default action of signal `number`, whatever this
// process made of it: its parent sees it killed by that signal.
[[noreturn]] inline void end_by_default_action(int number) {
  std::signal(number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(status_after_signal(number));
}

// The ending signal that has come, 0 while none has (catch_ending_signals).
inline volatile std::sig_atomic_t caught_signal = 0;

// Set while the program waits on something that a signal does not cut
// short (a reply from an X server that another client holds): a signal
// then ends it there, with nothing left to clean up.
inline volatile std::sig_atomic_t end_at_once = 0;

extern "C" inline void note_ending_signal(int number) {
  caught_signal = number;
  if (end_at_once) _exit(status_after_signal(number));
}

// Marks a stretch of waiting in which an ending signal ends the program at once.
class EndAtOnce {
 public:
  EndAtOnce() {
    end_at_once = 1;
    if (caught_signal) _exit(status_after_signal(caught_signal));
  }
  ~EndAtOnce() { end_at_once = 0; }
  EndAtOnce(const EndAtOnce&) = delete;
  EndAtOnce& operator=(const EndAtOnce&) = delete;
};

// The first ending signal is noted in caught_signal, for a clean end at the
// next frame; should the program be stuck before it gets there, a second
// one ends it outright.
inline void catch_ending_signals() {
  struct sigaction action {};
  action.sa_handler = note_ending_signal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int number : ending_signals) sigaction(number, &action, nullptr);
}

}  // namespace process
