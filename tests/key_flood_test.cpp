// SPDX-License-Identifier: MIT
// A flood of keystrokes: the BIOS buffer keeps 15 and loses the rest, and the
// program ends after the first, leaving the others where they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "flow/flow.h"
#include "softpc/clock.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/support/keystrokes.h"

namespace {

// Types 10,000 keystrokes into a pc::Machine, either before the program starts or from its
// on_retrace hook, then runs the program to its end and checks what remains. The hook also counts
// retraces, so one count both times the flood and shows how soon the run ended. The lambdas hold
// references to the test's locals, which must outlive run_program.
constexpr int flood = 10'000;
using keystrokes::letter_a;

struct FloodCase {
  const char* name;
  std::int64_t flood_at_retrace;  // 0: before the program starts
  std::int64_t frames_drawn;
};
void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class KeyFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(KeyFlood, EndsAfterOneKeystrokeAndKeepsFourteen) {
  const FloodCase& c = GetParam();
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  int taken = 0, refused = 0;
  auto type_flood = [&](pc::Machine& m) {
    for (int i = 0; i < flood; ++i) (m.keyboard.push(letter_a) ? taken : refused)++;
  };
  std::int64_t retraces = 0;
  machine.on_retrace = [&](pc::Machine& m) {
    // The count is raised before the comparison, so the first retrace is 1 and a case with 0 never
    // matches here.
    if (++retraces == c.flood_at_retrace) type_flood(m);
  };
  if (c.flood_at_retrace == 0) type_flood(machine);

  int status = pc::run_program(machine);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(taken, pc::keyboard_capacity);
  EXPECT_EQ(refused, flood - pc::keyboard_capacity);
  EXPECT_EQ(machine.keyboard.size(), pc::keyboard_capacity - 1) << "exactly one keystroke consumed";
  // Each read takes one keystroke out, so the key_waiting check below sees a drained buffer.
  for (int i = 0; i < pc::keyboard_capacity - 1; ++i) EXPECT_EQ(machine.keyboard.read(), letter_a);
  EXPECT_FALSE(machine.keyboard.key_waiting());
  // The product is cut to 16 bits, so it wraps modulo 65536.
  EXPECT_EQ(advert::phase_a, static_cast<std::uint16_t>(advert::phase_a_step * c.frames_drawn));
  EXPECT_EQ(retraces, c.frames_drawn);
  EXPECT_EQ(machine.mode, 0x03);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyFlood,
                         ::testing::Values(FloodCase{"BeforeStart", 0, 1}, FloodCase{"AtTheFirstRetrace", 1, 1},
                                           FloodCase{"MidRun", 300, 300}),
                         [](const ::testing::TestParamInfo<FloodCase>& test) { return test.param.name; });

}  // namespace
