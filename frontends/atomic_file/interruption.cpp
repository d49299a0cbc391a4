// SPDX-License-Identifier: MIT
#include "frontends/atomic_file/interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <type_traits>

#include "frontends/process/process.h"

namespace atomic_file::interruption {

namespace {

// Read by the handler, so nothing but lock-free atomics. An export writes
// one or two files at a time.
constexpr int file_slots = 8;
std::atomic<const char*> files[file_slots];
// An export undoes one series at a time.
constexpr int undo_slots = 4;
std::atomic<const Undo*> undos[undo_slots];
std::atomic<int> bar_fd{-1};
std::atomic<std::size_t> bar_length{0};
// The thread that draws the bar and writes the files; an encoder's threads
// hand a signal on to it.
pthread_t main_thread;

sigset_t ending_signals() {
  sigset_t ending{};
  sigemptyset(&ending);
  for (int number : process::ending_signals) sigaddset(&ending, number);
  return ending;
}

void write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

// What an export leaves that is taken back when it ends early; safe in a
// signal handler.
void tidy_up() {
  for (std::atomic<const char*>& file : files)
    if (const char* path = file.load()) unlink(path);
  for (std::atomic<const Undo*>& undo : undos)
    if (const Undo* step = undo.load()) step->run();
  int fd = bar_fd.load();
  std::size_t length = bar_length.load();
  if (fd >= 0 && length > 0) {
    char spaces[64];
    std::memset(spaces, ' ', sizeof spaces);
    write_all(fd, "\r", 1);
    for (; length > 0; length -= length < sizeof spaces ? length : sizeof spaces)
      write_all(fd, spaces, length < sizeof spaces ? length : sizeof spaces);
    write_all(fd, "\r", 1);
  }
}

extern "C" void end_on_signal(int number) {
  if (!pthread_equal(pthread_self(), main_thread)) {
    pthread_kill(main_thread, number);
    return;
  }
  tidy_up();
  _exit(process::status_after_signal(number));
}

void install_once() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  main_thread = pthread_self();
  struct sigaction action {};
  action.sa_handler = end_on_signal;
  // One cleanup, whichever of them comes first.
  action.sa_mask = ending_signals();
  for (int number : process::ending_signals) {
    struct sigaction old {};
    if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

// Puts `to` in the first of `slots` that holds `from`.
template <typename T, std::size_t count>
void replace(std::atomic<T> (&slots)[count], std::type_identity_t<T> from, std::type_identity_t<T> to) {
  for (std::atomic<T>& slot : slots) {
    T expected = from;
    if (slot.compare_exchange_strong(expected, to)) return;
  }
}

}  // namespace

void remember_file(const char* path) {
  install_once();
  replace(files, nullptr, path);
}

void forget_file(const char* path) { replace(files, path, nullptr); }

void remember_undo(const Undo* undo) {
  install_once();
  replace(undos, nullptr, undo);
}

void forget_undo(const Undo* undo) { replace(undos, undo, nullptr); }

Hold::Hold() {
  const sigset_t ending = ending_signals();
  pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

Hold::~Hold() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void end_for_closed_pipe() {
  // An ending signal now would tidy up a second time.
  const sigset_t ending = ending_signals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  tidy_up();
  process::end_by_default_action(SIGPIPE);
}

void bar_drawn(int fd, std::size_t length) {
  if (length > 0) install_once();
  bar_length.store(0);
  bar_fd.store(fd);
  bar_length.store(length);
}

}  // namespace atomic_file::interruption
