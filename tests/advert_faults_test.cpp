// advert with its standard output closed, or a pipe that nobody reads: it
// keeps running and ends normally on a key, and SIGPIPE never kills it. It
// runs in an X server of its own (Xvfb); xdotool finds its window and types.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* advert = ADVERT_PATH;
// Bounds that only a hung program reaches, so that the test ends.
constexpr auto window_deadline = std::chrono::seconds(30);
constexpr auto exit_deadline = std::chrono::seconds(30);

bool installed(const char* tool) {
  std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

enum class Stream { inherited, closed_pipe, closed };

void attach(int fd, Stream stream) {
  if (stream == Stream::closed_pipe) {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    close(ends[0]);  // no reader anywhere: every write fails with EPIPE
    dup2(ends[1], fd);
    close(ends[1]);
  } else if (stream == Stream::closed) {
    close(fd);
  }
}

void add_option(const char* variable, const std::string& option) {
  std::string value = getenv(variable) ? getenv(variable) : "";
  if (!value.empty()) value += ':';
  value += option;
  setenv(variable, value.c_str(), 1);
}

// Under AddressSanitizer the libraries behind the window keep some memory to
// the end; full stacks let the suppressions of the test preset name them.
void leave_the_window_libraries_alone() { add_option("ASAN_OPTIONS", "fast_unwind_on_malloc=0"); }

// Starts `argv` with its standard streams as given and SIGPIPE at its default.
pid_t start(const std::vector<std::string>& argv, Stream out = Stream::inherited, Stream err = Stream::inherited) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    leave_the_window_libraries_alone();
    attach(STDOUT_FILENO, out);
    attach(STDERR_FILENO, err);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

struct Ending {
  bool ended = false;
  bool exited = false;
  int status = -1;  // exit status, or the signal
};

// Waits for `pid` until the deadline, then kills it.
Ending wait_for(pid_t pid, std::chrono::seconds deadline) {
  auto until = std::chrono::steady_clock::now() + deadline;
  Ending ending;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return ending;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ending.ended = true;
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return ending;
}

// Runs a tool to its end and returns what it printed, empty on failure.
std::string output_of(const std::vector<std::string>& argv) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(ends[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  Ending ending = wait_for(pid, window_deadline);
  return ending.exited && ending.status == 0 ? text : std::string();
}

// An X server of the test's own, its display in DISPLAY while it lives.
class XServer {
 public:
  // Each test process takes display numbers of its own: with the first free
  // number, a server that another test is stopping could remove the socket
  // of one just started on the same number.
  XServer() {
    for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) {
      int number = first_display + (getpid() * 7 + attempt * 131) % display_range;
      start(":" + std::to_string(number));
    }
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool running() const { return !display_.empty(); }

 private:
  static constexpr int first_display = 1000;
  static constexpr int display_range = 30000;

  void start(const std::string& display) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      std::string fd = std::to_string(ends[1]);
      execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    // Xvfb writes its display number once it accepts clients; a taken
    // number makes it exit instead.
    pollfd ready{ends[0], POLLIN, 0};
    char number[16] = {};
    bool reported = poll(&ready, 1, 30'000) == 1 && read(ends[0], number, sizeof number - 1) > 0;
    close(ends[0]);
    if (reported) setenv("DISPLAY", display.c_str(), 1);
    // Under load a server that has reported itself ready has been seen to
    // turn clients away; only one that has answered a client is taken.
    if (reported && answers()) {
      display_ = display;
      return;
    }
    stop();
  }

  static bool answers() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!output_of({"xdotool", "getdisplaygeometry"}).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

struct StreamCase {
  const char* name;
  Stream out, err;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class AdvertStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AdvertStreams, KeepsRunningAndEndsNormallyOnAKey) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!installed(tool)) GTEST_SKIP() << tool << " is not installed (Debian packages xvfb, xdotool)";
  XServer x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  const StreamCase& c = GetParam();

  pid_t program = start({advert}, c.out, c.err);
  // The message is written as the picture comes up, so the window standing
  // means that the failed write is behind the program.
  // Under load a client can fail to connect right after the server said it
  // was ready; ask again until the window stands or the program has ended.
  std::string window;
  for (auto until = std::chrono::steady_clock::now() + window_deadline;
       window.empty() && std::chrono::steady_clock::now() < until;) {
    window = output_of({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^advert$"});
    window = window.substr(0, window.find('\n'));
    if (window.empty()) {
      siginfo_t ended{};
      if (waitid(P_PID, program, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (window.empty()) {
    Ending early = wait_for(program, std::chrono::seconds(0));
    FAIL() << "no window; " << (early.ended ? (early.exited ? "exited " : "killed by signal ") : "still running ")
           << early.status;
  }
  output_of({"xdotool", "windowfocus", "--sync", window});
  output_of({"xdotool", "key", "--clearmodifiers", "space"});
  Ending ending = wait_for(program, exit_deadline);

  ASSERT_TRUE(ending.ended) << "a key did not end it";
  ASSERT_TRUE(ending.exited) << "killed by signal " << ending.status;
  EXPECT_EQ(ending.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvertStreams,
                         ::testing::Values(StreamCase{"StandardOutputClosed", Stream::closed, Stream::inherited},
                                           StreamCase{"StandardOutputAClosedPipe", Stream::closed_pipe,
                                                      Stream::inherited},
                                           StreamCase{"BothOnClosedPipes", Stream::closed_pipe, Stream::closed_pipe},
                                           StreamCase{"BothClosed", Stream::closed, Stream::closed}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(AdvertUsage, ErrorIntoAClosedPipeExitsTwo) {
  pid_t program = start({advert, "--bogus"}, Stream::inherited, Stream::closed_pipe);
  Ending ending = wait_for(program, exit_deadline);
  ASSERT_TRUE(ending.ended);
  ASSERT_TRUE(ending.exited) << "killed by signal " << ending.status;
  EXPECT_EQ(ending.status, 2);
}

}  // namespace
