// SPDX-License-Identifier: MIT
#include "frontends/export/progress.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects what a Progress writes, on a clock the test sets.
struct Terminal {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  double now = 100.0;

  ~Terminal() {
    std::fclose(stream);
    std::free(buffer);
  }
  exporter::Progress::Clock clock() {
    return [this] { return now; };
  }
  std::string text() {
    std::fflush(stream);
    return std::string(buffer, size);
  }
};

// Exports that draw no bar: one within its first second, one whose
// standard error is no terminal.
struct SilentCase {
  const char* name;
  bool is_terminal;
  double seconds;
  int frames_done;
};
void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class SilentProgress : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentProgress, WritesNothing) {
  const SilentCase& c = GetParam();
  Terminal terminal;
  exporter::Progress progress(100, terminal.stream, c.is_terminal, terminal.clock());
  terminal.now += c.seconds;
  progress.update(c.frames_done);
  progress.finish();
  EXPECT_EQ(terminal.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentProgress,
                         ::testing::Values(SilentCase{"WithinTheFirstSecond", true, 0.9, 90},
                                           SilentCase{"NotATerminal", false, 60, 50}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Progress, DrawsOneLineInPlaceOnceAnExportTakesLonger) {
  Terminal terminal;
  exporter::Progress progress(100, terminal.stream, true, terminal.clock());
  terminal.now += 1.5;
  progress.update(10);  // 1.5 s for 10: 13.5 s for the other 90
  EXPECT_EQ(terminal.text(), "\rframes 10/100 [###...........................] 0:14 left");
  terminal.now += 0.01;
  progress.update(11);  // too soon to draw again
  EXPECT_EQ(terminal.text().find('\n'), std::string::npos);
  EXPECT_EQ(terminal.text().rfind('\r'), 0u);
  terminal.now = 103.0;
  progress.update(100);
  progress.finish();
  const std::string text = terminal.text();
  EXPECT_NE(text.find("\rframes 100/100 [##############################] 0:00 left"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line only";
}

TEST(Progress, BlanksWhatALongerLineLeftBehind) {
  Terminal terminal;
  exporter::Progress progress(100, terminal.stream, true, terminal.clock());
  terminal.now += 222;
  progress.update(10);  // 1998 s left: "33:18 left"
  terminal.now += 1;
  progress.update(99);  // "0:03 left", one character shorter
  const std::string text = terminal.text();
  const std::size_t second = text.rfind('\r');
  EXPECT_EQ(text.size() - second, second);
  EXPECT_EQ(text.back(), ' ');
}

// The first half comes fast (frames that are only run, say), the rest at
// one frame a second: once the fast part is more than a few seconds back,
// the time left is that of the slow rate, and it falls from then on.
TEST(Progress, TimeLeftFollowsTheRateOfTheWorkThatRemains) {
  Terminal terminal;
  exporter::Progress progress(100, terminal.stream, true, terminal.clock());
  terminal.now += 1.5;
  progress.update(50);
  std::vector<long> left;
  for (int done = 51; done <= 70; ++done) {
    terminal.now += 1;
    progress.update(done);
    const std::string text = terminal.text();
    const std::size_t at = text.rfind("] ");
    const long minutes = std::stol(text.substr(at + 2));
    const long seconds = std::stol(text.substr(text.find(':', at) + 1));
    left.push_back(60 * minutes + seconds);
  }
  EXPECT_EQ(left.back(), 30) << "30 frames at one a second";
  for (std::size_t i = 6; i < left.size(); ++i) EXPECT_LT(left[i], left[i - 1]) << i;
}

struct LineCase {
  std::int64_t done, total;
  double seconds_left;
  const char* expected;
};

class ProgressLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLine, ShowsFramesDoneTotalAndTimeLeft) {
  const LineCase c = GetParam();
  EXPECT_EQ(exporter::Progress::line(c.done, c.total, c.seconds_left), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLine,
    ::testing::Values(LineCase{0, 2268, 0, "frames 0/2268 [..............................] 0:00 left"},
                      LineCase{1134, 2268, 75.2, "frames 1134/2268 [###############...............] 1:16 left"},
                      LineCase{2268, 2268, 0, "frames 2268/2268 [##############################] 0:00 left"},
                      LineCase{1, 3, 3600, "frames 1/3 [##########....................] 60:00 left"}));

// The same line in a terminal of `columns`: never as wide, the bar shorter
// as the room shrinks, then left out, then the word "frames", then the time.
struct ColumnsCase {
  int columns;
  const char* expected;
};

class ProgressLineInColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(ProgressLineInColumns, FitsWithoutTheLastColumn) {
  const ColumnsCase c = GetParam();
  const std::string line = exporter::Progress::line(1134, 2268, 75.2, c.columns);
  EXPECT_EQ(line, c.expected);
  EXPECT_LT(line.size(), static_cast<std::size_t>(std::max(c.columns, 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLineInColumns,
    ::testing::Values(ColumnsCase{80, "frames 1134/2268 [###############...............] 1:16 left"},
                      ColumnsCase{60, "frames 1134/2268 [###############...............] 1:16 left"},
                      ColumnsCase{59, "frames 1134/2268 [##############...............] 1:16 left"},
                      ColumnsCase{40, "frames 1134/2268 [#####.....] 1:16 left"},
                      ColumnsCase{39, "frames 1134/2268 1:16 left"}, ColumnsCase{30, "frames 1134/2268 1:16 left"},
                      ColumnsCase{27, "frames 1134/2268 1:16 left"}, ColumnsCase{26, "1134/2268 1:16 left"},
                      ColumnsCase{20, "1134/2268 1:16 left"}, ColumnsCase{19, "1134/2268"}, ColumnsCase{5, "1134"},
                      ColumnsCase{1, ""}, ColumnsCase{0, ""}),
    [](const auto& test) { return std::to_string(test.param.columns) + "Columns"; });

// What a pseudo-terminal's program side received, once it has all arrived.
std::string received(int terminal) {
  std::string text;
  char buffer[4096];
  pollfd ready{terminal, POLLIN, 0};
  while (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN)) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// On a pseudo-terminal 30 columns wide, then widened to 100 and narrowed
// to 30 again: each redraw is as wide as the terminal is then, and never
// reaches its last column, blanks included.
TEST(Progress, FitsTheTerminalAndFollowsItsResizes) {
  int terminal = -1, program_side = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 30;
  ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, &size), 0) << std::strerror(errno);
  std::FILE* out = fdopen(program_side, "w");
  ASSERT_NE(out, nullptr);
  double now = 100.0;
  {
    exporter::Progress progress(2268, out, true, [&] { return now; });
    now += 1.5;
    int done = 0;
    auto draw = [&](int times) {
      for (int i = 0; i < times; ++i) {
        now += 0.2;
        progress.update(done += 100);
      }
    };
    draw(3);
    size.ws_col = 100;
    ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    draw(3);
    size.ws_col = 30;
    ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    draw(3);
  }
  std::fclose(out);
  const std::string text = received(terminal);
  close(terminal);
  // Each redraw starts with a carriage return; the end of the bar's line is
  // CR LF, as the terminal turns the line feed.
  std::vector<std::string> lines;
  for (std::size_t at = text.find('\r'); at != std::string::npos;) {
    const std::size_t next = text.find('\r', at + 1);
    lines.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  ASSERT_EQ(lines.size(), 11u) << text;  // nine updates, the last once more by finish, and the line feed
  EXPECT_EQ(lines.back(), "\n");
  for (std::size_t i = 0; i < 10; ++i) {
    const bool wide = i >= 3 && i < 6;
    const std::size_t open = lines[i].find('['), close = lines[i].find(']');
    if (wide) {
      ASSERT_NE(open, std::string::npos) << i << ": " << lines[i];
      EXPECT_EQ(close - open - 1, 30u) << "the whole bar: " << lines[i];
    } else {
      EXPECT_EQ(open, std::string::npos) << "no room for a bar: " << lines[i];
    }
    EXPECT_LE(lines[i].size(), wide ? 99u : 29u) << i << ": " << lines[i];
  }
  EXPECT_EQ(lines[6].size(), 29u) << "blanked up to the narrowed edge: " << lines[6];
}

}  // namespace
