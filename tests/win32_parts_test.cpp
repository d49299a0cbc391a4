// SPDX-License-Identifier: MIT
// The Windows programs' parts that need no Windows: the keyboard messages'
// scan codes, the held-key rule, the pointer's moves that end the screen
// saver, the command lines and the icon file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/cli/command_line.h"
#include "frontends/win32/held_keys.h"
#include "frontends/win32/icons.h"
#include "frontends/win32/options.h"
#include "frontends/win32/pointer_moves.h"
#include "frontends/win32/scan_codes.h"
#include "softpc/keys.h"
#include "tests/support/option_readings.h"

namespace {

struct ScanCase {
  std::uint8_t scan;
  bool extended;
  std::optional<std::uint16_t> usage;  // USB HID usage, from the HID usage tables
};

TEST(Win32ScanCodes, NameTheKeysOfTheKeyboard) {
  const ScanCase cases[] = {
      {0x01, false, 0x29},                                       // Escape
      {0x1E, false, 0x04},                                       // A
      {0x10, false, 0x14},                                       // Q
      {0x2C, false, 0x1D},                                       // Z
      {0x02, false, 0x1E},                                       // 1
      {0x0B, false, 0x27},                                       // 0
      {0x1C, false, 0x28},                                       // Enter
      {0x1C, true, 0x58},                                        // keypad Enter
      {0x39, false, 0x2C},                                       // space
      {0x2B, false, 0x31},                                       // backslash
      {0x56, false, 0x64},                                       // the 102nd key
      {0x3B, false, 0x3A},                                       // F1
      {0x44, false, 0x43},                                       // F10
      {0x57, false, 0x44},                                       // F11
      {0x58, false, 0x45},                                       // F12
      {0x48, false, 0x60},                                       // keypad 8
      {0x48, true, 0x52},                                        // Up
      {0x53, false, 0x63},                                       // keypad .
      {0x53, true, 0x4C},                                        // Delete
      {0x35, true, 0x54},                                        // keypad /
      {0x37, false, 0x55},                                       // keypad *
      {0x1D, false, 0xE0},                                       // left Ctrl
      {0x1D, true, 0xE4},                                        // right Ctrl
      {0x38, true, 0xE6},                                        // right Alt
      {0x2A, false, 0xE1},                                       // left Shift
      {0x5B, true, 0xE3},                                        // left Windows key
      {0x00, false, std::nullopt}, {0x54, false, std::nullopt},  // SysRq: Alt with Print Screen, no key of its own
      {0x7F, false, std::nullopt}, {0x10, true, std::nullopt},   // a media key's code
  };
  for (const ScanCase& c : cases)
    EXPECT_EQ(win32::usage_of_scan(c.scan, c.extended), c.usage)
        << std::hex << int(c.scan) << (c.extended ? " after E0h" : "");
}

// A key whose keystroke carries a scan code carries the make code that
// Windows reported: the BIOS stores the keyboard's own code, but for F11 and
// F12, which have codes of the enhanced keyboard's calls.
TEST(Win32ScanCodes, GiveTheKeystrokesOfTheirOwnScanCode) {
  int checked = 0;
  for (int extended = 0; extended < 2; ++extended) {
    for (int scan = 0; scan < 0x80; ++scan) {
      const std::optional<std::uint16_t> usage = win32::usage_of_scan(static_cast<std::uint8_t>(scan), extended);
      if (!usage || *usage == pc::keys::usage::f11 || *usage == pc::keys::usage::f12) continue;
      pc::keys::KeyPress press;
      press.usage = *usage;
      press.num_lock = true;
      const std::optional<pc::Keystroke> keystroke = pc::keys::translate(press);
      if (!keystroke) continue;
      EXPECT_EQ(keystroke->scan, scan) << std::hex << scan << (extended ? " after E0h" : "");
      ++checked;
    }
  }
  EXPECT_GT(checked, 80);
}

// A step of a held-key case: a key-down message (repeat: its previous key
// state was down) or a key-up, or the loss of focus; and whether a key-down counts.
struct KeyStep {
  enum Kind { down, repeat, up, focus_lost, held_at_focus } kind;
  std::uint16_t key;
  bool counts;
};

TEST(Win32HeldKeys, CountOnlyKeysPressedWithFocus) {
  const std::vector<std::vector<KeyStep>> cases = {
      // Pressed and held: it repeats.
      {{KeyStep::down, 0x1C, true}, {KeyStep::repeat, 0x1C, true}, {KeyStep::repeat, 0x1C, true}},
      // Held as the window gained focus: its repeats store nothing until
      // it has been let go, and then it counts again.
      {{KeyStep::repeat, 0x1C, false},
       {KeyStep::repeat, 0x1C, false},
       {KeyStep::down, 0x39, true},
       {KeyStep::up, 0x1C, false},
       {KeyStep::down, 0x1C, true}},
      // Focus lost while held: its repeats no longer count when focus comes back.
      {{KeyStep::down, 0x1E, true}, {KeyStep::focus_lost, 0, false}, {KeyStep::repeat, 0x1E, false}},
      // Seen held as focus came: not even a press that the messages call
      // fresh counts, until the key has been let go.
      {{KeyStep::held_at_focus, 0x1C, false},
       {KeyStep::down, 0x1C, false},
       {KeyStep::repeat, 0x1C, false},
       {KeyStep::up, 0x1C, false},
       {KeyStep::down, 0x1C, true}},
      // The E0h-prefixed key is another key than its plain twin.
      {{KeyStep::down, 0x148, true}, {KeyStep::repeat, 0x48, false}, {KeyStep::repeat, 0x148, true}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    win32::HeldKeys held;
    for (std::size_t step = 0; step < cases[i].size(); ++step) {
      const KeyStep& s = cases[i][step];
      switch (s.kind) {
        case KeyStep::down:
        case KeyStep::repeat:
          EXPECT_EQ(held.press_counts(s.key, s.kind == KeyStep::repeat), s.counts) << "case " << i << " step " << step;
          break;
        case KeyStep::up:
          held.released(s.key);
          break;
        case KeyStep::focus_lost:
          held.focus_lost();
          break;
        case KeyStep::held_at_focus:
          held.held_at_focus(s.key);
          break;
      }
    }
  }
}

win32::CommandLine advert_line(std::vector<std::string> words) {
  words.insert(words.begin(), "advert.exe");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return win32::parse_command_line(static_cast<int>(words.size()), argv.data());
}

struct PointerCase {
  const char* what;
  std::vector<std::pair<int, int>> seen;  // the positions, the first where the pointer stands
  bool ends;                              // at the last one
};

TEST(Win32PointerMoves, EndTheScreenSaverBeyondAFewPixels) {
  const PointerCase cases[] = {
      {"the first position, wherever it is", {{1000, 700}}, false},
      {"the same position again", {{10, 10}, {10, 10}}, false},
      {"a pixel across", {{10, 10}, {11, 10}}, false},
      {"two pixels each way", {{10, 10}, {12, 8}}, false},
      {"three pixels back", {{10, 10}, {7, 13}}, false},
      {"jitter about the start", {{10, 10}, {12, 11}, {8, 9}, {13, 7}, {10, 12}}, false},
      {"four pixels across", {{10, 10}, {14, 10}}, true},
      {"four pixels up", {{10, 10}, {10, 6}}, true},
      {"a long move", {{800, 600}, {840, 630}}, true},
      {"a slow drift from the start", {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}, true},
      {"from the first position, not the last", {{0, 0}, {3, 3}, {6, 6}}, true},
  };
  for (const PointerCase& c : cases) {
    win32::PointerMoves moves;
    bool ended = false;
    for (std::size_t i = 0; i < c.seen.size(); ++i) {
      ended = moves.ends(c.seen[i].first, c.seen[i].second);
      if (i + 1 < c.seen.size()) {
        ASSERT_FALSE(ended) << c.what << ": at position " << i;
      }
    }
    EXPECT_EQ(ended, c.ends) << c.what;
  }
}

// An icon file as the file format's description lays it out, byte for
// byte: the directory, an entry a picture, then each picture's bitmap.
TEST(Win32IconFile, HoldsEachPictureAsAnOpaqueBitmap) {
  const std::vector<win32::IconPicture> pictures = {
      {1, {0xFF112233}},
      {2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}},
  };
  const std::vector<std::uint8_t> expected = {
      0, 0, 1, 0, 2, 0,                                   // icons, two
      1, 1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 38, 0, 0, 0,  // 1x1, 32 bits, 48 bytes at 38
      2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 86, 0, 0, 0,  // 2x2, 64 bytes at 86
      // 1x1: the header (height twice the side), the pixel, the mask's row
      40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0x33, 0x22, 0x11, 0xFF, 0, 0, 0, 0,
      // 2x2: the bottom row first
      40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 3, 0, 0, 0xFF, 4, 0, 0, 0xFF, 1, 0, 0, 0xFF, 2, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(win32::icon_file(pictures), expected);
  // A side of 256 is written as 0.
  const std::vector<std::uint8_t> large = win32::icon_file({{256, std::vector<std::uint32_t>(256 * 256)}});
  ASSERT_GE(large.size(), 8u);
  EXPECT_EQ(large[6], 0);
  EXPECT_EQ(large[7], 0);
  EXPECT_EQ(large.size(), 6u + 16 + 40 + 256 * 256 * 4 + 256 * 32);
}

TEST(Win32CommandLine, TakesTheWindowsOptions) {
  EXPECT_TRUE(advert_line({"--fullscreen"}).full_screen);
  EXPECT_EQ(advert_line({"--message", "board.txt"}).message, "board.txt");
  EXPECT_EQ(advert_line({"-message", "board.txt"}).message, "board.txt");
  EXPECT_EQ(advert_line({"--message", "old.ans", "--message-encoding", "cp437"}).message_encoding,
            message_file::Encoding::cp437);
  EXPECT_EQ(advert_line({"--help"}).action, win32::CommandLine::Action::help);
  EXPECT_EQ(advert_line({"--version"}).action, win32::CommandLine::Action::version);
  EXPECT_EQ(advert_line({}).action, win32::CommandLine::Action::run);
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{"--root"},
                                             {"--window-id", "1"},
                                             {"--message"},
                                             {"--message", ""},
                                             {"file"},
                                             {"--message-encoding", "cp437"},
                                             {"--message", "b.txt", "--message-encoding", "latin1"}})
    EXPECT_THROW(advert_line(wrong), cli::UsageError) << wrong.front();
}

// As the Linux programs: up to the first --help or --version, and no further.
TEST(Win32CommandLine, ReadsUpToTheFirstHelpOrVersion) {
  using option_readings::Ends;
  for (const option_readings::Reading& reading : option_readings::readings) {
    std::optional<Ends> ends;
    try {
      const win32::CommandLine line = advert_line(reading.args);
      if (line.action == win32::CommandLine::Action::help) ends = Ends::help;
      if (line.action == win32::CommandLine::Action::version) ends = Ends::version;
    } catch (const cli::UsageError&) {
      ends = Ends::usage_error;
    }
    EXPECT_EQ(ends, reading.ends) << ::testing::PrintToString(reading);
  }
}

// The rule of both programs, in their words.
TEST(Win32CommandLine, RefusesAnEncodingWithoutAFile) {
  try {
    advert_line({"--message-encoding", "cp437", "--fullscreen"});
    ADD_FAILURE() << "taken";
  } catch (const cli::UsageError& error) {
    EXPECT_STREQ(error.what(), "--message-encoding needs --message FILE");
  }
}

std::optional<win32::SaverCommand> saver_command(std::vector<std::string> words) {
  words.insert(words.begin(), "advert.scr");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  try {
    return win32::parse_saver_command(static_cast<int>(words.size()), argv.data());
  } catch (const cli::UsageError&) {
    return std::nullopt;
  }
}

struct SaverCase {
  std::vector<std::string> words;
  std::optional<win32::SaverCommand::Action> action;  // none: refused
  std::optional<unsigned long long> window;
};

TEST(Win32SaverCommand, TakesWhatWindowsGivesAScreenSaver) {
  using Action = win32::SaverCommand::Action;
  const SaverCase cases[] = {
      {{}, Action::settings, std::nullopt},         {{"/s"}, Action::full_screen, std::nullopt},
      {{"/S"}, Action::full_screen, std::nullopt},  {{"-s"}, Action::full_screen, std::nullopt},
      {{"/p", "1234"}, Action::preview, 1234},      {{"/P", "65812"}, Action::preview, 65812},
      {{"/p:4321"}, Action::preview, 4321},         {{"/c"}, Action::settings, std::nullopt},
      {{"/c:5678"}, Action::settings, 5678},        {{"/c", "5678"}, Action::settings, 5678},
      {{"/p"}, std::nullopt, std::nullopt},         {{"/p", "0x10"}, std::nullopt, std::nullopt},
      {{"/p", "12ab"}, std::nullopt, std::nullopt}, {{"/s", "1"}, std::nullopt, std::nullopt},
      {{"/x"}, std::nullopt, std::nullopt},         {{"/sx"}, std::nullopt, std::nullopt},
      {{"s"}, std::nullopt, std::nullopt},          {{"/p", "1", "2"}, std::nullopt, std::nullopt},
  };
  for (const SaverCase& c : cases) {
    const std::string shown = c.words.empty() ? "(none)" : c.words.front();
    const std::optional<win32::SaverCommand> command = saver_command(c.words);
    ASSERT_EQ(command.has_value(), c.action.has_value()) << shown;
    if (!command) continue;
    EXPECT_EQ(command->action, *c.action) << shown;
    EXPECT_EQ(command->window, c.window) << shown;
  }
}

}  // namespace
