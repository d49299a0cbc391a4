// SPDX-License-Identifier: MIT
// The loader puts the program's changing data back before every run, so that
// each run in one process starts as the program file does.
#include "softpc/program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "bands/bands.h"
#include "flow/flow.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"

namespace {

// The data items as the program file holds them.
struct Items {
  std::uint16_t phase_a, phase_b, video_segment;
  std::uint32_t centre_pair;
  bool operator==(const Items&) const = default;
};
constexpr Items stored_items{0, 10, screen::video_segment, 0};

Items items_now() { return {advert::phase_a, advert::phase_b, advert::video_segment, advert::centre_pair}; }

// The four planes of frames 0 to 40: the start-up screen and the first frames
// of the animation. `at_start` gets the data items as the first frame starts.
std::vector<std::vector<std::uint8_t>> frames_of_a_run(Items* at_start = nullptr) {
  std::vector<std::vector<std::uint8_t>> frames;
  pc::run_headless(0, 40, [&](std::int64_t frame, const pc::Machine& machine) {
    if (frame == 0 && at_start) *at_start = items_now();
    std::vector<std::uint8_t> planes(sizeof machine.memory.planes);
    std::memcpy(planes.data(), machine.memory.planes, planes.size());
    frames.push_back(std::move(planes));
  });
  return frames;
}

TEST(Loader, TwoRunsInOneProcessShowTheSameFrames) {
  auto first = frames_of_a_run();
  auto second = frames_of_a_run();
  ASSERT_EQ(first.size(), 41u);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t frame = 0; frame < first.size(); ++frame) EXPECT_TRUE(first[frame] == second[frame]) << frame;
}

struct ChangedItem {
  const char* name;
  std::function<void()> change;
};
void PrintTo(const ChangedItem& item, std::ostream* out) { *out << item.name; }

class LoaderRestores : public ::testing::TestWithParam<ChangedItem> {};

TEST_P(LoaderRestores, AChangedDataItemBeforeARun) {
  auto want = frames_of_a_run();
  GetParam().change();
  Items at_start{};
  auto got = frames_of_a_run(&at_start);
  EXPECT_TRUE(at_start == stored_items);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t frame = 0; frame < want.size(); ++frame) EXPECT_TRUE(got[frame] == want[frame]) << frame;
}

INSTANTIATE_TEST_SUITE_P(Items, LoaderRestores,
                         ::testing::Values(ChangedItem{"PhaseA", [] { advert::phase_a = 1234; }},
                                           ChangedItem{"PhaseB", [] { advert::phase_b = 4321; }},
                                           ChangedItem{"CentrePair", [] { advert::centre_pair = 0x12345678; }},
                                           ChangedItem{"VideoSegment", [] { advert::video_segment = 0xB800; }}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
