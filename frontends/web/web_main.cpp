// SPDX-License-Identifier: MIT
// The advertisement in a web page: the core on the software PC, compiled to
// WebAssembly and driven by the page's script (page.js). The page asks for
// the frames that its clock has reached, a display refresh at a time; this
// side runs them and keeps the picture as canvas image data.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "frontends/formats/ansi_file.h"
#include "frontends/web/dom_keys.h"
#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/keys.h"
#include "softpc/program.h"
#include "softpc/scan_out_cache.h"

namespace {

constexpr int picture_words = screen::pixels;
constexpr int key_code_capacity = 32;
constexpr std::int64_t ns_per_ms = 1'000'000;

// Modifier bits of a press, as the page passes them.
enum Modifier : int { shift = 1, ctrl = 2, alt = 4, caps_lock = 8, num_lock = 16 };

std::uint32_t picture[picture_words];
char key_code[key_code_capacity];
char message[advert::message_length + 1];
pc::ScanOutCache cache;
bool picture_changed = false;
std::int64_t shown_frame = -1;
formats::ansi_file::Screen ansi_screen;

void take_picture(const pc::Machine& machine) {
  cache.draw(machine, {picture, screen::width, 1, true});
  picture_changed = true;
}

// The program running live on the page's clock.
struct LiveRun {
  pc::VirtualClock clock;
  pc::SteppedRun run{clock, pc::FrameRange{}, [](std::int64_t frame, pc::Machine& machine) {
                       take_picture(machine);
                       shown_frame = frame;
                     }};
  bool end_shown = false;
};
std::unique_ptr<LiveRun> live;

std::optional<pc::keys::KeyPress> press_of(int length, int modifiers) {
  if (length < 0 || length > key_code_capacity) return std::nullopt;
  std::optional<std::uint16_t> usage = web::usage_of(std::string_view(key_code, static_cast<std::size_t>(length)));
  if (!usage) return std::nullopt;
  pc::keys::KeyPress press;
  press.usage = *usage;
  press.shift = modifiers & shift;
  press.ctrl = modifiers & ctrl;
  press.alt = modifiers & alt;
  press.caps_lock = modifiers & caps_lock;
  press.num_lock = modifiers & num_lock;
  return press;
}

}  // namespace

extern "C" {

// The picture as 640x480 pixels of bytes R, G, B, A.
EMSCRIPTEN_KEEPALIVE void* advert_picture() { return picture; }
// Where the page writes a key's KeyboardEvent.code (ASCII) before advert_press.
EMSCRIPTEN_KEEPALIVE char* advert_key_code() { return key_code; }

// Where the page writes a board's message, and how many bytes it takes.
EMSCRIPTEN_KEEPALIVE char* advert_message() { return message; }
EMSCRIPTEN_KEEPALIVE int advert_message_capacity() { return sizeof message; }

// Makes every run from now on print the message the page wrote, as patching
// the program file would. False, and nothing changes, unless the page wrote
// `length` bytes that end in the display string's "$" and hold no other.
EMSCRIPTEN_KEEPALIVE int advert_load_message(int length) {
  if (length != static_cast<int>(sizeof message) || std::count(message, message + length, '$') != 1 ||
      message[advert::message_length] != '$')
    return false;
  pc::load_message(message);
  return true;
}

// Computes frames 0 to `frame` headless and keeps frame `frame` as the picture.
EMSCRIPTEN_KEEPALIVE void advert_show_frame(int frame) {
  live.reset();
  pc::run_headless(frame, frame, [](std::int64_t n, const pc::Machine& machine) {
    cache.forget();
    take_picture(machine);
    shown_frame = n;
  });
}

// Computes frames 0 to `frame` headless and returns the screen of frame
// `frame` as ANSI art is made of it: the maker hands it to its own module,
// which writes the .ans and the .utf8ans.
EMSCRIPTEN_KEEPALIVE const void* advert_screen(int frame) {
  pc::run_headless(frame, frame,
                   [](std::int64_t, const pc::Machine& machine) { formats::ansi_file::take(machine, ansi_screen); });
  return &ansi_screen;
}

// Starts the program afresh at time 0 of its clock.
EMSCRIPTEN_KEEPALIVE void advert_begin() {
  live.reset();
  shown_frame = -1;
  live = std::make_unique<LiveRun>();
  live->run.start_up();
}

// Runs the frames whose retraces begin by `ms` milliseconds of the clock.
// True when the picture changed since the last call.
EMSCRIPTEN_KEEPALIVE int advert_advance(double ms) {
  if (live && !live->run.ended()) live->run.run_until(static_cast<std::int64_t>(ms * ns_per_ms));
  if (live && live->run.ended() && !live->end_shown) {
    // What the monitor shows after the end: the empty text screen.
    take_picture(live->run.machine());
    live->end_shown = true;
  }
  bool changed = picture_changed;
  picture_changed = false;
  return changed;
}

// The number of the frame in the picture; -1 before the first.
EMSCRIPTEN_KEEPALIVE int advert_shown_frame() { return static_cast<int>(shown_frame); }
EMSCRIPTEN_KEEPALIVE int advert_ended() { return live && live->run.ended(); }

// A key press (or a typematic repeat) of the key whose code the page wrote.
// It reaches the running program as the BIOS would store it. True when the
// press makes a keystroke (modifier keys alone do not).
EMSCRIPTEN_KEEPALIVE int advert_press(int length, int modifiers) {
  std::optional<pc::keys::KeyPress> press = press_of(length, modifiers);
  if (!press || !pc::keys::translate(*press)) return false;
  if (live && !live->run.ended()) pc::keys::type(*press, live->run.machine().keyboard);
  return true;
}

// A tap on a touch screen: Enter.
EMSCRIPTEN_KEEPALIVE void advert_tap() {
  pc::keys::KeyPress press;
  press.usage = pc::keys::usage::enter;
  if (live && !live->run.ended()) pc::keys::type(press, live->run.machine().keyboard);
}
}
