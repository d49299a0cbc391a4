// SPDX-License-Identifier: MIT
// An X server of the test's own (Xvfb), named in DISPLAY while it lives.
// Other X servers run beside it. Each test process asks for display numbers
// of its own, far above the ones taken first-free: next to a server that
// another test is stopping, one just started on the same number has been
// seen to lose its clients. Xvfb reports the number once it accepts clients
// (-displayfd), or exits when it is taken; -noreset keeps it from resetting
// whenever its last client leaves.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/child_process.h"

class XServer {
 public:
  explicit XServer(const std::string& screen = "1024x768x24") {
    for (int attempt = 0; attempt < attempts && display_.empty(); ++attempt)
      start(screen, first_display + (getpid() * 7 + attempt * 131) % display_range);
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return !display_.empty(); }

 private:
  static constexpr int attempts = 10;
  static constexpr int first_display = 1000;
  static constexpr int display_range = 30000;
  static constexpr int report_ms = 30'000;
  static constexpr auto answer_deadline = std::chrono::seconds(30);

  static void quiet() {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }

  void start(const std::string& screen, int number_asked) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = child_process::start({"Xvfb", ":" + std::to_string(number_asked), "-displayfd", std::to_string(ends[1]),
                                 "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                                [&] {
                                  close(ends[0]);
                                  quiet();
                                });
    close(ends[1]);
    // The number comes once the server accepts clients.
    pollfd ready{ends[0], POLLIN, 0};
    char number[16] = {};
    bool reported = poll(&ready, 1, report_ms) == 1 && read(ends[0], number, sizeof number - 1) > 0;
    close(ends[0]);
    if (reported) {
      std::string digits(number);
      std::string display = ":" + digits.substr(0, digits.find('\n'));
      setenv("DISPLAY", display.c_str(), 1);
      // Under load a server that has reported itself ready has been seen
      // to turn the first clients away; only one that has answered is taken.
      if (answers()) {
        display_ = display;
        return;
      }
    }
    stop();
  }

  static bool answers() {
    for (auto until = std::chrono::steady_clock::now() + answer_deadline; std::chrono::steady_clock::now() < until;) {
      child_process::Ending ending =
          child_process::wait_for(child_process::start({"xdpyinfo"}, quiet), std::chrono::seconds(10));
      if (ending.exited && ending.status == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void stop() {
    if (pid_ > 0) {
      // SIGTERM, so that it removes its socket and lock file; SIGKILL for
      // one that hangs.
      kill(pid_, SIGTERM);
      child_process::wait_for(pid_, std::chrono::seconds(5));
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};
