// SPDX-License-Identifier: MIT
// advert with its standard output closed, or a pipe that nobody reads: it
// keeps running and ends normally on a key, and SIGPIPE never kills it. It
// runs in an X server of its own (Xvfb); xdotool finds its window and types.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x_server.h"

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
  if (stream == Stream::closed_pipe)
    child_process::onto_closed_pipe(fd);
  else if (stream == Stream::closed)
    close(fd);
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
  return child_process::start(argv, [&] {
    signal(SIGPIPE, SIG_DFL);
    leave_the_window_libraries_alone();
    attach(STDOUT_FILENO, out);
    attach(STDERR_FILENO, err);
  });
}

using child_process::Ending;
using child_process::output_of;
using child_process::wait_for;

struct StreamCase {
  const char* name;
  Stream out, err;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class AdvertStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AdvertStreams, KeepsRunningAndEndsNormallyOnAKey) {
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool"})
    if (!installed(tool)) GTEST_SKIP() << tool << " is not installed (Debian packages xvfb, x11-utils, xdotool)";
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
      if (child_process::has_ended(program)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (window.empty()) {
    Ending early = wait_for(program, std::chrono::milliseconds(0));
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
                         [](const ::testing::TestParamInfo<StreamCase>& test) { return test.param.name; });

TEST(AdvertUsage, ErrorIntoAClosedPipeExitsTwo) {
  pid_t program = start({advert, "--bogus"}, Stream::inherited, Stream::closed_pipe);
  Ending ending = wait_for(program, exit_deadline);
  ASSERT_TRUE(ending.ended);
  ASSERT_TRUE(ending.exited) << "killed by signal " << ending.status;
  EXPECT_EQ(ending.status, 2);
}

}  // namespace
