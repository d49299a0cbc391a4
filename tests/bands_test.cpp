// SPDX-License-Identifier: MIT
#include "bands/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "platform/screen.h"
#include "softpc/clock.h"
#include "softpc/frame_schedule.h"
#include "softpc/machine.h"
#include "softpc/program.h"
#include "tests/support/keystrokes.h"
#include "tests/support/reference.h"

namespace {

// Two values to fill video memory with. A store writes the same value
// whatever the memory held, so a byte that keeps each of them through the
// same stores was not stored to.
constexpr std::uint8_t markers[2] = {0xA5, 0x5A};

// A machine with plane 3 selected and every byte set to a marker, so that the
// bytes a routine writes stand out.
struct PlaneFixture : ::testing::Test {
  // The second marker, since bytes_stored_by ends on it: after that call, bytes the routine left
  // alone read 0x5A through at().
  static constexpr std::uint8_t marker = markers[1];
  // The members are built in this order and destroyed in reverse, so the clock outlives the
  // machine made from it.
  pc::VirtualClock clock;
  pc::Machine machine{clock};
  pc::AttachedMachine attached{machine};

  void SetUp() override {
    machine.set_mode(0x12);
    machine.address_video(screen::video_segment);
    // A word written to the VGA sequencer: the low byte 02 picks the map mask register and the
    // high byte 08 sets its bit 3, so CPU stores reach plane 3 alone.
    machine.out16(0x3C4, 0x0802);
    fill(marker);
  }
  // Writes the plane's array directly, so neither the video mode nor the map mask matters here.
  void fill(std::uint8_t value) {
    for (auto& byte : machine.memory.planes[3]) byte = value;
  }
  std::uint8_t at(int offset) const { return machine.memory.planes[3][offset]; }

  // Runs `routine` on plane 3 filled with each marker, `marker` last; returns
  // how many bytes it stored to.
  int bytes_stored_by(const std::function<void()>& routine) {
    // Offsets are gathered over both passes. A routine that stores 0x5A itself goes unseen in the
    // 0x5A pass but shows in the 0xA5 pass, so each stored byte is counted once whatever its
    // value. The routine has to store to the same places on both runs.
    std::vector<bool> stored(pc::plane_size, false);
    for (std::uint8_t value : markers) {
      fill(value);
      routine();
      for (std::size_t offset = 0; offset < pc::plane_size; ++offset)
        if (machine.memory.planes[3][offset] != value) stored[offset] = true;
    }
    return static_cast<int>(std::count(stored.begin(), stored.end(), true));
  }
};

// One call of an edge routine. The anchor is a byte column within the row and the width is in
// pixels, eight to a byte with the leftmost in bit 7.
struct EdgeCase {
  const char* name;
  bool grows_right;
  int anchor;
  int width;
  int first;                  // offset of the first of the three bytes
  std::vector<int> expected;  // the bytes from `first` on; -1 = untouched
};

// Each table entry gets a machine of its own, set up and filled by PlaneFixture.
class EdgeForms : public PlaneFixture, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeForms, WriteTheBytesAroundTheEdge) {
  const EdgeCase& c = GetParam();
  // A row away from the top, so that a store just before or after the row still lands inside the
  // plane and is counted.
  const int row = 7 * screen::plane_row_bytes;
  int written = bytes_stored_by([&] {
    if (c.grows_right)
      advert::grow_right_edge(static_cast<std::uint16_t>(row + c.anchor), static_cast<std::uint16_t>(c.width));
    else
      advert::grow_left_edge(static_cast<std::uint16_t>(row + c.anchor), static_cast<std::uint16_t>(c.width));
  });
  // Compares values inside the window, where -1 stands for the marker that the last pass left
  // behind.
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    int offset = row + c.first + static_cast<int>(i);
    int want = c.expected[i] < 0 ? marker : c.expected[i];
    EXPECT_EQ(at(offset), want) << "byte " << c.first + static_cast<int>(i);
  }
  // The window alone would miss a stray store elsewhere in the plane. The number of bytes stored
  // over the whole plane has to equal the number of entries that are not -1.
  int expected_writes = 0;
  for (int v : c.expected) expected_writes += v >= 0;
  EXPECT_EQ(written, expected_writes);
}

// Width 145 from anchor 0 is 18 whole bytes and one pixel: byte 17 is 0xFF, byte 18 is 0x80 and
// byte 19 is cleared. Growing left from anchor 78, width 161 is 20 bytes and one pixel, so byte 57
// is 0x01, byte 58 is 0xFF and byte 56 is cleared. Under 8 pixels the right-growing form stores
// two bytes and leaves the one before its anchor alone, while the left-growing form still stores
// its anchor byte.
INSTANTIATE_TEST_SUITE_P(Table, EdgeForms,
                         ::testing::Values(EdgeCase{"LeftWidth1", true, 0, 1, 0, {0x80, 0x00, -1}},
                                           EdgeCase{"LeftWidth7", true, 0, 7, 0, {0xFE, 0x00, -1}},
                                           EdgeCase{"LeftWidth16", true, 0, 16, 0, {-1, 0xFF, 0x00, 0x00, -1}},
                                           EdgeCase{"LeftWidth145", true, 0, 145, 17, {0xFF, 0x80, 0x00, -1}},
                                           EdgeCase{"LeftWidth161", true, 0, 161, 19, {0xFF, 0x80, 0x00, -1}},
                                           EdgeCase{"RightWidth1", false, 78, 1, 75, {-1, 0x00, 0x01, 0xFF, -1}},
                                           EdgeCase{"RightWidth16", false, 78, 16, 73, {-1, 0x00, 0x00, 0xFF, -1}},
                                           EdgeCase{"RightWidth161", false, 78, 161, 55, {-1, 0x00, 0x01, 0xFF, -1}},
                                           EdgeCase{"CentreLeftWidth0", false, 39, 0, 36, {-1, 0x00, 0x00, 0xFF, -1}},
                                           EdgeCase{"CentreLeftWidth80", false, 39, 80, 26, {-1, 0x00, 0x00, 0xFF, -1}},
                                           EdgeCase{"CentreRightWidth0", true, 41, 0, 40, {-1, 0x00, 0x00, -1}},
                                           EdgeCase{"CentreRightWidth5", true, 41, 5, 41, {0xF8, 0x00, -1}},
                                           EdgeCase{"CentreRightWidth80", true, 41, 80, 50, {0xFF, 0x00, 0x00, -1}}),
                         [](const ::testing::TestParamInfo<EdgeCase>& test) { return test.param.name; });

TEST(BandWidth, FirstFrameRowsZeroToTwo) {
  // Frame 1 runs on A = 0, B = 10.
  const struct {
    const char* edge;
    int widths[3];
  } cases[] = {{"left", {145, 145, 144}},
               {"right", {145, 146, 146}},
               {"centre left", {72, 72, 72}},
               {"centre right", {72, 72, 72}}};
  // The casts wrap negative phases modulo 65536. In row 2 the left edge has 10 - 18 = -8, passed
  // as 65528, and the right edge has -12, passed as 65524. The outer edges use shift 2 and the
  // centre ones shift 3, which gives about half the width: 145 against 72 in row 0.
  for (int r = 0; r < 3; ++r) {
    std::uint16_t r16 = static_cast<std::uint16_t>(r);
    int got[4] = {
        advert::band_width(static_cast<std::uint16_t>(10 - 9 * r16), static_cast<std::uint16_t>(4 * (r16 + 1)), 2),
        advert::band_width(static_cast<std::uint16_t>(10 + 9 * r16), static_cast<std::uint16_t>(-4 * (r16 + 1)), 2),
        advert::band_width(static_cast<std::uint16_t>(10 - 11 * r16), static_cast<std::uint16_t>(7 * (r16 + 1)), 3),
        advert::band_width(static_cast<std::uint16_t>(7 * r16), static_cast<std::uint16_t>(10 + 3 * (r16 + 1)), 3)};
    // The calls in got stand in the same order as the entries of cases, so e picks both the result
    // and its expected row.
    for (int e = 0; e < 4; ++e) EXPECT_EQ(got[e], cases[e].widths[r]) << cases[e].edge << " row " << r;
  }
}

TEST(BandWidth, MatchesIndependentFormulaOverAllPhases) {
  // The counters are 32 bits wide because a 16-bit one would wrap and never reach 65536. The odd
  // steps vary the low bits of both phases, and 1772 by 1599 pairs are tried with each shift.
  // Inside the loops pc is a phase and hides the namespace of that name.
  for (std::uint32_t ps = 0; ps < 65536; ps += 37)
    for (std::uint32_t pc = 0; pc < 65536; pc += 41)
      for (unsigned shift : {2u, 3u})
        ASSERT_EQ(advert::band_width(static_cast<std::uint16_t>(ps), static_cast<std::uint16_t>(pc), shift),
                  reference::width(ps, pc, static_cast<int>(shift)))
            << ps << " " << pc << " " << shift;
}

// Draws the bands for given phases on a plane holding the steady shape of
// other phases one frame apart, and checks the drawing reaches the reference.
// The centre pair holds what no frame leaves there: draw_bands sets it itself.
TEST_F(PlaneFixture, PassesTurnOneSteadyFrameIntoTheNext) {
  // 221 is the first frame whose predecessor, 220, is already steady. 2048 and 2049 lie on either
  // side of the point where the 2048-frame cycle starts again.
  for (std::int64_t n : {221, 1000, 2048, 2049, 9999}) {
    std::vector<std::uint8_t> before =
        reference::steady_plane(reference::frame_phase_a(n - 1), reference::frame_phase_b(n - 1));
    // The whole visible plane is loaded anew for each n, so no result depends on the frame tried
    // before it.
    for (int i = 0; i < screen::plane_bytes; ++i) machine.memory.planes[3][i] = before[i];
    std::uint16_t a = static_cast<std::uint16_t>(reference::frame_phase_a(n));
    std::uint16_t b = static_cast<std::uint16_t>(reference::frame_phase_b(n));
    advert::centre_pair = 0x5A5AA5A5;
    advert::draw_bands(a, b);
    std::vector<std::uint8_t> want = reference::steady_plane(a, b);
    for (int i = 0; i < screen::plane_bytes; ++i)
      ASSERT_EQ(machine.memory.planes[3][i], want[i])
          << "frame " << n << " row " << i / screen::plane_row_bytes << " byte " << i % screen::plane_row_bytes;
  }
}

TEST_F(PlaneFixture, InitialPattern) {
  advert::prepare_effect_plane();
  for (int offset = 0; offset < 65536; ++offset) {
    int byte = offset % screen::plane_row_bytes;
    // Solid bands of 32, 64 and 32 pixels: bytes 0 to 3, 36 to 43 and 76 to 79 of each row. Byte
    // 35 is therefore 0x00 and byte 36 is 0xFF.
    bool band = offset < screen::plane_bytes && (byte < 4 || (byte >= 36 && byte < 44) || byte >= 76);
    // Past the visible plane the marker from SetUp has to survive. Inside it even the black bytes
    // must be stored, or they would still read 0x5A.
    int want = offset >= screen::plane_bytes ? marker : band ? 0xFF : 0x00;
    ASSERT_EQ(at(offset), want) << "offset " << offset;
  }
}

// A whole run, frame by frame, against the plain rendering of the steady shapes.
TEST(EffectPlane, EqualsSteadyShapesFromFrame220On) {
  std::int64_t checked = 0;
  // 2400 frames reach past 220 + 2048 = 2268, so each steady phase of the cycle is compared at
  // least once.
  pc::run_headless(1, 2400, [&](std::int64_t n, const pc::Machine& m) {
    std::vector<std::uint8_t> want = reference::steady_plane(reference::frame_phase_a(n), reference::frame_phase_b(n));
    bool equal = std::equal(want.begin(), want.end(), m.memory.planes[3]);
    // Pins the boundary from below: if frame 219 already matched, the steady state would begin
    // earlier than the tests assume.
    if (n == 219) {
      EXPECT_FALSE(equal) << "frame 219 is not steady yet";
    } else if (n >= 220) {
      // A failed ASSERT returns from the lambda only. The run goes on, and the skipped increment
      // makes the final count fall short as well.
      ASSERT_TRUE(equal) << "frame " << n;
    }
    ++checked;
  });
  EXPECT_EQ(checked, 2400);
}

// The start-up transient against its pixel by pixel rendering.
TEST(EffectPlane, TransientFramesEqualTheirRendering) {
  const std::set<std::int64_t> frames = {0, 1, 2, 3, 17, 100, 218, 219, 220};
  std::set<std::int64_t> checked;
  pc::run_headless(0, 220, [&](std::int64_t n, const pc::Machine& m) {
    // The run has to pass through all frames from 0, since the transient builds up from the start,
    // but only the chosen ones are rendered and compared.
    if (!frames.count(n)) return;
    std::vector<std::uint8_t> want = reference::transient_plane(n);
    auto mismatch = std::mismatch(want.begin(), want.end(), m.memory.planes[3]);
    ASSERT_EQ(mismatch.first, want.end())
        << "frame " << n << ": row " << (mismatch.first - want.begin()) / screen::plane_row_bytes << " byte "
        << (mismatch.first - want.begin()) % screen::plane_row_bytes;
    checked.insert(n);
  });
  // Catches a chosen frame that the run never handed over, which would otherwise pass unnoticed.
  EXPECT_EQ(checked, frames);
  // The rendering itself: frame 219 is not steady yet, frame 220 is.
  EXPECT_NE(reference::transient_plane(219),
            reference::steady_plane(reference::frame_phase_a(219), reference::frame_phase_b(219)));
  EXPECT_EQ(reference::transient_plane(220),
            reference::steady_plane(reference::frame_phase_a(220), reference::frame_phase_b(220)));
}

TEST(EffectPlane, StaysSteadyOverALongRun) {
  pc::run_headless(220, 60000, [&](std::int64_t n, const pc::Machine& m) {
    // 997 is odd and so shares no factor with 2048: its 60 multiples up to 59820 fall on 60
    // different phases of the cycle. The last frame is checked as well.
    if (n % 997 != 0 && n != 60000) return;
    std::vector<std::uint8_t> want = reference::steady_plane(reference::frame_phase_a(n), reference::frame_phase_b(n));
    ASSERT_TRUE(std::equal(want.begin(), want.end(), m.memory.planes[3])) << "frame " << n;
  });
}

TEST(EffectPlane, WidthsRepeatEvery2048Frames) {
  for (std::int64_t n : {1, 2, 220, 1234}) {
    for (int r = 0; r < screen::height; ++r) {
      reference::RowWidths w1 = reference::row_widths(reference::frame_phase_a(n), reference::frame_phase_b(n), r);
      reference::RowWidths w2 =
          reference::row_widths(reference::frame_phase_a(n + 2048), reference::frame_phase_b(n + 2048), r);
      ASSERT_EQ(w1.left, w2.left);
      ASSERT_EQ(w1.right, w2.right);
      ASSERT_EQ(w1.centre_left, w2.centre_left);
      ASSERT_EQ(w1.centre_right, w2.centre_right);
    }
  }
  // And the drawn planes agree, frame 2049 with frame 1 of a run started at steady state.
  std::vector<std::uint8_t> at_300, at_2348;
  // 2348 is 300 + 2048, and both frames lie past the transient. The planes are copied because the
  // machine goes on drawing into the same memory.
  pc::run_headless(300, 2348, [&](std::int64_t n, const pc::Machine& m) {
    if (n == 300) at_300.assign(m.memory.planes[3], m.memory.planes[3] + screen::plane_bytes);
    if (n == 2348) at_2348.assign(m.memory.planes[3], m.memory.planes[3] + screen::plane_bytes);
  });
  EXPECT_EQ(at_300, at_2348);
}

// Video memory is filled with a marker right after the switch to graphics
// and compared with it as the program switches back to text, once for each
// marker.
TEST(EffectPlane, FixedBytesAndNoStoreOutsideThePlane) {
  // One flag per offset, shared by the four planes and by both marker runs.
  std::vector<bool> stored(pc::plane_size, false);
  for (std::uint8_t marker : markers) {
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    // The hooks have to be in place before run_program, which makes the mode switches itself.
    // Other modes are left unfilled.
    machine.after_mode_set = [&](pc::Machine& m) {
      if (m.mode == 0x12)
        for (auto& plane : m.memory.planes) std::fill(std::begin(plane), std::end(plane), marker);
    };
    machine.before_mode_set = [&](pc::Machine& m, std::uint8_t) {
      // The hook runs while the old mode is still set, so this lets only the switch away from
      // graphics through to the comparison.
      if (m.mode != 0x12) return;
      for (const auto& plane : m.memory.planes)
        for (std::size_t offset = 0; offset < pc::plane_size; ++offset)
          if (plane[offset] != marker) stored[offset] = true;
    };
    std::int64_t retraces = 0;
    machine.on_retrace = [&](pc::Machine& m) {
      // The first retrace is counted but not checked. From the second on, bytes 40 and 79 of each
      // row must stay solid: they lie outside the anchors 39, 41 and 78 from which the edges grow.
      if (++retraces > 1) {
        for (int r = 0; r < screen::height; ++r) {
          ASSERT_EQ(m.memory.planes[3][r * screen::plane_row_bytes + 40], 0xFF) << "row " << r;
          ASSERT_EQ(m.memory.planes[3][r * screen::plane_row_bytes + 79], 0xFF) << "row " << r;
        }
      }
      // Enter ends the program, and the count checked after the run shows that no further retrace
      // follows the key.
      if (retraces == 3000) m.keyboard.push(keystrokes::enter);
    };
    pc::run_program(machine);
    EXPECT_EQ(retraces, 3000);
  }
  for (std::size_t offset = screen::plane_bytes; offset < pc::plane_size; ++offset)
    ASSERT_FALSE(stored[offset]) << offset;
  // Without these two, the loop above would also pass if the comparison had never run and all
  // flags were still false.
  EXPECT_TRUE(stored[0]);
  EXPECT_TRUE(stored[screen::plane_bytes - 1]);
}

}  // namespace
