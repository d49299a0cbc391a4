// Program entry and frame loop.
#pragma once

#include <cstdint>

namespace advert {

// The frame's two phases; they wrap modulo 65536.
extern std::uint16_t phase_a;
extern std::uint16_t phase_b;
// Segment of video memory, loaded at start-up to address the planes.
extern std::uint16_t video_segment;

inline constexpr std::uint16_t phase_a_step = 7;
inline constexpr std::uint16_t phase_b_step = 17;

// Waits for the end of a vertical retrace, so that drawing starts at the top
// of a displayed frame, at most once per refresh.
void wait_retrace_end();

// The three stages of the program, for a host that runs them one at a time:
// the start-up up to the initial pattern; one pass of the frame loop (wait
// for the retrace, draw, advance the phases), true when a keystroke waits
// and the loop ends; the shut-down, which consumes the key, restores text
// mode and ends the process.
void start_up();
bool run_frame();
[[noreturn]] void shut_down();

// The program: start-up, the frame loop until a key, shut-down. Never returns.
// Its symbol is fixed, so that the DOS entry can jump to it by name.
[[noreturn]] void start() asm("advert_start");

}  // namespace advert
