// SPDX-License-Identifier: MIT
// advert-export interrupted by SIGINT, SIGTERM or SIGHUP while it writes a
// long animation or a series of stills to a terminal: no temporary file and
// no frame of the series stays, the progress bar is cleared from the
// terminal, and it ends with 128 + the signal's number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr const char* exporter = ADVERT_EXPORT_PATH;
// Bounds that only a hung program reaches.
constexpr auto start_deadline = std::chrono::seconds(60);
constexpr auto end_deadline = std::chrono::seconds(20);

// What stands on the terminal's last line once the output has been played:
// a carriage return goes back to column 0 and the text after it overwrites.
std::string last_line(const std::string& output) {
  std::string line;
  std::size_t column = 0;
  for (char c : output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1)) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (column == line.size())
      line += c;
    else
      line[column] = c;
    ++column;
  }
  return line;
}

// Appends what the terminal has to give within `wait`; false once it is closed.
bool read_terminal(int terminal, std::string& output, std::chrono::milliseconds wait) {
  pollfd ready{terminal, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return true;
  char bytes[4096];
  ssize_t count = read(terminal, bytes, sizeof bytes);
  if (count <= 0) return false;
  output.append(bytes, static_cast<std::size_t>(count));
  return true;
}

struct SignalCase {
  const char* name;
  int number;
  const char* output;
  const char* scale;
  // One file a frame: under way once a frame stands, where another output
  // is under way while its temporary file is written.
  bool series = false;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class Interrupted : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Interrupted, LeavesNoFileClearsTheBarAndEndsWith128PlusTheSignal) {
  const SignalCase& c = GetParam();
  ScratchFolder folder("advert-signals");
  const std::string output = folder.path + "/" + c.output;
  int terminal = -1, program_side = -1;
  ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
  pid_t program = child_process::start({exporter, "--loop", "--scale", c.scale, "-o", output}, [&] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(program_side, STDERR_FILENO);  // the progress bar's terminal
    close(terminal);
  });
  close(program_side);

  // Under way: the bar stands and the temporary file, or a frame, is there.
  std::string screen;
  bool under_way = false;
  for (auto until = std::chrono::steady_clock::now() + start_deadline;
       !under_way && std::chrono::steady_clock::now() < until;) {
    if (!read_terminal(terminal, screen, std::chrono::milliseconds(100))) break;
    std::vector<std::string> names = files::names_in(folder.path);
    const bool written =
        c.series ? std::any_of(names.begin(), names.end(),
                               [](const std::string& name) { return name.find(".tmp-") == std::string::npos; })
                 : names.size() == 1 && names[0].find(".tmp-") != std::string::npos;
    under_way = screen.find("frames ") != std::string::npos && written;
  }
  if (!under_way) kill(program, SIGKILL);
  ASSERT_TRUE(under_way) << "no progress bar and file under way; the terminal shows: " << screen;

  kill(program, c.number);
  child_process::Ending ending = child_process::wait_for(
      program, end_deadline, [&] { read_terminal(terminal, screen, std::chrono::milliseconds(20)); });
  if (!ending.ended) FAIL() << "still running " << end_deadline.count() << " s after the signal";
  while (read_terminal(terminal, screen, std::chrono::milliseconds(0))) {
  }
  close(terminal);

  ASSERT_TRUE(ending.exited) << "killed by signal " << ending.status;
  EXPECT_EQ(ending.status, 128 + c.number);
  EXPECT_EQ(files::names_in(folder.path), std::vector<std::string>{}) << "left behind in the output's folder";
  EXPECT_EQ(last_line(screen).find_first_not_of(' '), std::string::npos)
      << "the terminal's line still shows: " << last_line(screen);
}

INSTANTIATE_TEST_SUITE_P(Table, Interrupted,
                         ::testing::Values(SignalCase{"SigintGif", SIGINT, "big8.gif", "8"},
                                           SignalCase{"SigtermGif", SIGTERM, "big8.gif", "8"},
                                           SignalCase{"SighupGif", SIGHUP, "big8.gif", "8"},
                                           SignalCase{"SigtermWebp", SIGTERM, "big8.webp", "8"},
                                           SignalCase{"SigintVideo", SIGINT, "big8.mp4", "8"},
                                           SignalCase{"SigintSeries", SIGINT, "frame%04d.png", "2", true},
                                           SignalCase{"SigtermSeries", SIGTERM, "frame%04d.png", "2", true}),
                         [](const ::testing::TestParamInfo<SignalCase>& test) { return test.param.name; });

}  // namespace
