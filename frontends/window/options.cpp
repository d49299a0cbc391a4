// SPDX-License-Identifier: MIT
#include "frontends/window/options.h"

#include "frontends/cli/command_line.h"
#include "frontends/message_file/message_option.h"
#include "frontends/process/about.h"

namespace windowed {

namespace {

// Turns advert's arguments into a CommandLine and builds the --help text, both from one table, so
// that a row added here is parsed and described alike. A row pairs an option's names and
// description with a handler that writes into the line being filled. Handlers record choices or
// refuse a conflict; main's run acts on the result afterwards.
constexpr cli::Row<CommandLine> options[] = {
    {{"fullscreen", 0, nullptr, "start in full screen", false},
     [](CommandLine& line, const char*) { line.full_screen = true; }},
    message_file::option_row<CommandLine>,
    message_file::encoding_row<CommandLine>,
    {{"root", 0, nullptr, "draw on the root window (or XSCREENSAVER_WINDOW's), as a screen saver", false},
     [](CommandLine& line, const char*) {
       // Tested before the assignment, so a repeat is refused like a mix: --root --root throws,
       // and so does --window-id 5 --root.
       if (line.root || line.window_id) throw cli::UsageError("--root and --window-id name one window between them");
       line.root = true;
     }},
    {{"window-id", 0, "ID", "draw into the X window ID (decimal, or hex after 0x)", false},
     [](CommandLine& line, const char* value) {
       if (line.root || line.window_id) throw cli::UsageError("--root and --window-id name one window between them");
       // Kept as text: a malformed ID passes here and reaches saver::choose_target.
       line.window_id = value;
     }},
    {{"help", 'h', nullptr, "this text", true},
     [](CommandLine& line, const char*) { line.action = CommandLine::Action::help; }},
    {{"version", 0, nullptr, "the program's version", true},
     [](CommandLine& line, const char*) { line.action = CommandLine::Action::version; }},
};

}  // namespace

CommandLine parse_command_line(int argc, char* const* argv) {
  CommandLine line;
  // The line starts from its defaults, so without arguments the action stays run, in a window.
  cli::parse(argc, argv, options, cli::Spelling::single_dash, line);
  return line;
}

std::string help_text() {
  // The std::string comes first because two char pointers cannot be joined with +.
  return std::string(usage_line) + "\n" + process::window_about +
         "\n"
         "With standard output a regular file or a pipe, the text goes there instead\n"
         "(in code page 437) and the screen shows the bands alone.\n"
         "\n" +
         message_file::refusals_help + ", with exit status 1.\n" +
         "\n"
         "As a screen saver it draws into a window that another program owns instead\n"
         "(the one XSCREENSAVER_WINDOW names, when a daemon sets it) until a signal\n"
         "ends it, reading no keys; the text then always shows on the screen.\n"
         "\n"
         "options:\n" +
         cli::describe(cli::options_of(options));
}

}  // namespace windowed
