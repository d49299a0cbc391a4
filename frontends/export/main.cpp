// advert-export: renders the advertisement headless and writes what was on
// the screen to a file: a still, its bit-planes, a numbered series of stills,
// an animated GIF or WebP, a video, or the screen's text; or the whole
// program with a board's text, for DOS or a web page.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/cli/command_line.h"
#include "frontends/export/dos_program.h"
#include "frontends/export/gif_writer.h"
#include "frontends/export/loop_timing.h"
#include "frontends/export/options.h"
#include "frontends/export/page_source.h"
#include "frontends/export/planes_writer.h"
#include "frontends/export/png_writer.h"
#include "frontends/export/progress.h"
#include "frontends/export/screen_text.h"
#include "frontends/export/web_page.h"
#include "frontends/export/webp_writer.h"
#include "frontends/message_file/message_file.h"
#include "frontends/process/process.h"
#include "frontends/version/version.h"
#include "frontends/video/video_writer.h"
#include "frontends/video/y4m_writer.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

namespace {

using exporter::ExportOptions;
using exporter::Format;

// Runs frames `first` to `last` headless and hands each to `sink` under its
// own number. From frame 220 on the picture repeats every 2,048 frames, so
// frame N >= 2,268 shows what frame 220 + (N - 220) mod 2,048 shows: the run
// starts from the earliest frame that is the same as `first`, and a late
// frame costs no more than an early one.
template <typename Sink>
void run_frames(std::int64_t first, std::int64_t last, Sink sink) {
  const std::int64_t offset = exporter::repeat_offset(first);
  pc::run_headless(first - offset, last - offset,
                   [&](std::int64_t frame, const pc::Machine& machine) { sink(frame + offset, machine); });
}

template <typename Writer>
void export_animation(const ExportOptions& options, Writer& writer) {
  exporter::FramePlan plan(options.first, options.last);
  std::vector<std::uint8_t> values(screen::pixels);
  exporter::Progress progress(plan.size());
  run_frames(options.first, options.last, [&](std::int64_t frame, const pc::Machine& machine) {
    const std::int64_t index = plan.index_of(frame);
    if (index < 0) return;
    machine.screen_values(values.data());
    writer.add_frame(values.data(), machine.colour_table(), plan[index].delay_cs);
    progress.update(index + 1);
  });
  progress.finish();
  writer.finish();
}

// Every frame of the range, each standing for one refresh.
template <typename Writer>
void export_video(const ExportOptions& options, Writer& writer) {
  std::vector<std::uint8_t> values(screen::pixels);
  exporter::Progress progress(options.last - options.first + 1);
  run_frames(options.first, options.last, [&](std::int64_t, const pc::Machine& machine) {
    machine.screen_values(values.data());
    writer.add_frame(values.data(), machine.colour_table());
    progress.update(writer.frames_coded());
  });
  writer.finish();
  progress.update(writer.frames_coded());
  progress.finish();
}

// A series that cannot be finished is taken back, as a single file would
// be: the frames this run wrote are removed, and only those.
void export_series(const ExportOptions& options, const exporter::NumberedName& name, int scale) {
  exporter::Progress progress(options.last - options.first + 1);
  std::vector<std::uint32_t> pixels(screen::pixels);
  std::vector<std::string> written;
  try {
    run_frames(options.first, options.last, [&](std::int64_t frame, const pc::Machine& machine) {
      machine.scan_out(pixels.data());
      const std::string path = name(frame);
      exporter::write_png(path, pixels.data(), screen::width, screen::height, scale);
      written.push_back(path);
      progress.update(frame - options.first + 1);
    });
  } catch (const atomic_file::WriteError&) {
    for (const std::string& path : written) std::remove(path.c_str());
    throw;
  }
}

void export_still(std::int64_t frame, Format format, int scale, const std::string& output) {
  run_frames(frame, frame, [&](std::int64_t, const pc::Machine& machine) {
    if (format == Format::png) {
      std::vector<std::uint32_t> pixels(screen::pixels);
      machine.scan_out(pixels.data());
      exporter::write_png(output, pixels.data(), screen::width, screen::height, scale);
    } else if (format == Format::planes) {
      exporter::write_planes(output, machine);
    } else {
      exporter::write_text(output, machine);
    }
  });
}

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
  if (options.output == atomic_file::AtomicFile::standard_output && options.format != Format::text &&
      isatty(STDOUT_FILENO)) {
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
    const int scale = options.scale;
    const std::string& output = options.output;
    switch (options.format) {
      case Format::gif: {
        exporter::GifWriter gif(output, screen::width, screen::height, scale);
        export_animation(options, gif);
        break;
      }
      case Format::webp: {
        exporter::WebpWriter webp(output, screen::width, screen::height, scale);
        export_animation(options, webp);
        break;
      }
      case Format::mp4:
      case Format::webm:
      case Format::mkv: {
        const video::Codec codec = options.format == Format::webm  ? video::Codec::vp9
                                   : options.format == Format::mkv ? video::Codec::ffv1
                                   : options.lossless              ? video::Codec::h264_lossless
                                                                   : video::Codec::h264;
        video::VideoWriter writer(output, codec, screen::width, screen::height, scale);
        export_video(options, writer);
        break;
      }
      case Format::y4m: {
        video::Y4mWriter writer(output, screen::width, screen::height, scale);
        export_video(options, writer);
        break;
      }
      case Format::png_series:
        export_series(options, options.numbered, scale);
        break;
      case Format::png:
      case Format::planes:
      case Format::text:
        export_still(options.first, options.format, scale, output);
        break;
      case Format::com:
        exporter::write_dos_program(output, message);
        break;
      case Format::html:
        exporter::web_page::write(output, exporter::page_source(), message,
                                  exporter::web_page::language_of(message, options.lang));
        break;
    }
  } catch (const exporter::NoDosProgram& error) {
    std::fprintf(stderr, "advert-export: %s\nTry 'advert-export --help'.\n", error.message.c_str());
    return 2;
  } catch (const atomic_file::WriteError& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.what());
    return 1;
  } catch (const exporter::NoPage& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  } catch (const exporter::web_page::NotAPage& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
