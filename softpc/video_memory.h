// SPDX-License-Identifier: MIT
// VGA planar memory: four planes of 64 KiB behind segment A000h. In write
// mode 0 with set/reset off and bit mask FFh a CPU byte goes unchanged to
// every plane that the Map Mask enables. A store that changes a byte marks
// its offset, so that the picture can be redrawn where it changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

namespace pc {

// The memory behind the segment: 64 KiB a plane, of which the screen shows
// the first screen::plane_bytes.
inline constexpr std::size_t plane_size = 0x10000;
using PlaneSet = std::uint8_t[screen::plane_count][plane_size];

// The planes of all machines that exist at the same time live in a static
// array. The compiler sees that a store into it changes nothing else, so the
// program's store path stays out of memory and its band passes keep their
// loops tight.
inline constexpr int max_machines = 8;
extern PlaneSet plane_pool[max_machines];

// One flag an offset, nonzero where a store has changed a byte of some
// plane since the flags were last cleared. The memory marks; the one reader
// that keeps a picture of the screen (the kept scan-out) reads and clears
// the flags.
using ChangeMarks = std::uint8_t[plane_size];
extern ChangeMarks change_pool[max_machines];

// Stores `value` into `byte`, a plane's byte at `offset`, and marks the
// offset in `marks` if the byte changes. Without a branch: most of the
// program's stores rewrite what is there, but which ones is not predictable.
inline void store_marked(std::uint8_t& byte, ChangeMarks& marks, std::uint16_t offset, std::uint8_t value) {
  marks[offset] |= static_cast<std::uint8_t>(byte != value);
  byte = value;
}

// Where the program's CPU stores go: the attached machine's slot and the
// planes that the Map Mask enables (none when the stores miss the video
// segment).
struct StoreRoute {
  int slot = 0;
  int single_plane = -1;  // the one plane enabled, if only one is
  int plane_count = 0;
  int planes[screen::plane_count] = {};
};
extern StoreRoute store_route;

class VideoMemory {
 public:
  // Takes a free slot of the pool; throws std::length_error when all are taken.
  VideoMemory();
  ~VideoMemory();
  VideoMemory(const VideoMemory&) = delete;
  VideoMemory& operator=(const VideoMemory&) = delete;

 private:
  int slot_;

 public:
  // Read freely; written only through the calls below, which mark what they change.
  PlaneSet& planes;
  // Bookkeeping for the one reader of the changes, not the machine's state:
  // that reader clears them, even through a const machine.
  ChangeMarks& changes;

  void store8(std::uint16_t offset, std::uint8_t value, std::uint8_t map_mask) {
    // Write mode 0, replace: the byte itself reaches each enabled plane.
    for (int plane = 0; plane < screen::plane_count; ++plane)
      if (map_mask & (1u << plane)) store_marked(planes[plane][offset], changes, offset, value);
  }
  // One plane's byte, whatever the Map Mask (the firmware's own drawing).
  void write(int plane, std::uint16_t offset, std::uint8_t value) {
    store_marked(planes[plane][offset], changes, offset, value);
  }
  // Marks `count` offsets from `first`, after a bulk change of the planes.
  void mark(std::size_t first, std::size_t count);

  // Tells the memory which planes CPU stores reach now (0 for none: the
  // stores miss the segment).
  void route(std::uint8_t map_mask);
  // While attached, the memory publishes its route as store_route.
  void attach(bool on);

  // Zeroes every plane and marks all of them changed.
  void clear();

 private:
  bool attached_ = false;
  std::uint8_t route_mask_ = 0;
  void publish_route() const;
};

}  // namespace pc
