// SPDX-License-Identifier: MIT
#include "softpc/video_memory.h"

#include <cstring>
#include <stdexcept>

namespace pc {

PlaneSet plane_pool[max_machines];
ChangeMarks change_pool[max_machines];
StoreRoute store_route;

namespace {
bool slot_taken[max_machines];

int take_slot() {
  for (int slot = 0; slot < max_machines; ++slot)
    if (!slot_taken[slot]) {
      slot_taken[slot] = true;
      return slot;
    }
  throw std::length_error("more software PCs at once than the plane pool holds");
}
}  // namespace

// slot_ is declared before the two references, so the slot is taken before they bind to it;
// clear() then wipes what an earlier holder left there.
VideoMemory::VideoMemory() : slot_(take_slot()), planes(plane_pool[slot_]), changes(change_pool[slot_]) { clear(); }

VideoMemory::~VideoMemory() {
  // Runs before the slot is freed, so store_route no longer names it when another machine takes
  // it.
  attach(false);
  slot_taken[slot_] = false;
}

void VideoMemory::clear() {
  std::memset(planes, 0, sizeof(PlaneSet));
  mark(0, plane_size);
}

void VideoMemory::mark(std::size_t first, std::size_t count) { std::memset(changes + first, 1, count); }

void VideoMemory::route(std::uint8_t map_mask) {
  // Kept even while detached, for attach(true) to publish later.
  route_mask_ = map_mask;
  if (attached_) publish_route();
}

void VideoMemory::attach(bool on) {
  // Only an attached memory resets the route; detaching twice leaves another machine's route
  // alone.
  if (attached_ && !on) store_route = StoreRoute{};
  attached_ = on;
  if (on) publish_route();
}

void VideoMemory::publish_route() const {
  StoreRoute route;
  route.slot = slot_;
  // Mask 05h gives planes {0, 2} and single_plane stays -1; mask 04h gives {2} and single_plane 2.
  for (int plane = 0; plane < screen::plane_count; ++plane)
    if (route_mask_ & (1u << plane)) route.planes[route.plane_count++] = plane;
  if (route.plane_count == 1) route.single_plane = route.planes[0];
  store_route = route;
}

}  // namespace pc
