// SPDX-License-Identifier: MIT
// The hardware interface of the core, answered by the software PC that the
// program runs on.
#include "platform/platform.h"
#include "softpc/program.h"

namespace platform {

std::uint8_t in8(std::uint16_t port) { return pc::current_machine().in8(port); }
void out8(std::uint16_t port, std::uint8_t value) { pc::current_machine().out8(port, value); }
void out16(std::uint16_t port, std::uint16_t value) { pc::current_machine().out16(port, value); }
void address_video(std::uint16_t segment) { pc::current_machine().address_video(segment); }
namespace {
// Stores with other than one plane enabled. It touches nothing but the
// planes, which lets the compiler keep the route in registers across the
// band passes.
[[gnu::noinline]] void store8_general(const pc::StoreRoute& route, std::uint16_t offset, std::uint8_t value) {
  for (int i = 0; i < route.plane_count; ++i)
    pc::store_marked(pc::plane_pool[route.slot][route.planes[i]][offset], pc::change_pool[route.slot], offset, value);
}
}  // namespace

// The program's stores follow the attached machine's published route, with
// no call into the machine: one plane, as the band animation has it, is one
// store.
void store8(std::uint16_t offset, std::uint8_t value) {
  const pc::StoreRoute& route = pc::store_route;
  if (route.single_plane >= 0)
    pc::store_marked(pc::plane_pool[route.slot][route.single_plane][offset], pc::change_pool[route.slot], offset,
                     value);
  else
    store8_general(route, offset, value);
}
void store32(std::uint16_t offset, std::uint32_t value) { pc::current_machine().store32(offset, value); }
void bios_set_mode(std::uint8_t mode) { pc::current_machine().set_mode(mode); }
bool bios_key_waiting() { return pc::current_machine().key_waiting(); }
void bios_read_key() { pc::current_machine().read_key(); }
void dos_display_string(const char* text) { pc::current_machine().display_string(text); }
void dos_terminate() { pc::current_machine().terminate(0); }

}  // namespace platform
