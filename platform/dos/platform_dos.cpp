// SPDX-License-Identifier: MIT
// The hardware interface of the core on a real PC under DOS: each call is one
// port access, one BIOS or one DOS service. Built with link-time optimisation
// so that every call inlines into its caller.
//
// DS and ES both address the program's own segment, as the compiler assumes;
// video memory is reached through FS alone.
//
// The compiler treats registers as 32-bit in 16-bit code; the templates load
// port numbers and function codes themselves as 16- or 8-bit immediates,
// which are half the size.
#include "platform/platform.h"

namespace platform {

std::uint8_t in8(std::uint16_t port) {
  std::uint8_t value;
  asm volatile("movw %w1, %%dx\n\tinb %%dx, %%al" : "=a"(value) : "ri"(port) : "dx");
  return value;
}

void out8(std::uint16_t port, std::uint8_t value) {
  asm volatile("movw %w1, %%dx\n\toutb %%al, %%dx" : : "a"(value), "ri"(port) : "dx");
}

void out16(std::uint16_t port, std::uint16_t value) {
  asm volatile("movw %w1, %%dx\n\toutw %%ax, %%dx" : : "a"(value), "ri"(port) : "dx");
}

void address_video(std::uint16_t segment) { asm volatile("movw %w0, %%fs" : : "rm"(segment)); }

// The offset goes in BX, SI or DI and the store uses real-mode 16-bit
// addressing, which wraps within the segment just as the 16-bit offset does:
// the compiler need not widen the offset to a 32-bit address first.
void store8(std::uint16_t offset, std::uint8_t value) {
  asm volatile("movb %b1, %%fs:(%w0)" : : "bSD"(offset), "qi"(value));
}

void store32(std::uint16_t offset, std::uint32_t value) {
  asm volatile("movl %1, %%fs:(%w0)" : : "bSD"(offset), "ri"(value));
}

// AH = 00h. Some BIOSes return a mode byte in AL.
void bios_set_mode(std::uint8_t mode) {
  asm volatile("movw %w0, %%ax\n\tint $0x10" : : "ri"(static_cast<std::uint16_t>(mode)) : "ax", "cc");
}

// AH = 01h: zero flag clear when a keystroke waits; AX shows it.
bool bios_key_waiting() {
  bool waiting;
  asm volatile("movb $0x01, %%ah\n\tint $0x16" : "=@ccnz"(waiting) : : "ax");
  return waiting;
}

// AH = 00h: AX returns the keystroke, which nothing looks at.
void bios_read_key() { asm volatile("movb $0x00, %%ah\n\tint $0x16" : : : "ax", "cc"); }

// AH = 09h with DS:DX at the text; AL returns "$".
void dos_display_string(const char* text) {
  asm volatile("movw %w0, %%dx\n\tmovb $0x09, %%ah\n\tint $0x21" : : "ri"(text) : "ax", "dx", "cc", "memory");
}

// AH = 4Ch, AL = 0: batch files see success.
void dos_terminate() {
  asm volatile("movw $0x4C00, %%ax\n\tint $0x21" : : : "ax");
  __builtin_unreachable();
}

}  // namespace platform
