// advert-export: renders the advertisement headless and writes what was on
// the screen to a file: a still, its bit-planes, a numbered series of stills,
// an animated GIF or WebP, a video, or the screen's text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frontends/export/gif_writer.h"
#include "frontends/export/image_files.h"
#include "frontends/export/loop_timing.h"
#include "frontends/export/progress.h"
#include "frontends/export/screen_text.h"
#include "frontends/export/webp_writer.h"
#include "frontends/process/process.h"
#include "frontends/version/version.h"
#include "frontends/video/video_writer.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

namespace {

constexpr const char* usage_text =
    "usage: advert-export (--frame N | --frames A-B | --loop) [--scale K]\n"
    "                     [--lossless] -o FILE\n"
    "       advert-export -o FILE.txt\n"
    "\n"
    "Runs the advertisement headless and writes what was on the screen to FILE,\n"
    "in the format that FILE's extension names:\n"
    "  FILE.png     the 640x480 picture after frame N\n"
    "  NAME%04d.png with --frames or --loop, one picture a frame, each named by\n"
    "               its frame number (%d, or %0Nd for N digits; %% is a %)\n"
    "  FILE.gif     an animation at the display's speed that repeats forever:\n"
    "               every other frame (with --frame N, the one picture)\n"
    "  FILE.webp    the same frames as the GIF, as a lossless animated WebP\n"
    "  FILE.mp4     H.264 video of every frame at 59.94 frames a second\n"
    "               (60000/1001), for players and sites; with --lossless, H.264\n"
    "               in RGB without loss, for archiving\n"
    "  FILE.webm    the same as VP9 video\n"
    "  FILE.mkv     with --lossless, FFV1 video in RGB without loss\n"
    "  FILE.planes  the four bit-planes raw after frame N, 4 x 38,400 bytes,\n"
    "               plane 0 first\n"
    "  FILE.txt     the screen's text in UTF-8, one line per text row as shown\n"
    "\n"
    "options:\n"
    "  --frame N     the screen after frame N (0 = after start-up, 1 = the first\n"
    "                animation step)\n"
    "  --frames A-B  frames A to B (0 <= A <= B)\n"
    "  --loop        frames 220 to 2267: one period of the animation, 34.17 s,\n"
    "                whose end joins its start without a jump\n"
    "  --scale K     draw each pixel as a K x K square, K from 1 to 8 (default 1;\n"
    "                2 for video, where 1 blurs the colours)\n"
    "  --lossless    video without loss (.mp4, .mkv)\n"
    "  -o FILE       the output file\n"
    "  --help        this text\n"
    "  --version     the program's version\n"
    "\n"
    "An option's value may also follow it after '=': --frame=300, --scale=2.\n"
    "From frame 220 on the picture repeats every 2048 frames, so any frame, however\n"
    "late, is written at once.\n";

constexpr int largest_scale = 8;
constexpr int video_scale = 2;

[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "advert-export: %s\nTry 'advert-export --help'.\n", message.c_str());
  std::exit(2);
}

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A whole number >= 0 below 10^18; false if `text` is not one.
bool parse_count(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

std::int64_t parse_frame(const std::string& text) {
  std::int64_t frame;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    usage_error("--frame takes a whole number >= 0, not '" + text + "'");
  if (!parse_count(text, frame)) usage_error("--frame " + text + " is too large");
  return frame;
}

void parse_range(const std::string& text, std::int64_t& first, std::int64_t& last) {
  std::size_t dash = text.find('-');
  if (dash == std::string::npos || !parse_count(text.substr(0, dash), first) ||
      !parse_count(text.substr(dash + 1), last) || first > last)
    usage_error("--frames takes A-B, whole numbers with 0 <= A <= B, not '" + text + "'");
}

int parse_scale(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + largest_scale)
    usage_error("--scale takes a whole number from 1 to " + std::to_string(largest_scale) + ", not '" + text + "'");
  return text[0] - '0';
}

// A file name with one printf-style frame number in it: %d or %0Nd; %% is a
// percent sign.
struct NumberedName {
  std::string before, after;  // around the number, %% already made %
  int digits = 0;             // the least digits, padded with zeros

  std::string operator()(std::int64_t frame) const {
    char number[32];
    std::snprintf(number, sizeof number, "%0*lld", digits, static_cast<long long>(frame));
    return before + number + after;
  }
};

// The numbered name in `path`, if its last part holds a %.
std::optional<NumberedName> parse_numbered(const std::string& path) {
  const std::size_t name_start = path.rfind('/') + 1;
  if (path.find('%', name_start) == std::string::npos) return std::nullopt;
  NumberedName name;
  std::string* part = &name.before;
  part->assign(path, 0, name_start);
  bool found = false;
  for (std::size_t i = name_start; i < path.size(); ++i) {
    if (path[i] != '%') {
      *part += path[i];
      continue;
    }
    std::size_t end = i + 1;
    if (end < path.size() && path[end] == '%') {
      *part += '%';
      i = end;
      continue;
    }
    int digits = 0;
    if (end < path.size() && path[end] == '0') {
      ++end;
      if (end < path.size() && path[end] >= '1' && path[end] <= '9') digits = path[end++] - '0';
    }
    if (end >= path.size() || path[end] != 'd' || found)
      usage_error("'" + path + "' must hold one frame number, %d or %0Nd with N from 1 to 9 (and %% for a %)");
    found = true;
    name.digits = digits;
    part = &name.after;
    i = end;
  }
  if (!found) return std::nullopt;
  return name;
}

enum class Format { png, png_series, gif, webp, planes, mp4, webm, mkv, text };

struct Selection {
  std::int64_t first = 0, last = 0;
  bool animated = false;
};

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
void export_animation(const Selection& selection, Writer& writer) {
  exporter::FramePlan plan(selection.first, selection.last);
  std::vector<std::uint8_t> values(screen::pixels);
  exporter::Progress progress(plan.size());
  run_frames(selection.first, selection.last, [&](std::int64_t frame, const pc::Machine& machine) {
    const std::int64_t index = plan.index_of(frame);
    if (index < 0) return;
    exporter::screen_values(machine, values.data());
    writer.add_frame(values.data(), exporter::colours_of(machine), plan[index].delay_cs);
    progress.update(index + 1);
  });
  progress.finish();
  writer.finish();
}

void export_video(const Selection& selection, video::Codec codec, int scale, const std::string& output) {
  video::VideoWriter writer(output, codec, screen::width, screen::height, scale);
  std::vector<std::uint8_t> values(screen::pixels);
  exporter::Progress progress(selection.last - selection.first + 1);
  run_frames(selection.first, selection.last, [&](std::int64_t, const pc::Machine& machine) {
    exporter::screen_values(machine, values.data());
    writer.add_frame(values.data(), exporter::colours_of(machine));
    progress.update(writer.frames_coded());
  });
  writer.finish();
  progress.update(writer.frames_coded());
  progress.finish();
}

void export_series(const Selection& selection, const NumberedName& name, int scale) {
  exporter::Progress progress(selection.last - selection.first + 1);
  run_frames(selection.first, selection.last, [&](std::int64_t frame, const pc::Machine& machine) {
    const std::vector<std::uint32_t> pixels = exporter::screen_pixels(machine);
    exporter::write_png(name(frame), pixels.data(), screen::width, screen::height, scale);
    progress.update(frame - selection.first + 1);
  });
}

void export_still(std::int64_t frame, Format format, int scale, const std::string& output) {
  run_frames(frame, frame, [&](std::int64_t, const pc::Machine& machine) {
    if (format == Format::png) {
      std::vector<std::uint32_t> pixels = exporter::screen_pixels(machine);
      exporter::write_png(output, pixels.data(), screen::width, screen::height, scale);
    } else if (format == Format::planes) {
      exporter::write_planes(output, machine);
    } else {
      exporter::write_text(output, machine);
    }
  });
}

struct Format_name {
  const char* extension;
  Format format;
};
constexpr Format_name extensions[] = {{".png", Format::png},       {".gif", Format::gif},   {".webp", Format::webp},
                                      {".mp4", Format::mp4},       {".webm", Format::webm}, {".mkv", Format::mkv},
                                      {".planes", Format::planes}, {".txt", Format::text}};

bool is_video(Format format) { return format == Format::mp4 || format == Format::webm || format == Format::mkv; }

}  // namespace

int main(int argc, char** argv) {
  process::ignore_closed_pipes();
  Selection selection;
  int selections = 0;
  std::optional<int> scale;
  bool lossless = false;
  std::optional<std::string> output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --name=value, -oFILE, or the value as the next argument.
    std::string name = arg;
    std::optional<std::string> attached;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      name = arg.substr(0, arg.find('='));
      attached = arg.substr(arg.find('=') + 1);
    } else if (arg.size() > 2 && arg.rfind("-o", 0) == 0) {
      name = "-o";
      attached = arg.substr(2);
    }
    auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= argc) usage_error(name + " needs a value");
      return argv[++i];
    };
    auto no_value = [&] {
      if (attached) usage_error(name + " takes no value");
    };
    if (name == "--help" || name == "-h") {
      no_value();
      std::fputs(usage_text, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (name == "--version") {
      no_value();
      return version::print("advert-export");
    } else if (name == "--frame") {
      selection.first = selection.last = parse_frame(value());
      selection.animated = false;
      ++selections;
    } else if (name == "--frames") {
      parse_range(value(), selection.first, selection.last);
      selection.animated = true;
      ++selections;
    } else if (name == "--loop") {
      no_value();
      selection = {exporter::loop_first_frame, exporter::loop_last_frame, true};
      ++selections;
    } else if (name == "--scale") {
      if (scale) usage_error("--scale is given twice");
      scale = parse_scale(value());
    } else if (name == "--lossless") {
      no_value();
      lossless = true;
    } else if (name == "-o" || name == "--output") {
      if (output) usage_error("-o is given twice: one output a run");
      output = value();
      if (output->empty()) usage_error("-o needs a file name");
    } else {
      usage_error("unknown option '" + arg + "'");
    }
  }
  if (!output) usage_error("-o FILE is required");
  std::optional<Format> found;
  for (const Format_name& known : extensions)
    if (ends_with(*output, known.extension)) found = known.format;
  if (!found)
    usage_error("cannot tell the format of '" + *output +
                "': use .png, .gif, .webp, .mp4, .webm, .mkv, .planes or .txt");
  Format format = *found;
  std::optional<NumberedName> numbered;
  if (format == Format::png) numbered = parse_numbered(*output);
  if (numbered) format = Format::png_series;

  if (format == Format::text) {
    if (selections > 0) usage_error("a .txt output takes no frame: the text stands unchanged from start-up on");
  } else if (selections == 0) {
    usage_error("one of --frame, --frames or --loop is required");
  }
  if (selections > 1) usage_error("give only one of --frame, --frames and --loop");
  if (selection.animated && (format == Format::png || format == Format::planes))
    usage_error(
        "--frames and --loop write many frames: use .gif, .webp, .mp4, .webm, .mkv or a numbered .png "
        "such as f%04d.png");
  if (!selection.animated && is_video(format))
    usage_error("a video needs --frames A-B or --loop, not --frame N: use .png or .gif for one picture");
  if (scale && (format == Format::planes || format == Format::text))
    usage_error(std::string("--scale does not apply to ") + (format == Format::text ? ".txt" : ".planes") + " output");
  if (lossless && format != Format::mp4 && format != Format::mkv)
    usage_error("--lossless applies to .mp4 and .mkv video (the other formats are lossless or lossy by nature)");
  if (format == Format::mkv && !lossless) usage_error("a .mkv output is FFV1 without loss: add --lossless");

  try {
    const int chosen_scale = scale.value_or(is_video(format) ? video_scale : 1);
    switch (format) {
      case Format::gif: {
        exporter::GifWriter gif(*output, screen::width, screen::height, chosen_scale);
        export_animation(selection, gif);
        break;
      }
      case Format::webp: {
        exporter::WebpWriter webp(*output, screen::width, screen::height, chosen_scale);
        export_animation(selection, webp);
        break;
      }
      case Format::mp4:
        export_video(selection, lossless ? video::Codec::h264_lossless : video::Codec::h264, chosen_scale, *output);
        break;
      case Format::webm:
        export_video(selection, video::Codec::vp9, chosen_scale, *output);
        break;
      case Format::mkv:
        export_video(selection, video::Codec::ffv1, chosen_scale, *output);
        break;
      case Format::png_series:
        export_series(selection, *numbered, chosen_scale);
        break;
      default:
        export_still(selection.first, format, chosen_scale, *output);
    }
  } catch (const exporter::WriteError& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
