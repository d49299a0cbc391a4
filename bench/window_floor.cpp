// SPDX-License-Identifier: MIT
// The least a window that shows a new picture every refresh can cost, to
// measure advert's window against: a 640x480 SDL window drawn through its
// window surface, as advert draws without a GPU, that wakes at every retrace
// (59.94 Hz, a sleep to an absolute time), takes its events and sends one
// 8x8 square of changed pixels. It does no other work. Ends on a key, on the
// window closed or on SIGTERM.
//   window-floor
#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t ns_per_second = 1'000'000'000;
// 1001/60000 s, as the VGA's 640x480 refresh.
constexpr std::int64_t frame_ns_numerator = ns_per_second * 1001;
constexpr std::int64_t frame_ns_denominator = 60000;
constexpr int square = 8;

volatile std::sig_atomic_t ending = 0;
extern "C" void end_soon(int) { ending = 1; }

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * ns_per_second + ts.tv_nsec;
}

void sleep_until(std::int64_t time) {
  timespec ts{static_cast<time_t>(time / ns_per_second), static_cast<long>(time % ns_per_second)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

bool pump() {
  SDL_Event event;
  bool end = false;
  while (SDL_PollEvent(&event))
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN) end = true;
  return end;
}

}  // namespace

int main() {
  std::signal(SIGTERM, end_soon);
  std::signal(SIGINT, end_soon);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("window-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "window-floor: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
  const std::int64_t start = now_ns();
  for (std::int64_t frame = 1; !ending; ++frame) {
    sleep_until(start + frame * frame_ns_numerator / frame_ns_denominator);
    if (pump()) break;
    SDL_Rect rect{static_cast<int>(frame % (640 / square)) * square, 0, square, square};
    SDL_FillRect(surface, &rect, static_cast<Uint32>(frame * 0x010203));
    SDL_UpdateWindowSurfaceRects(window, &rect, 1);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
