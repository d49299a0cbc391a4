// SPDX-License-Identifier: MIT
// advert-export: renders the advertisement headless and writes what was on
// the screen to a file: a still, its bit-planes, a numbered series of stills,
// an animated GIF or WebP, a video, or the screen's text; or the whole
// program with a board's text, for DOS or a web page.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/cli/command_line.h"
#include "frontends/export/options.h"
#include "frontends/export/page_source.h"
#include "frontends/export/progress.h"
#include "frontends/formats/format.h"
#include "frontends/message_file/message_option.h"
#include "frontends/process/error.h"
#include "frontends/process/process.h"
#include "frontends/version/version.h"

namespace {

using exporter::ExportOptions;

// The progress bar on stderr, from when a format says how much it will do.
class Bar final : public formats::Progress {
 public:
  void start(std::int64_t total) override { bar_.emplace(total); }
  void update(std::int64_t done) override {
    if (bar_) bar_->update(done);
  }
  void finish() override {
    if (bar_) bar_->finish();
  }

 private:
  std::optional<exporter::Progress> bar_;
};

// advert-export's run: what to write, written. Throws what ends it early.
int run(int argc, char** argv) {
  const ExportOptions options = exporter::parse_options(argc, argv);
  if (options.action == ExportOptions::Action::help) {
    const std::string text = exporter::usage_text();
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? process::code(process::Exit::success)
                                                                             : process::code(process::Exit::failure);
  }
  if (options.action == ExportOptions::Action::version) return version::print("advert-export");
  // Pictures and video are no text for a terminal to show.
  if (options.output == atomic_file::AtomicFile::standard_output && !options.format->text && isatty(STDOUT_FILENO))
    throw process::Error("standard output is a terminal: send it to a file or a pipe", process::Exit::usage);
  message_file::Message message;
  if (!message_file::load_given(options, message)) return process::code(process::Exit::failure);

  Bar bar;
  formats::Request request;
  request.first = options.first;
  request.last = options.last;
  request.scale = options.scale;
  request.lossless = options.lossless;
  request.output = options.output;
  request.numbered = options.numbered;
  request.message = message;
  request.lang = options.lang;
  // The text file's date, for a format that records it.
  struct stat status;
  if (options.message && *options.message != "-" && ::stat(options.message->c_str(), &status) == 0)
    request.message_time = status.st_mtime;
  request.rows = options.rows;
  request.title = options.title;
  request.author = options.author;
  request.group = options.group;
  request.page_source = exporter::page_source;
  request.progress = &bar;
  options.format->write(request);
  return process::code(process::Exit::success);
}

}  // namespace

// The last catch: whatever ends the run is reported on one line, and the
// files it was writing are taken back as the stack unwinds.
int main(int argc, char** argv) {
  process::ignore_closed_pipes();
  try {
    return run(argc, argv);
  } catch (const cli::UsageError& error) {
    const int status = process::report("advert-export", error);
    std::fputs("Try 'advert-export --help'.\n", stderr);
    return status;
  } catch (const std::exception& error) {
    return process::report("advert-export", error);
  }
}
