// advert-export: renders the advertisement headless and writes what was on
// the screen to a file: a still, its bit-planes, or an animated GIF.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/export/gif_writer.h"
#include "frontends/export/image_files.h"
#include "frontends/export/loop_timing.h"
#include "frontends/export/progress.h"
#include "frontends/process/process.h"
#include "frontends/version/version.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"

namespace {

constexpr const char* usage_text =
    "usage: advert-export (--frame N | --frames A-B | --loop) [--scale K] -o FILE\n"
    "\n"
    "Runs the advertisement headless and writes what was on the screen to FILE,\n"
    "in the format that FILE's extension names:\n"
    "  FILE.png     the 640x480 picture after frame N\n"
    "  FILE.gif     an animation at the display's speed that repeats forever\n"
    "               (with --frame N, the one picture)\n"
    "  FILE.planes  the four bit-planes raw after frame N, 4 x 38,400 bytes,\n"
    "               plane 0 first\n"
    "\n"
    "options:\n"
    "  --frame N     the screen after frame N (0 = after start-up, 1 = the first\n"
    "                animation step)\n"
    "  --frames A-B  frames A to B (0 <= A <= B) as an animated GIF\n"
    "  --loop        frames 220 to 2267 as an animated GIF: one period of the\n"
    "                animation, whose end joins its start without a jump\n"
    "  --scale K     draw each pixel as a K x K square, K from 1 to 8 (.png, .gif)\n"
    "  -o FILE       the output file\n"
    "  --help        this text\n"
    "  --version     the program's version\n";

constexpr int largest_scale = 8;

[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "advert-export: %s\n%s", message.c_str(), usage_text);
  std::exit(2);
}

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A whole number >= 0 of at most a trillion; false if `text` is not one.
bool parse_count(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 13 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
  if (parsed > 1'000'000'000'000ULL) return false;
  value = static_cast<std::int64_t>(parsed);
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

enum class Format { png, gif, planes };

void export_gif(std::int64_t first, std::int64_t last, int scale, const std::string& output) {
  exporter::FramePlan plan(first, last);
  exporter::GifWriter gif(output, screen::width, screen::height, scale);
  std::vector<std::uint8_t> values(screen::pixels);
  exporter::Progress progress(last + 1);
  pc::run_headless(0, last, [&](std::int64_t frame, const pc::Machine& machine) {
    progress.update(frame + 1);
    std::int64_t index = plan.index_of(frame);
    if (index < 0) return;
    std::uint32_t colours[16];
    machine.colour_table(colours);
    exporter::ColourTable table;
    std::copy(std::begin(colours), std::end(colours), table.begin());
    exporter::screen_values(machine, values.data());
    gif.add_frame(values.data(), table, plan[index].delay_cs);
  });
  progress.finish();
  gif.finish();
}

void export_still(std::int64_t frame, Format format, int scale, const std::string& output) {
  exporter::Progress progress(frame + 1);
  pc::run_headless(0, frame, [&](std::int64_t shown, const pc::Machine& machine) {
    progress.update(shown + 1);
    if (shown != frame) return;
    if (format == Format::png) {
      std::vector<std::uint32_t> pixels = exporter::screen_pixels(machine);
      exporter::write_png(output, pixels.data(), screen::width, screen::height, scale);
    } else {
      exporter::write_planes(output, machine);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  process::ignore_closed_pipes();
  std::int64_t first = -1, last = -1;
  int selections = 0;
  bool animated = false;
  int scale = 1;
  bool scale_given = false;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_text, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (arg == "--version") {
      return version::print("advert-export");
    } else if (arg == "--frame") {
      first = last = parse_frame(value());
      animated = false;
      ++selections;
    } else if (arg == "--frames") {
      parse_range(value(), first, last);
      animated = true;
      ++selections;
    } else if (arg == "--loop") {
      first = exporter::loop_first_frame;
      last = exporter::loop_last_frame;
      animated = true;
      ++selections;
    } else if (arg == "--scale") {
      scale = parse_scale(value());
      scale_given = true;
    } else if (arg == "-o" || arg == "--output") {
      output = value();
    } else {
      usage_error("unknown option '" + arg + "'");
    }
  }
  if (selections == 0) usage_error("one of --frame, --frames or --loop is required");
  if (selections > 1) usage_error("give only one of --frame, --frames and --loop");
  if (output.empty()) usage_error("-o FILE is required");
  Format format;
  if (ends_with(output, ".png"))
    format = Format::png;
  else if (ends_with(output, ".gif"))
    format = Format::gif;
  else if (ends_with(output, ".planes"))
    format = Format::planes;
  else
    usage_error("cannot tell the format of '" + output + "': use .png, .gif or .planes");
  if (animated && format != Format::gif) usage_error("--frames and --loop write an animation: use a .gif output");
  if (scale_given && format == Format::planes) usage_error("--scale does not apply to .planes output");

  try {
    if (format == Format::gif)
      export_gif(first, last, scale, output);
    else
      export_still(first, format, scale, output);
  } catch (const exporter::WriteError& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
