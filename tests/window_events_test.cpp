// SPDX-License-Identifier: MIT
// The window's event handling on SDL's dummy video driver, fed with key
// events as SDL delivers them: what reaches the BIOS keyboard buffer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <ostream>
#include <vector>

#include "frontends/window/window_sdl.h"
#include "softpc/keyboard.h"
#include "tests/support/keystrokes.h"

// Last: it brings the X11 headers and their macros.
#include <SDL_syswm.h>

namespace {

struct WindowEvents : ::testing::Test {
  windowed::Window window;
  pc::Keyboard keyboard;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(window.open("advert"), "");
    window.pump_events(keyboard);
    keyboard.clear();
  }

  static void key(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::vector<pc::Keystroke> buffer() {
    std::vector<pc::Keystroke> keys;
    while (keyboard.size() > 0) keys.push_back(keyboard.read());
    return keys;
  }
};

using Keys = std::vector<pc::Keystroke>;

TEST_F(WindowEvents, KeyPressesBecomeKeystrokes) {
  key(SDL_SCANCODE_RETURN);
  key(SDL_SCANCODE_C, KMOD_LCTRL);
  key(SDL_SCANCODE_A, KMOD_RSHIFT);
  key(SDL_SCANCODE_F1, KMOD_LALT);
  EXPECT_FALSE(window.pump_events(keyboard));
  EXPECT_EQ(buffer(), (Keys{keystrokes::enter, keystrokes::ctrl_c, {0x1E, 'A'}, {0x68, 0x00}}));
}

TEST_F(WindowEvents, HeldKeysRepeat) {
  key(SDL_SCANCODE_A);
  key(SDL_SCANCODE_A, KMOD_NONE, true);
  key(SDL_SCANCODE_A, KMOD_NONE, true);
  window.pump_events(keyboard);
  EXPECT_EQ(buffer(), (Keys{keystrokes::letter_a, keystrokes::letter_a, keystrokes::letter_a}));
}

TEST_F(WindowEvents, TheWindowsOwnKeysAndModifiersAloneStoreNothing) {
  key(SDL_SCANCODE_F11);
  key(SDL_SCANCODE_F11);
  key(SDL_SCANCODE_RETURN, KMOD_LALT);
  key(SDL_SCANCODE_RETURN, KMOD_RALT);
  key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  key(SDL_SCANCODE_RCTRL, KMOD_RCTRL);
  key(SDL_SCANCODE_LALT, KMOD_LALT);
  key(SDL_SCANCODE_CAPSLOCK, KMOD_CAPS);
  window.pump_events(keyboard);
  EXPECT_EQ(buffer(), Keys{});
}

TEST_F(WindowEvents, LockKeysChangeWhatIsStored) {
  key(SDL_SCANCODE_Q, KMOD_CAPS);
  key(SDL_SCANCODE_KP_7, KMOD_NUM);
  key(SDL_SCANCODE_KP_7);
  window.pump_events(keyboard);
  EXPECT_EQ(buffer(), (Keys{{0x10, 'Q'}, {0x47, '7'}, {0x47, 0x00}}));
}

TEST_F(WindowEvents, CtrlBreakEmptiesTheBufferFirst) {
  key(SDL_SCANCODE_A);
  key(SDL_SCANCODE_B);
  key(SDL_SCANCODE_PAUSE, KMOD_LCTRL);
  window.pump_events(keyboard);
  EXPECT_EQ(buffer(), (Keys{{0x00, 0x00}}));
}

TEST_F(WindowEvents, AFullBufferLosesFurtherKeys) {
  for (int i = 0; i < 20; ++i) key(SDL_SCANCODE_Z);
  window.pump_events(keyboard);
  EXPECT_EQ(keyboard.size(), pc::keyboard_capacity);
}

// Events as SDL's X11 driver delivers them: each X event as an
// SDL_SYSWMEVENT, followed by the SDL event that SDL makes of it.
struct XKey {
  unsigned keycode;  // the X server's, as on an evdev keymap
  SDL_Scancode scancode;
};
constexpr XKey x_return{36, SDL_SCANCODE_RETURN};
constexpr XKey x_space{65, SDL_SCANCODE_SPACE};
constexpr XKey x_a{38, SDL_SCANCODE_A};

struct XStep {
  enum Kind {
    focus_in,      // FocusIn and the KeymapNotify that follows it
    pointer_in,    // EnterNotify and the KeymapNotify that follows it
    focus_out,     // FocusOut
    press,         // KeyPress: a key goes down, SDL reports a press
    first_repeat,  // KeyPress of a key SDL did not see go down: a press to SDL too
    repeat,        // KeyPress of a key SDL holds: SDL reports a repeat
    release,       // KeyRelease of a key SDL holds
    quiet_release  // KeyRelease of a key SDL never saw go down: SDL reports nothing
  } kind;
  XKey key{};
  std::vector<XKey> held{};  // for focus_in and pointer_in
};

struct FocusCase {
  const char* name;
  std::vector<XStep> steps;
  Keys stored;
};
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class KeysAndFocus : public WindowEvents, public ::testing::WithParamInterface<FocusCase> {
 protected:
  std::deque<SDL_SysWMmsg> messages;  // alive until the events are taken

  void x_event(int type, unsigned keycode = 0, const std::vector<XKey>& held = {}) {
    SDL_SysWMmsg& message = messages.emplace_back();
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    XEvent& x = message.msg.x11.event;
    x.type = type;
    if (type == KeyPress || type == KeyRelease) x.xkey.keycode = keycode;
    for (XKey key : held) x.xkeymap.key_vector[key.keycode / 8] |= static_cast<char>(1 << (key.keycode % 8));
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &message;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void sdl_event(Uint32 type, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, bool repeat = false,
                        Uint8 window_event = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_WINDOWEVENT) {
      event.window.event = window_event;
    } else {
      event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.key.repeat = repeat;
      event.key.keysym.scancode = scancode;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void run(const XStep& step) {
    switch (step.kind) {
      case XStep::focus_in:
        x_event(FocusIn);
        x_event(KeymapNotify, 0, step.held);
        sdl_event(SDL_WINDOWEVENT, SDL_SCANCODE_UNKNOWN, false, SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
      case XStep::pointer_in:
        x_event(EnterNotify);
        x_event(KeymapNotify, 0, step.held);
        sdl_event(SDL_WINDOWEVENT, SDL_SCANCODE_UNKNOWN, false, SDL_WINDOWEVENT_ENTER);
        break;
      case XStep::focus_out:
        x_event(FocusOut);
        sdl_event(SDL_WINDOWEVENT, SDL_SCANCODE_UNKNOWN, false, SDL_WINDOWEVENT_FOCUS_LOST);
        break;
      case XStep::press:
      case XStep::first_repeat:
      case XStep::repeat:
        x_event(KeyPress, step.key.keycode);
        sdl_event(SDL_KEYDOWN, step.key.scancode, step.kind == XStep::repeat);
        break;
      case XStep::release:
        x_event(KeyRelease, step.key.keycode);
        sdl_event(SDL_KEYUP, step.key.scancode);
        break;
      case XStep::quiet_release:
        x_event(KeyRelease, step.key.keycode);
        break;
    }
  }
};

TEST_P(KeysAndFocus, OnlyKeysThatGoDownWithFocusCount) {
  for (const XStep& step : GetParam().steps) {
    run(step);
    window.pump_events(keyboard);
  }
  EXPECT_EQ(buffer(), GetParam().stored);
}

using keystrokes::enter;
using keystrokes::letter_a;
constexpr pc::Keystroke space{0x39, ' '};

INSTANTIATE_TEST_SUITE_P(
    Table, KeysAndFocus,
    ::testing::Values(
        // Held down as the window opened and let go later: the X server's
        // repeats reach the window, the first one as a press to SDL.
        FocusCase{"HeldAcrossFocusStoresNothing",
                  {{XStep::focus_in, {}, {x_return}},
                   {XStep::first_repeat, x_return},
                   {XStep::repeat, x_return},
                   {XStep::repeat, x_return},
                   {XStep::release, x_return}},
                  {}},
        FocusCase{"ItsNextPressCounts",
                  {{XStep::focus_in, {}, {x_return}},
                   {XStep::first_repeat, x_return},
                   {XStep::release, x_return},
                   {XStep::press, x_return}},
                  {enter}},
        FocusCase{"LetGoBeforeItRepeatsItsNextPressCounts",
                  {{XStep::focus_in, {}, {x_space}}, {XStep::quiet_release, x_space}, {XStep::press, x_space}},
                  {space}},
        FocusCase{"OtherKeysCountMeanwhile",
                  {{XStep::focus_in, {}, {x_return}},
                   {XStep::press, x_a},
                   {XStep::first_repeat, x_return},
                   {XStep::repeat, x_a}},
                  {letter_a, letter_a}},
        // The pointer entering the window reports the keys held too.
        FocusCase{"AKeyPressedWithFocusRepeatsOnAsThePointerEnters",
                  {{XStep::focus_in}, {XStep::press, x_a}, {XStep::pointer_in, {}, {x_a}}, {XStep::repeat, x_a}},
                  {letter_a, letter_a}},
        // SDL lets go of every key when focus leaves.
        FocusCase{"HeldWhileFocusLeavesAndComesBackStoresNothingMore",
                  {{XStep::focus_in},
                   {XStep::press, x_a},
                   {XStep::focus_out},
                   {XStep::focus_in, {}, {x_a}},
                   {XStep::first_repeat, x_a},
                   {XStep::release, x_a},
                   {XStep::press, x_a}},
                  {letter_a, letter_a}}),
    [](const ::testing::TestParamInfo<FocusCase>& test) { return test.param.name; });

// F11 and Alt+Enter switch full screen, the pointer hidden there, shown in a
// window; a held key switches once.
TEST_F(WindowEvents, FullScreenHidesThePointer) {
  EXPECT_FALSE(window.is_full_screen());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  key(SDL_SCANCODE_F11);
  key(SDL_SCANCODE_F11, KMOD_NONE, true);
  window.pump_events(keyboard);
  EXPECT_TRUE(window.is_full_screen());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  key(SDL_SCANCODE_RETURN, KMOD_RALT);
  window.pump_events(keyboard);
  EXPECT_FALSE(window.is_full_screen());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(buffer(), Keys{});
}

TEST(WindowFullScreen, StartsThereWithThePointerHidden) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  windowed::Window window;
  ASSERT_EQ(window.open("advert", true), "");
  EXPECT_TRUE(window.is_full_screen());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  pc::Keyboard keyboard;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_F11;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  window.pump_events(keyboard);
  EXPECT_FALSE(window.is_full_screen());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowEvents, AQuitRequestIsReported) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  EXPECT_TRUE(window.pump_events(keyboard));
  EXPECT_FALSE(window.pump_events(keyboard));
}

}  // namespace
