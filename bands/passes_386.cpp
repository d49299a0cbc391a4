// SPDX-License-Identifier: MIT
// The band passes of ADVERT.COM, written for the 386: the same steps as the
// core's passes (bands/passes.cpp), row by row, in the 16-bit instructions
// that a compiler for 32-bit code does not find. The two programs' frames are
// compared byte for byte over a whole period of the widths.
//
// Per row and edge, as in the core: look up the sine at the sine phase, step
// both phases, look up the cosine at the cosine phase, form the width, and
// rewrite the three bytes around the edge. What differs is the form only:
// - two rows a loop: the second row's phases are the first's plus one step,
//   formed by LEA into the lookup register, so each phase register steps once
//   per two rows;
// - the row's offset counts up from -plane_bytes to 0, so that the loop's
//   addition also ends it; each store adds plane_bytes back in its
//   displacement, and 16-bit addressing wraps within the segment;
// - a width is below 256, so AH is 0 once it is formed: loading the mask into
//   AL gives the mask and the 00h byte after it in one word; the edge that
//   grows leftward keeps FFh in CH and stores the mask and the FFh byte after
//   it as CX;
// - the stores address the edge as BX (the whole bytes) plus DI (the row)
//   plus a displacement, through FS as every video store of the DOS platform;
// - the centre band's right edge takes its sine phase from the upper half of
//   centre_pair, which starts at A, as the left edge's cosine phase does, and
//   steps by centre_right_steps.sine, which equals centre_left_steps.cosine:
//   one register holds both, a row apart.
// Video memory is only written, and at most three bytes per edge and row.
// The templates name the tables they read as memory inputs and write nothing
// else the compiler knows of, so that the frame's phases can stay in
// registers across the passes. The passes inline into the frame loop: no
// call and no saved registers.
#include <cstdint>

#include "bands/bands.h"
#include "bands/edges.h"
#include "bands/passes.h"

namespace advert {

namespace {

static_assert(centre_left_steps.cosine == centre_right_steps.sine,
              "the centre band keeps its left cosine and its right sine phase in one register");

constexpr std::uint16_t first_row = static_cast<std::uint16_t>(-screen::plane_bytes);

// The displacement of an anchor byte in row 0, the row's bias added back.
constexpr std::int16_t anchor(std::uint16_t byte) { return static_cast<std::int16_t>(screen::plane_bytes + byte); }

}  // namespace

// The asm templates below, one instruction a line.
// clang-format off

// Operands shared by the templates: the entry mask, the sine and cosine
// entries, the width offset and shifts, the masks, the row length, and the
// tables as the memory the templates read.
#define ADVERT_TABLE_OPERANDS                                                                  \
  [entry_mask] "i"(entry_offset_mask), [sine] "i"(sine_table.entries),                          \
  [cosine] "i"(sine_table.entries + cosine_offset / sizeof(std::int16_t)),                      \
  [offset] "i"(width_offset), [sine_shift] "i"(sine_shift), [byte_shift] "i"(byte_shift),       \
  [left_masks] "i"(left_masks.entries), [right_masks] "i"(right_masks.entries),                 \
  [row_bytes] "i"(screen::plane_row_bytes),                                                    \
  "m"(sine_table), "m"(left_masks), "m"(right_masks)

// The second row of a loop: its stores one row on.
#define ADVERT_NEXT_ROW "+%c[row_bytes]"

// AX := the width from the sine at the phase `sine` and the cosine at the
// phase `cosine` (LEA addresses of the phase registers), shifted by `shift`.
#define ADVERT_WIDTH(sine, cosine, shift)    \
  "leaw " sine ", %%bx\n\t"                  \
  "andw %[entry_mask], %%bx\n\t"             \
  "movw %c[sine](%%bx), %%ax\n\t"            \
  "sarw %[sine_shift], %%ax\n\t"             \
  "leaw " cosine ", %%bx\n\t"                \
  "andw %[entry_mask], %%bx\n\t"             \
  "addw %c[cosine](%%bx), %%ax\n\t"          \
  "addw %[offset], %%ax\n\t"                 \
  "shrw " shift ", %%ax\n\t"

// grow_right_edge for the width in AX: FFh before the partial byte unless
// the edge lies in the anchor byte, then the mask and 00h as one word.
#define ADVERT_GROW_RIGHT(anchor, row)                   \
  "movw %%ax, %%bx\n\t"                                  \
  "movb %c[left_masks](%%bx), %%al\n\t"                  \
  "shrw %[byte_shift], %%bx\n\t"                         \
  "jz 2f\n\t"                                            \
  "movb $0xFF, %%fs:%c" anchor row "-1(%%bx,%%di)\n"     \
  "2:\n\t"                                               \
  "movw %%ax, %%fs:%c" anchor row "(%%bx,%%di)\n\t"

// grow_left_edge for the width in AX, CH = FFh: 00h, then the mask and FFh
// as one word.
#define ADVERT_GROW_LEFT(anchor, row)                    \
  "movw %%ax, %%bx\n\t"                                  \
  "movb %c[right_masks](%%bx), %%cl\n\t"                 \
  "shrw %[byte_shift], %%bx\n\t"                         \
  "negw %%bx\n\t"                                        \
  "movw %%cx, %%fs:%c" anchor row "-1(%%bx,%%di)\n\t"    \
  "movb $0, %%fs:%c" anchor row "-2(%%bx,%%di)\n\t"

// clang-format on

void draw_left_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a, row = first_row;
  std::uint16_t width, scratch;
  asm volatile("1:\n\t"                                                                                         //
               ADVERT_WIDTH("(%[sine_phase])", "%c[cosine_step](%k[cosine_phase])", "%[shift]")                 //
               ADVERT_GROW_RIGHT("[anchor]", "")                                                                //
               ADVERT_WIDTH("%c[sine_step](%[sine_phase])", "2*%c[cosine_step](%k[cosine_phase])", "%[shift]")  //
               ADVERT_GROW_RIGHT("[anchor]", ADVERT_NEXT_ROW)                                                   //
               "addw $2*%c[sine_step], %[sine_phase]\n\t"
               "addw $2*%c[cosine_step], %[cosine_phase]\n\t"
               "addw $2*%c[row_bytes], %[row]\n\t"
               "jnz 1b"
               : [sine_phase] "+S"(sine_phase), [cosine_phase] "+d"(cosine_phase), [row] "+D"(row), "=&a"(width),
                 "=&b"(scratch)
               : ADVERT_TABLE_OPERANDS, [shift] "i"(side_band_shift), [sine_step] "i"(left_band_steps.sine),
                 [cosine_step] "i"(left_band_steps.cosine), [anchor] "i"(anchor(left_band_anchor))
               : "cc");
}

void draw_right_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t sine_phase = phase_b, cosine_phase = phase_a, row = first_row;
  std::uint16_t width, scratch, bytes;
  asm volatile(
      "movb $0xFF, %%ch\n"
      "1:\n\t"                                                                                         //
      ADVERT_WIDTH("(%[sine_phase])", "%c[cosine_step](%k[cosine_phase])", "%[shift]")                 //
      ADVERT_GROW_LEFT("[anchor]", "")                                                                 //
      ADVERT_WIDTH("%c[sine_step](%[sine_phase])", "2*%c[cosine_step](%k[cosine_phase])", "%[shift]")  //
      ADVERT_GROW_LEFT("[anchor]", ADVERT_NEXT_ROW)                                                    //
      "addw $2*%c[sine_step], %[sine_phase]\n\t"
      "addw $2*%c[cosine_step], %[cosine_phase]\n\t"
      "addw $2*%c[row_bytes], %[row]\n\t"
      "jnz 1b"
      : [sine_phase] "+S"(sine_phase), [cosine_phase] "+d"(cosine_phase), [row] "+D"(row), "=&a"(width), "=&b"(scratch),
        "=&c"(bytes)
      : ADVERT_TABLE_OPERANDS, [shift] "i"(side_band_shift), [sine_step] "i"(right_band_steps.sine),
        [cosine_step] "i"(right_band_steps.cosine), [anchor] "i"(anchor(right_band_anchor))
      : "cc");
}

// SI holds the pair's upper half, DX the left edge's sine phase and BP the
// pair's lower half (the right edge's cosine phase). SI starts at A, the left
// edge's cosine phase, which is also what draw_bands stored in the upper half.
void draw_centre_band(std::uint16_t phase_a, std::uint16_t phase_b) {
  std::uint16_t pair_sine_phase = phase_a;
  std::uint16_t sine_phase = phase_b, row = first_row;
  register std::uint16_t pair_cosine_phase asm("bp") = static_cast<std::uint16_t>(centre_pair);
  std::uint16_t width, scratch, bytes;
  asm volatile(
      "movb $0xFF, %%ch\n"
      "1:\n\t"                                                                                         //
      ADVERT_WIDTH("(%k[sine_phase])", "%c[left_cosine_step](%[pair_sine_phase])", "%[shift]")         //
      ADVERT_GROW_LEFT("[left_anchor]", "")                                                            //
      ADVERT_WIDTH("(%[pair_sine_phase])", "%c[right_cosine_step](%[pair_cosine_phase])", "%[shift]")  //
      ADVERT_GROW_RIGHT("[right_anchor]", "")                                                          //
      ADVERT_WIDTH("%c[left_sine_step](%k[sine_phase])", "2*%c[left_cosine_step](%[pair_sine_phase])",
                   "%[shift]")                            //
      ADVERT_GROW_LEFT("[left_anchor]", ADVERT_NEXT_ROW)  //
      ADVERT_WIDTH("%c[right_sine_step](%[pair_sine_phase])", "2*%c[right_cosine_step](%[pair_cosine_phase])",
                   "%[shift]")                              //
      ADVERT_GROW_RIGHT("[right_anchor]", ADVERT_NEXT_ROW)  //
      "addw $2*%c[left_sine_step], %[sine_phase]\n\t"
      "addw $2*%c[right_sine_step], %[pair_sine_phase]\n\t"
      "addw $2*%c[right_cosine_step], %[pair_cosine_phase]\n\t"
      "addw $2*%c[row_bytes], %[row]\n\t"
      "jnz 1b"
      : [pair_sine_phase] "+S"(pair_sine_phase), [sine_phase] "+d"(sine_phase), [row] "+D"(row),
        [pair_cosine_phase] "+r"(pair_cosine_phase), "=&a"(width), "=&b"(scratch), "=&c"(bytes)
      : ADVERT_TABLE_OPERANDS, [shift] "i"(centre_band_shift), [left_sine_step] "i"(centre_left_steps.sine),
        [left_cosine_step] "i"(centre_left_steps.cosine), [right_sine_step] "i"(centre_right_steps.sine),
        [right_cosine_step] "i"(centre_right_steps.cosine), [left_anchor] "i"(anchor(centre_left_anchor)),
        [right_anchor] "i"(anchor(centre_right_anchor))
      : "cc");
  centre_pair = std::uint32_t{pair_sine_phase} << 16 | pair_cosine_phase;
}

#undef ADVERT_TABLE_OPERANDS
#undef ADVERT_NEXT_ROW
#undef ADVERT_WIDTH
#undef ADVERT_GROW_RIGHT
#undef ADVERT_GROW_LEFT

}  // namespace advert
