// advert-export: renders the advertisement headless and writes what was on
// the screen to a file.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hosted/machine.h"
#include "tools/export/headless.h"
#include "tools/export/image_files.h"

namespace {

// Turns a command line into one exported frame. Arguments are read left to right and checked, and
// the output format is picked from the file name before the machine runs, so a bad command line
// fails without any rendering. A callback then writes the screen as a PNG or as raw planes. Bad
// usage ends with status 2, a reported write error with 1.
constexpr const char* usage_text =
    "usage: advert-export --frame N -o FILE\n"
    "\n"
    "Runs the advertisement headless and writes the screen after frame N\n"
    "(0 = after start-up, 1 = the first animation step) to FILE:\n"
    "  FILE.png     the 640x480 picture\n"
    "  FILE.planes  the four bit-planes raw, 4 x 38,400 bytes, plane 0 first\n"
    "\n"
    "options:\n"
    "  --frame N    the frame to export (N >= 0)\n"
    "  -o FILE      the output file\n"
    "  --help       this text\n";

// Being noreturn lets callers go on without a fallback value, as where the format stays unset for
// an unknown suffix.
[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "advert-export: %s\n%s", message.c_str(), usage_text);
  std::exit(2);
}

bool ends_with(const std::string& text, const std::string& suffix) {
  // The size test must come first: for a shorter text the unsigned subtraction would wrap and
  // compare would throw.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::int64_t parse_frame(const std::string& text) {
  // strtoull would accept leading blanks and a sign, and wrap "-1" to a huge value, so only digits
  // pass.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    usage_error("--frame takes a whole number >= 0, not '" + text + "'");
  // strtoull sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > 1'000'000'000'000ULL) usage_error("--frame " + text + " is too large");
  return static_cast<std::int64_t>(value);
}

enum class Format { png, planes };

}  // namespace

int main(int argc, char** argv) {
  // -1 means not given; parse_frame cannot return a negative.
  std::int64_t frame = -1;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage_error(arg + " needs a value");
      // Advancing i here keeps the loop from reading the value as an option.
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_text, stdout);
      return 0;
    } else if (arg == "--frame") {
      frame = parse_frame(value());
    } else if (arg == "-o" || arg == "--output") {
      output = value();
    } else {
      usage_error("unknown option '" + arg + "'");
    }
  }
  if (frame < 0) usage_error("--frame is required");
  if (output.empty()) usage_error("-o FILE is required");
  Format format;
  if (ends_with(output, ".png"))
    format = Format::png;
  else if (ends_with(output, ".planes"))
    format = Format::planes;
  else
    usage_error("cannot tell the format of '" + output + "': use .png or .planes");

  try {
    exporter::run_frames(frame, frame, [&](std::int64_t, const pc::Machine& machine) {
      if (format == Format::png) {
        std::vector<std::uint32_t> pixels = exporter::screen_pixels(machine);
        exporter::write_png(output, pixels.data(), pc::screen_width, pc::screen_height);
      } else {
        exporter::write_planes(output, machine);
      }
    });
  } catch (const exporter::WriteError& error) {
    std::fprintf(stderr, "advert-export: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
