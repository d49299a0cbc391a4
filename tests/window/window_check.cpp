// SPDX-License-Identifier: MIT
// Checks what advert showed and wrote, for the window tests:
//   window_check picture SHOT.xwd [OUT.png]
//     SHOT.xwd (an xwd dump of the window) is the software PC's screen of one
//     frame, scaled by a whole multiple and centred on black; OUT.png gets the
//     picture found in it.
//   window_check picture-without-text SHOT.xwd [OUT.png]
//     the same, with the text left out of the screen (planes 0-2 unseen)
//   window_check smooth SHOT.xwd
//     SHOT.xwd, a window smaller than 640x480, is the screen of one frame
//     scaled down smoothly to fit (each pixel the average of what it
//     covers), centred on black
//   window_check drawn SHOT.xwd
//     the window shows anything but black
//   window_check red SHOT.xwd
//     the window shows some red: the advertisement's palette is there
//   window_check message FILE
//     FILE holds exactly the advertisement text.
//   window_check icon NET_WM_ICON.txt ICON.png
//     the window's icon (xprop -notype 32c _NET_WM_ICON) is ICON.png's picture
// Each may start with --message BOARD: the program shows the board's own
// text file BOARD in place of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/formats/png.h"
#include "frontends/formats/png_reading.h"
#include "frontends/message_file/message_file.h"
#include "frontends/placement/placement.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"
#include "tests/support/files.h"
#include "tests/support/reference.h"
#include "tests/support/xwd.h"

namespace {

constexpr std::int64_t last_candidate_frame = 200'000;
constexpr std::int64_t first_steady_frame = 220;

struct Failure {
  std::string message;
};

std::vector<std::uint8_t> read_file(const std::string& path) {
  auto bytes = files::read(path);
  if (!bytes) throw Failure{"cannot read " + path};
  return *bytes;
}

// The window dump as 0xAARRGGBB pixels. The window system's own pixels are
// 32 bits, and the dump must hold the whole window.
struct Xwd {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

Xwd parse_xwd(const std::vector<std::uint8_t>& file) {
  std::string error;
  std::optional<xwd::Image> image = xwd::parse(file, error);
  if (!image) throw Failure{"not an xwd file: " + error};
  if (image->bits_per_pixel != 32)
    throw Failure{"expected a 32-bit ZPixmap, got " + std::to_string(image->bits_per_pixel) + " bits a pixel"};
  if (image->window_width != image->width || image->window_height != image->height)
    throw Failure{"the dump holds " + std::to_string(image->width) + "x" + std::to_string(image->height) + " of a " +
                  std::to_string(image->window_width) + "x" + std::to_string(image->window_height) +
                  " window: it reaches beyond the screen"};
  Xwd shot{image->width, image->height, std::move(image->rgb)};
  for (std::uint32_t& pixel : shot.pixels) pixel |= 0xFF000000;
  return shot;
}

// The 640x480 picture inside the window: every pixel of each scale x scale
// block alike, black around it.
std::vector<std::uint32_t> picture_in(const Xwd& shot, int& scale) {
  placement::PictureRect rect = placement::picture_rect(shot.width, shot.height);
  if (rect.width % screen::width != 0 || rect.width / screen::width != rect.height / screen::height)
    throw Failure{"a " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
                  " window does not hold the picture at a whole scale"};
  scale = rect.width / screen::width;
  std::vector<std::uint32_t> picture(screen::pixels);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      std::uint32_t pixel = shot.pixels[std::size_t(y) * shot.width + x];
      int px = x - rect.x, py = y - rect.y;
      bool inside = px >= 0 && py >= 0 && px < rect.width && py < rect.height;
      if (!inside) {
        if (pixel != 0xFF000000)
          throw Failure{"bar pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not black"};
        continue;
      }
      std::uint32_t& target = picture[(py / scale) * screen::width + px / scale];
      if (px % scale == 0 && py % scale == 0)
        target = pixel;
      else if (target != pixel)
        throw Failure{"pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") breaks its scaled block"};
    }
  }
  return picture;
}

// Plane 3 as the picture shows it, from the colours of the values that can
// appear; fails where a colour does not tell whether bit 3 is set.
std::vector<std::uint8_t> effect_plane_of(const std::vector<std::uint32_t>& picture, const pc::ColourTable& colours,
                                          const bool (&appears)[16]) {
  std::vector<std::uint8_t> plane(screen::plane_bytes, 0);
  for (int i = 0; i < screen::pixels; ++i) {
    bool with = false, without = false;
    for (int value = 0; value < 16; ++value) {
      if (!appears[value] || colours[value] != picture[i]) continue;
      (value & 8 ? with : without) = true;
    }
    if (with == without)
      throw Failure{"pixel (" + std::to_string(i % screen::width) + ", " + std::to_string(i / screen::width) +
                    ") has colour " + std::to_string(picture[i]) + ", which does not tell the band"};
    if (with) plane[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
  return plane;
}

struct Found {
  std::int64_t frame;
};

int check_picture(const std::string& shot_path, const std::string& png_path, bool with_text) {
  Xwd shot = parse_xwd(read_file(shot_path));
  int scale = 0;
  std::vector<std::uint32_t> picture = picture_in(shot, scale);
  if (!png_path.empty()) formats::write_png(png_path, picture.data(), screen::width, screen::height);

  // The headless run's frames are what the window must have shown: find the
  // one whose band plane the picture shows, then compare every pixel.
  std::vector<std::uint8_t> shown_plane;
  std::int64_t frame = -1;
  std::size_t differing = 0;
  try {
    pc::run_headless(0, last_candidate_frame, [&](std::int64_t n, const pc::Machine& machine) {
      if (shown_plane.empty()) {
        // Only plane 3 changes after start-up: a value can appear if it, or
        // it with bit 3 flipped, is on the first screen.
        std::vector<std::uint8_t> values(screen::pixels);
        machine.screen_values(values.data());
        bool appears[16] = {};
        for (std::uint8_t value : values) {
          std::uint8_t seen = with_text ? value : value & 8;
          appears[seen] = appears[seen ^ 8] = true;
        }
        const pc::ColourTable colours = machine.colour_table();
        shown_plane = effect_plane_of(picture, colours, appears);
      }
      if (std::memcmp(machine.memory.planes[3], shown_plane.data(), screen::plane_bytes) != 0) return;
      std::vector<std::uint32_t> expected(screen::pixels);
      machine.scan_out(expected.data());
      if (!with_text) {
        std::vector<std::uint8_t> values(expected.size());
        machine.screen_values(values.data());
        const pc::ColourTable colours = machine.colour_table();
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = colours[values[i] & 8];
      }
      for (std::size_t i = 0; i < expected.size(); ++i) differing += expected[i] != picture[i];
      throw Found{n};
    });
  } catch (const Found& found) {
    frame = found.frame;
  }
  if (frame < 0) throw Failure{"the bands match no frame up to " + std::to_string(last_candidate_frame)};
  if (differing != 0)
    throw Failure{"the bands are frame " + std::to_string(frame) + "'s but " + std::to_string(differing) +
                  " pixels differ from its screen"};
  // Once settled, the bands also follow the closed-form widths of the frame.
  bool steady = frame >= first_steady_frame;
  if (steady &&
      shown_plane != reference::steady_plane(reference::frame_phase_a(frame), reference::frame_phase_b(frame)))
    throw Failure{"frame " + std::to_string(frame) + "'s bands differ from their closed-form widths"};
  std::printf("picture%s: frame %lld at scale %d in a %dx%d window%s\n", with_text ? "" : " without text",
              static_cast<long long>(frame), scale, shot.width, shot.height,
              steady ? ", bands as the closed-form widths" : "");
  return 0;
}

// The text the program prints: its own, or the board's that --message loaded.
message_file::Message shown_message = message_file::stock();
// Smaller than the picture: the scale that fits both ways, each side
// rounded to whole pixels, centred.
struct SmoothPlace {
  int x, y, width, height;
};

SmoothPlace smooth_place(int window_width, int window_height) {
  double scale = std::min(window_width / double(screen::width), window_height / double(screen::height));
  int width = int(std::lround(screen::width * scale)), height = int(std::lround(screen::height * scale));
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

// The average colour of the part of the screen that pixel (i, j) of a
// width x height picture covers, each screen pixel weighed by the area of
// it inside.
std::uint32_t covered_average(const std::vector<std::uint32_t>& screen_pixels, int width, int height, int i, int j) {
  double step_x = double(screen::width) / width, step_y = double(screen::height) / height;
  double x0 = i * step_x, x1 = (i + 1) * step_x, y0 = j * step_y, y1 = (j + 1) * step_y;
  double sum[3] = {}, area = 0;
  for (int y = int(y0); y < screen::height && y < y1; ++y) {
    double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
    for (int x = int(x0); x < screen::width && x < x1; ++x) {
      double w = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
      std::uint32_t p = screen_pixels[std::size_t(y) * screen::width + x];
      for (int c = 0; c < 3; ++c) sum[c] += w * h * (p >> (16 - 8 * c) & 0xFF);
      area += w * h;
    }
  }
  std::uint32_t pixel = 0xFF000000;
  for (int c = 0; c < 3; ++c) pixel |= std::uint32_t(std::lround(sum[c] / area)) << (16 - 8 * c);
  return pixel;
}

int channel_difference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

int check_smooth(const std::string& shot_path) {
  constexpr std::int64_t period_end = 2267;  // from frame 220 on, every picture is one of 220 to 2267
  constexpr int tolerance = 3;               // levels of 255 a channel: rounding
  constexpr int sample_rows = 16;
  Xwd shot = parse_xwd(read_file(shot_path));
  if (shot.width >= screen::width && shot.height >= screen::height)
    throw Failure{"the window is not smaller than the picture"};
  SmoothPlace place = smooth_place(shot.width, shot.height);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      bool inside = x >= place.x && y >= place.y && x < place.x + place.width && y < place.y + place.height;
      if (!inside && shot.pixels[std::size_t(y) * shot.width + x] != 0xFF000000)
        throw Failure{"bar pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not black"};
    }
  auto shown = [&](int i, int j) { return shot.pixels[std::size_t(place.y + j) * shot.width + place.x + i]; };
  // The frame that differs least on a few rows, then every pixel of it.
  std::int64_t best = -1;
  long best_score = -1;
  std::vector<std::uint32_t> best_pixels;
  pc::run_headless(0, period_end, [&](std::int64_t n, const pc::Machine& machine) {
    std::vector<std::uint32_t> pixels(screen::pixels);
    machine.scan_out(pixels.data());
    long score = 0;
    for (int k = 0; k < sample_rows; ++k) {
      int j = (2 * k + 1) * place.height / (2 * sample_rows);
      for (int i = 0; i < place.width; ++i)
        score += channel_difference(covered_average(pixels, place.width, place.height, i, j), shown(i, j));
    }
    if (best < 0 || score < best_score) {
      best = n;
      best_score = score;
      best_pixels = std::move(pixels);
    }
  });
  int most = 0;
  for (int j = 0; j < place.height; ++j)
    for (int i = 0; i < place.width; ++i)
      most = std::max(most,
                      channel_difference(covered_average(best_pixels, place.width, place.height, i, j), shown(i, j)));
  if (most > tolerance)
    throw Failure{"nearest is frame " + std::to_string(best) + ", but a channel differs by " + std::to_string(most) +
                  " from its screen scaled down"};
  std::printf("smooth: frame %lld scaled to %dx%d at (%d, %d) in a %dx%d window, channels within %d\n",
              static_cast<long long>(best), place.width, place.height, place.x, place.y, shot.width, shot.height, most);
  return 0;
}

int check_message(const std::string& path) {
  std::vector<std::uint8_t> bytes = read_file(path);
  const auto end = std::find(shown_message.begin(), shown_message.end(), '$');
  std::vector<std::uint8_t> expected(shown_message.begin(), end);
  if (bytes != expected) {
    std::size_t at = 0;
    while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at]) ++at;
    throw Failure{path + " holds " + std::to_string(bytes.size()) + " bytes, not the " +
                  std::to_string(expected.size()) + " of the text; first difference at byte " + std::to_string(at)};
  }
  std::printf("message: %zu bytes as the text\n", bytes.size());
  return 0;
}

// `property` is xprop's "-notype 32c _NET_WM_ICON" line: width, height, then
// 0xAARRGGBB pixels row by row; its first icon must be `icon_png`'s picture.
int check_icon(const std::string& property, const std::string& icon_png) {
  std::vector<std::uint8_t> text = read_file(property);
  std::string line(text.begin(), text.end());
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) throw Failure{"no _NET_WM_ICON in " + property + ": " + line};
  std::vector<std::uint64_t> words;
  for (const char* at = line.c_str() + equals + 1; *at;) {
    char* end = nullptr;
    const unsigned long long word = std::strtoull(at, &end, 0);
    if (end == at) break;
    words.push_back(word);
    at = end;
    while (*at == ',' || *at == ' ') ++at;
  }
  const png_reading::Image icon = png_reading::read(icon_png);
  if (words.size() < 2 || words[0] != std::uint64_t(icon.width) || words[1] != std::uint64_t(icon.height))
    throw Failure{"the window's first icon is not " + std::to_string(icon.width) + "x" + std::to_string(icon.height)};
  if (words.size() < 2 + icon.pixels.size()) throw Failure{"the window's icon is cut short"};
  std::size_t differing = 0;
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) differing += words[2 + i] != icon.pixels[i];
  if (differing != 0) throw Failure{std::to_string(differing) + " pixels of the window's icon differ from " + icon_png};
  std::printf("icon: %dx%d, the picture of %s\n", icon.width, icon.height, icon_png.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 2 && args[0] == "--message") {
      shown_message = message_file::read(args[1]);
      pc::load_message(shown_message);
      args.erase(args.begin(), args.begin() + 2);
    }
    bool picture = args.size() >= 1 && (args[0] == "picture" || args[0] == "picture-without-text");
    if (picture && args.size() >= 2 && args.size() <= 3)
      return check_picture(args[1], args.size() == 3 ? args[2] : "", args[0] == "picture");
    if (args.size() == 2 && args[0] == "message") return check_message(args[1]);
    if (args.size() == 3 && args[0] == "icon") return check_icon(args[1], args[2]);
    if (args.size() == 2 && args[0] == "smooth") return check_smooth(args[1]);
    if (args.size() == 2 && args[0] == "red") {
      Xwd shot = parse_xwd(read_file(args[1]));
      bool red = std::any_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) {
        int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r >= 64 && r > 2 * g && r > 2 * b;
      });
      return red ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == "drawn") {
      Xwd shot = parse_xwd(read_file(args[1]));
      bool drawn = std::any_of(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) { return p != 0xFF000000; });
      return drawn ? 0 : 1;
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "window_check: %s\n", failure.message.c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_check: %s\n", error.what());
    return 1;
  }
  std::fputs(
      "usage: window_check [--message BOARD] picture|picture-without-text SHOT.xwd [OUT.png] | smooth SHOT.xwd |\n"
      "       drawn|red SHOT.xwd | message FILE\n"
      "       window_check icon NET_WM_ICON.txt ICON.png\n",
      stderr);
  return 2;
}
