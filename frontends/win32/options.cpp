// SPDX-License-Identifier: MIT
#include "frontends/win32/options.h"

#include <cctype>
#include <cstdlib>

#include "frontends/cli/command_line.h"
#include "frontends/message_file/message_option.h"
#include "frontends/process/about.h"

namespace win32 {

namespace {

// Turns argument lists into plain structs and throws cli::UsageError for what it cannot accept.
// One table serves both the parser and the help text, so an option added here appears in both. The
// screen saver's arguments bypass the table and are taken apart by hand, as a letter with an
// optional window handle after it.
constexpr cli::Row<CommandLine> options[] = {
    {{"fullscreen", 0, nullptr, "start in full screen", false},
     [](CommandLine& line, const char*) { line.full_screen = true; }},
    message_file::option_row<CommandLine>,
    message_file::encoding_row<CommandLine>,
    {{"help", 'h', nullptr, "this text", true},
     [](CommandLine& line, const char*) { line.action = CommandLine::Action::help; }},
    {{"version", 0, nullptr, "the program's version", true},
     [](CommandLine& line, const char*) { line.action = CommandLine::Action::version; }},
};

// A window handle as a number, decimal as Windows writes it to a screen saver.
std::optional<unsigned long long> parse_handle(const char* text) {
  // The digit test shuts out what strtoull would let through: leading spaces, and a sign, with
  // which "-1" would wrap to a huge handle. It also refuses an empty string, and null stands for a
  // handle not given.
  if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0') return std::nullopt;
  return value;
}

}  // namespace

CommandLine parse_command_line(int argc, char* const* argv) {
  CommandLine line;
  cli::parse(argc, argv, options, cli::Spelling::single_dash, line);
  // Help and version skip this check, so it cannot keep them from being answered.
  if (line.action == CommandLine::Action::run) message_file::check_given(line);
  return line;
}

std::string help_text() {
  return std::string(usage_line) + "\n" + process::window_about +
         "\n"
         "With standard output a file or a pipe (advert > text.txt), the text goes\n"
         "there instead (in code page 437) and the screen shows the bands alone.\n"
         "\n" +
         message_file::refusals_help + ", with exit status 1.\n" +
         "\n"
         "options:\n" +
         cli::describe(cli::options_of(options));
}

SaverCommand parse_saver_command(int argc, char* const* argv) {
  SaverCommand command;
  // No argument at all leaves the defaults: the settings, with no owner window.
  if (argc < 2) return command;
  const std::string first = argv[1];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-'))
    throw cli::UsageError("unknown argument " + first + "; a screen saver takes /s, /p HWND or /c");
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
  const char* value = nullptr;
  if (first.size() > 2) {
    if (first[2] != ':')
      throw cli::UsageError("unknown argument " + first + "; a screen saver takes /s, /p HWND or /c");
    // Points into `first`, which outlives its use. "/p:123" gives "123"; "/p:" gives an empty
    // string rather than null, so it still counts as a value given.
    value = first.c_str() + 3;
  } else if (argc > 2) {
    value = argv[2];
  }
  // How many arguments were used: two for "/p 123", one for "/p:123". So "/p:123 9" has argc 3,
  // more than 1 + 1, and the last check refuses "9".
  const int taken = 1 + (first.size() == 2 && value ? 1 : 0);
  switch (letter) {
    case 's':
      if (value) throw cli::UsageError("/s takes no window");
      command.action = SaverCommand::Action::full_screen;
      break;
    case 'p':
      command.action = SaverCommand::Action::preview;
      command.window = parse_handle(value);
      // Callers dereference the preview's window without testing it, so a preview command must not
      // leave here without one.
      if (!command.window) throw cli::UsageError("/p needs the preview window's handle, a decimal number");
      break;
    case 'c':
      command.action = SaverCommand::Action::settings;
      if (value) {
        command.window = parse_handle(value);
        if (!command.window) throw cli::UsageError("/c takes a window handle, a decimal number");
      }
      break;
    default:
      throw cli::UsageError("unknown argument " + first + "; a screen saver takes /s, /p HWND or /c");
  }
  if (argc > 1 + taken) throw cli::UsageError("unexpected argument " + std::string(argv[1 + taken]));
  return command;
}

}  // namespace win32
