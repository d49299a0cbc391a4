// SPDX-License-Identifier: MIT
// Program entry and frame loop.
#pragma once

#include <cstdint>

#include "bands/tables.h"

namespace advert {

// The frame's two phases; they wrap modulo 65536.
extern std::uint16_t phase_a;
extern std::uint16_t phase_b;
// Segment of video memory, loaded at start-up to address the planes.
extern std::uint16_t video_segment;

inline constexpr std::uint16_t phase_a_step = 7;
inline constexpr std::uint16_t phase_b_step = 17;

constexpr int greatest_common_divisor(int a, int b) { return b == 0 ? a : greatest_common_divisor(b, a % b); }

// The frames after which a phase that steps by `step` picks the same
// entries again (bands/tables.h's phase_period; 65536 is a multiple of it,
// so the 16-bit wrap changes nothing).
constexpr int frames_per_phase_cycle(int step) { return phase_period / greatest_common_divisor(step, phase_period); }

// Every frame_period frames both phases, and with them the widths of every
// row, are back where they were: 2,048, since both steps are odd.
inline constexpr int frame_period =
    frames_per_phase_cycle(phase_a_step) /
    greatest_common_divisor(frames_per_phase_cycle(phase_a_step), frames_per_phase_cycle(phase_b_step)) *
    frames_per_phase_cycle(phase_b_step);
static_assert(long{phase_a_step} * frame_period % phase_period == 0 &&
                  long{phase_b_step} * frame_period % phase_period == 0,
              "both phases are back where they were after one period");
static_assert(65536 % phase_period == 0, "the phases' 16-bit wrap is a whole number of periods");

// The first frame whose plane is the steady-state shapes alone: by then the
// edges have swept away every piece of the initial pattern that an edge
// left, and filled in every gap it left beside it. From it on, frame n shows
// what frame n + frame_period shows.
inline constexpr int first_steady_frame = 220;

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
