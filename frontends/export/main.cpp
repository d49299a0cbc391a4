// advert-export: renders the advertisement headless and writes what was on
// the screen to a file: a still, its bit-planes, a numbered series of stills,
// an animated GIF or WebP, a video, or the screen's text; or the whole
// program with a board's text, for DOS or a web page.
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
#include "frontends/formats/dos_program.h"
#include "frontends/formats/format.h"
#include "frontends/formats/web_page.h"
#include "frontends/message_file/message_file.h"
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

}  // namespace

int main(int argc, char** argv) {
  process::ignore_closed_pipes();
  ExportOptions options;
  try {
    options = exporter::parse_options(argc, argv);
  } catch (const cli::UsageError& error) {
    std::fprintf(stderr, "advert-export: %s\nTry 'advert-export --help'.\n", error.what());
    return 2;
  }
  if (options.action == ExportOptions::Action::help) {
    const std::string text = exporter::usage_text();
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.action == ExportOptions::Action::version) return version::print("advert-export");
  // Pictures and video are no text for a terminal to show.
  if (options.output == atomic_file::AtomicFile::standard_output && !options.format->text && isatty(STDOUT_FILENO)) {
    std::fputs("advert-export: standard output is a terminal: send it to a file or a pipe\n", stderr);
    return 2;
  }
  message_file::Message message = message_file::stock();
  if (options.message) {
    const std::optional<message_file::Message> loaded = message_file::load(*options.message);
    if (!loaded) return 1;
    message = *loaded;
  }

  try {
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
    request.page_source = exporter::page_source;
    request.progress = &bar;
    options.format->write(request);
  } catch (const formats::NoDosProgram& error) {
    std::fprintf(stderr, "advert-export: %s\nTry 'advert-export --help'.\n", error.message.c_str());
    return 2;
  } catch (const atomic_file::WriteError& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.what());
    return 1;
  } catch (const exporter::NoPage& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  } catch (const formats::web_page::NotAPage& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
