// SPDX-License-Identifier: MIT
// The options table that both programs read their command lines through,
// on a table of its own: a flag, an option with a value and a short name,
// and one that ends the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/cli/command_line.h"

namespace {

using cli::Spelling;

// What was read, as "name=value" words in order.
struct Seen {
  // The handlers append here, so both the order and any repeats of options can be compared.
  std::vector<std::string> words;
};

// Each row gives the long name, the short letter (0 for none), the value's name in the help
// (nullptr when it takes none), the help text and whether it ends the options. The handlers
// capture nothing and reach their result only through the Seen they are passed.
constexpr cli::Row<Seen> rows[] = {
    {{"flag", 0, nullptr, "a flag", false}, [](Seen& seen, const char*) { seen.words.push_back("flag"); }},
    {{"window-id", 'w', "ID", "a value\nover two lines", false},
     [](Seen& seen, const char* value) { seen.words.push_back(std::string("window-id=") + value); }},
    {{"stop", 0, nullptr, "the end", true}, [](Seen& seen, const char*) { seen.words.push_back("stop"); }},
};

struct Case {
  Spelling spelling;
  std::vector<std::string> args;
  std::vector<std::string> seen;  // what was read, when it is taken
  const char* refusal;            // otherwise, the error's text
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.spelling == Spelling::gnu ? "gnu:" : "single dash:");
  for (const std::string& arg : c.args) *os << ' ' << arg;
}

class Parse : public ::testing::TestWithParam<Case> {};

TEST_P(Parse, ReadsInOrderOrRefusesWithOneLine) {
  const Case& c = GetParam();
  std::vector<std::string> words{"program"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  // argv points into the strings of words, which must not grow or change from here on. The closing
  // nullptr mirrors main's argv and is not counted in the size passed to parse.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Seen seen;
  // Twice, as getopt keeps state between calls.
  for (int pass = 0; pass < 2; ++pass) {
    // Emptied for each pass, or the second would be compared with the words of both.
    seen.words.clear();
    try {
      cli::parse(static_cast<int>(words.size()), argv.data(), rows, c.spelling, seen);
      EXPECT_EQ(c.refusal, nullptr) << "taken: " << ::testing::PrintToString(seen.words);
      EXPECT_EQ(seen.words, c.seen);
    } catch (const cli::UsageError& error) {
      // An ASSERT, since the next line builds a string from refusal and must not get a null
      // pointer.
      ASSERT_NE(c.refusal, nullptr) << error.what();
      EXPECT_EQ(std::string(error.what()), c.refusal);
    }
  }
}

const Spelling gnu = Spelling::gnu, single = Spelling::single_dash;
using Words = std::vector<std::string>;

// Abbreviations are refused in both spellings, though getopt_long by itself would accept "--fla".
// In gnu spelling "-flag" is a group of short letters, so the error names "-f"; with a single dash
// it is the option itself. A value may look like an option, as in "-w -x", or be empty after "=".
// After "--stop" nothing more is read, so "--bogus" passes there, but not in front of it. For a
// refused line only the error's text is compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    ::testing::Values(
        Case{gnu, {}, {}, nullptr}, Case{gnu, {"--flag", "--flag"}, {"flag", "flag"}, nullptr},
        Case{gnu, {"--window-id", "7", "--flag"}, {"window-id=7", "flag"}, nullptr},
        Case{gnu, {"--window-id=7"}, {"window-id=7"}, nullptr}, Case{gnu, {"--window-id="}, {"window-id="}, nullptr},
        Case{gnu, {"-w", "7"}, {"window-id=7"}, nullptr}, Case{gnu, {"-w7"}, {"window-id=7"}, nullptr},
        Case{gnu, {"-w", "-x"}, {"window-id=-x"}, nullptr}, Case{gnu, {"--stop", "--bogus"}, {"stop"}, nullptr},
        Case{gnu, {"--flag", "--"}, {"flag"}, nullptr},
        Case{gnu, {"--bogus", "--stop"}, {}, "unknown option '--bogus'"},
        Case{gnu, {"--fla"}, {}, "unknown option '--fla'"},
        Case{gnu, {"--window=3"}, {}, "unknown option '--window=3'"},
        Case{gnu, {"--flag=1"}, {}, "--flag takes no value"},
        Case{gnu, {"--window-id"}, {}, "--window-id needs a value"}, Case{gnu, {"-w"}, {}, "-w needs a value"},
        Case{gnu, {"-x"}, {}, "unknown option '-x'"}, Case{gnu, {"-flag"}, {}, "unknown option '-f'"},
        Case{gnu, {"file"}, {}, "unknown argument 'file'"},
        Case{gnu, {"--flag", "-", "--stop"}, {}, "unknown argument '-'"},
        Case{gnu, {"--", "--flag"}, {}, "unknown argument '--flag'"},
        Case{single, {"-flag", "--flag"}, {"flag", "flag"}, nullptr},
        Case{single, {"-window-id", "7"}, {"window-id=7"}, nullptr},
        Case{single, {"-window-id=7"}, {"window-id=7"}, nullptr}, Case{single, {"-w", "7"}, {"window-id=7"}, nullptr},
        Case{single, {"-stop", "x"}, {"stop"}, nullptr}, Case{single, {"-fla"}, {}, "unknown option '-fla'"},
        Case{single, {"-window-id"}, {}, "--window-id needs a value"},
        Case{single, {"-x"}, {}, "unknown option '-x'"}));

// A head too wide for the column stands on a line of its own.
TEST(Describe, LinesTheHelpUpInOneColumn) {
  // The texts start after 10 characters: two spaces, the six of "--flag" and two more. The second
  // line of a help text is indented to the same column.
  EXPECT_EQ(cli::describe(cli::options_of(rows)),
            "  --flag  a flag\n"
            "  -w ID, --window-id ID\n"
            "          a value\n"
            "          over two lines\n"
            "  --stop  the end\n");
}

}  // namespace
