// SPDX-License-Identifier: MIT
// Starts a program in a process of its own, waits for it with a deadline,
// and collects what it writes: for the tests that run the built programs with
// standard streams a shell cannot give them (closed, a pipe nobody reads, a
// terminal) or that signal them.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace child_process {

struct Ending {
  bool ended = false;   // false: still running at the deadline, and killed
  bool exited = false;  // rather than killed by a signal
  int status = -1;      // exit status, or the signal
};

// Starts `argv` (the program looked up in PATH unless it has a slash) after
// `prepare` has run in the new process: streams to set up, signals to reset.
// Exit status 127 when it cannot be started. The process id, or -1.
inline pid_t start(const std::vector<std::string>& argv, const std::function<void()>& prepare = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    if (prepare) prepare();
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits for `pid` until `deadline` has passed, then kills it. `meanwhile`
// runs between looks (say, reading what it writes); without one the wait
// sleeps 20 ms.
inline Ending wait_for(pid_t pid, std::chrono::milliseconds deadline, const std::function<void()>& meanwhile = {}) {
  auto until = std::chrono::steady_clock::now() + deadline;
  Ending ending;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return ending;
    }
    if (meanwhile)
      meanwhile();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ending.ended = true;
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return ending;
}

// Whether `pid` has ended, leaving it to be waited for.
inline bool has_ended(pid_t pid) {
  siginfo_t ended{};
  return waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0;
}

// Runs `argv` to its end within `deadline` and returns its standard output;
// empty when it could not run or did not exit with status 0.
inline std::string output_of(const std::vector<std::string>& argv,
                             std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  pid_t pid = start(argv, [&] {
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
  });
  close(ends[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  Ending ending = wait_for(pid, deadline);
  return ending.exited && ending.status == 0 ? text : std::string();
}

// Makes `fd` a pipe that nobody reads: every write fails with EPIPE (or
// SIGPIPE). For `prepare`; exits 126 when it cannot.
inline void onto_closed_pipe(int fd) {
  int ends[2];
  if (pipe(ends) != 0) _exit(126);
  close(ends[0]);
  dup2(ends[1], fd);
  close(ends[1]);
}

}  // namespace child_process
