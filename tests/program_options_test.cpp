// SPDX-License-Identifier: MIT
// What both programs say about themselves (--version, --help), how far they
// read a command line, and what advert does with any other argument. advert runs without a display here:
// none of these may open a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/command_run.h"
#include "tests/support/option_readings.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using command_run::Outcome;

// Runs `program` with `args` and no display (standard output into
// `out_target` when given).
Outcome run(const std::string& program, const std::vector<std::string>& args, const std::string& out_target = "") {
  ScratchFolder dir("advert-options");
  // The program goes first, then its arguments, each as a word of its own, so an empty argument
  // stays an argument.
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // A program that does not exit by itself is ended after 30 seconds; timeout then gives status
  // 124, which none of these tests accepts.
  Outcome outcome = command_run::run(
      words, dir.path, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout 30", out_target);
  return outcome;
}

struct Program {
  // The name the program prints in its version line; the test names are derived from it too.
  const char* name;
  const char* path;
};
// GoogleTest finds this by the argument's type, so it must stay in the namespace of Program.
// Without it, failures would show the struct's raw bytes.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class Version : public ::testing::TestWithParam<Program> {};

// Whether the source tree is the top of a git checkout that git can read (git
// may be missing, as on a machine that got the tree some other way).
bool git_checkout() {
  if (!fs::exists(fs::path(ADVERT_SOURCE_DIR) / ".git")) return false;
  ScratchFolder dir("advert-git");
  return command_run::run({"git", "-C", ADVERT_SOURCE_DIR, "rev-parse", "--git-dir"}, dir.path).status == 0;
}

TEST_P(Version, NamesTheProgramTheReleaseAndTheCheckout) {
  const Program& program = GetParam();
  Outcome r = run(program.path, {"--version"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string first_line = r.out.substr(0, r.out.find('\n'));
  const std::string release = std::string(program.name) + " " + ADVERT_VERSION;
  // Built from a git checkout the line names its commit; from a tarball, or
  // without git, the release alone.
  if (git_checkout()) {
    EXPECT_EQ(first_line.rfind(release + " (git ", 0), 0u) << first_line;
    EXPECT_EQ(first_line.back(), ')') << first_line;
  } else {
    EXPECT_EQ(first_line, release);
  }
  EXPECT_NE(r.out.find("MIT License"), std::string::npos) << r.out;
}

// Each write to /dev/full fails for lack of space. Buffered output may meet that error only when
// it is flushed, so the program has to check the flush before it reports success.
TEST_P(Version, ExitsOneWhenItCannotBeWritten) {
  EXPECT_EQ(run(GetParam().path, {"--version"}, "/dev/full").status, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, Version,
                         ::testing::Values(Program{"advert", ADVERT_PATH},
                                           Program{"advert-export", ADVERT_EXPORT_PATH}),
                         [](const ::testing::TestParamInfo<Program>& test) {
                           return std::string(test.param.name) == "advert" ? "advert" : "advert_export";
                         });

TEST(AdvertHelp, SaysWhatItDoesAndListsItsOptions) {
  Outcome r = run(ADVERT_PATH, {"--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The usage must open the output word for word; the texts below may stand anywhere in it, so the
  // rest can be reworded freely.
  EXPECT_EQ(r.out.rfind("usage: advert [--fullscreen] [--message FILE]\n       advert [--message FILE] --root | "
                        "--window-id ID\n       advert --help | --version\n",
                        0),
            0u)
      << r.out;
  for (const char* word :
       {"--help", "--version", "key", "standard output", "--root", "--window-id ID", "XSCREENSAVER_WINDOW"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word << " is not in\n" << r.out;
}

// -h, and the long names with one dash as X programs take them.
TEST(AdvertHelp, OtherSpellingsSayTheSame) {
  // The spellings are compared with what --help prints now, so a change to the help text needs no
  // change here.
  const Outcome help = run(ADVERT_PATH, {"--help"});
  for (const char* spelling : {"-h", "-help"}) {
    Outcome r = run(ADVERT_PATH, {spelling});
    EXPECT_EQ(r.status, 0) << spelling << ": " << r.err;
    EXPECT_EQ(r.out, help.out) << spelling;
  }
  EXPECT_EQ(run(ADVERT_PATH, {"-version"}).out, run(ADVERT_PATH, {"--version"}).out);
}

TEST(AdvertHelp, NamesTheFullScreenKeys) {
  Outcome r = run(ADVERT_PATH, {"--help"});
  for (const char* word : {"F11", "Alt+Enter", "full screen", "-h, --help"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word << " is not in\n" << r.out;
}

TEST(AdvertHelp, ExitsOneWhenItCannotBeWritten) { EXPECT_EQ(run(ADVERT_PATH, {"--help"}, "/dev/full").status, 1); }

// Both programs read their arguments up to the first --help or --version.
using option_readings::Ends;
using option_readings::Reading;

class Reads : public ::testing::TestWithParam<std::tuple<Program, Reading>> {};

TEST_P(Reads, UpToTheFirstHelpOrVersion) {
  const auto& [program, reading] = GetParam();
  const Outcome r = run(program.path, reading.args);
  switch (reading.ends) {
    case Ends::help:
    case Ends::version: {
      const Outcome alone = run(program.path, {reading.ends == Ends::help ? "--help" : "--version"});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, alone.out);
      break;
    }
    case Ends::usage_error:
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind(std::string(program.name) + ": ", 0), 0u) << r.err;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Reads,
                         ::testing::Combine(::testing::Values(Program{"advert", ADVERT_PATH},
                                                              Program{"advert-export", ADVERT_EXPORT_PATH}),
                                            ::testing::ValuesIn(option_readings::readings)));

class AdvertUsageErrors : public ::testing::TestWithParam<std::vector<std::string>> {};

// Status 2 marks a wrong command line, as against 1 for output that cannot be written or a message
// file that is refused.
TEST_P(AdvertUsageErrors, ExitTwoWithTheUsageAndNoWindow) {
  Outcome r = run(ADVERT_PATH, GetParam());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  std::size_t end = r.err.find('\n');
  // If npos got through, end + 1 would wrap to 0 and the whole error text would be compared with
  // the usage.
  ASSERT_NE(end, std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("advert: ", 0), 0u) << r.err;
  // All that follows the first line must be the usage, so the reason after "advert: " has to fit
  // on one line.
  EXPECT_EQ(r.err.substr(end + 1),
            "usage: advert [--fullscreen] [--message FILE]\n       advert [--message FILE] --root | --window-id ID\n   "
            "    advert --help | --version\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvertUsageErrors,
    ::testing::Values(std::vector<std::string>{"x"}, std::vector<std::string>{""}, std::vector<std::string>{"-x"},
                      std::vector<std::string>{"--versio"}, std::vector<std::string>{"-versio"},
                      std::vector<std::string>{"--help=1"},
                      // One window to draw into, and a value for --window-id.
                      std::vector<std::string>{"--window-id"}, std::vector<std::string>{"--root", "--window-id", "1"},
                      std::vector<std::string>{"-window-id", "1", "-root"},
                      std::vector<std::string>{"--window-id=1", "--window-id=2"},
                      std::vector<std::string>{"--root", "--root"}, std::vector<std::string>{"--root", "x"},
                      std::vector<std::string>{"--root=1"},
                      // The text file's encoding: one a file, of those there are.
                      std::vector<std::string>{"--message-encoding", "latin1", "--message", "x.txt"},
                      std::vector<std::string>{"--message-encoding", "cp437"},
                      std::vector<std::string>{"-message-encoding=utf-8", "-message-encoding=utf-8"}));

}  // namespace
