#include "frontends/export/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
                         [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
