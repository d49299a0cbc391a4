// The window's event handling on SDL's dummy video driver, fed with key
// events as SDL delivers them: what reaches the BIOS keyboard buffer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frontends/window/window_sdl.h"
#include "softpc/keyboard.h"

namespace {

struct WindowEvents : ::testing::Test {
  pc::Window window;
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
  EXPECT_EQ(buffer(), (Keys{{0x1C, 0x0D}, {0x2E, 0x03}, {0x1E, 'A'}, {0x68, 0x00}}));
}

TEST_F(WindowEvents, HeldKeysRepeat) {
  key(SDL_SCANCODE_A);
  key(SDL_SCANCODE_A, KMOD_NONE, true);
  key(SDL_SCANCODE_A, KMOD_NONE, true);
  window.pump_events(keyboard);
  EXPECT_EQ(buffer(), (Keys{{0x1E, 'a'}, {0x1E, 'a'}, {0x1E, 'a'}}));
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

TEST_F(WindowEvents, AQuitRequestIsReported) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  EXPECT_TRUE(window.pump_events(keyboard));
  EXPECT_FALSE(window.pump_events(keyboard));
}

}  // namespace
