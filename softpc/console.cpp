// SPDX-License-Identifier: MIT
#include "softpc/console.h"

#include <cstring>

#include "softpc/font/console_font.h"

namespace pc {

namespace {
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed_char = 0x0A;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t bell = 0x07;
// A text row takes 80 * 16 = 1,280 bytes of each plane, and 30 rows make 38,400. Scrolling stays
// within those bytes and leaves the rest of the plane alone.
constexpr std::size_t text_row_bytes = screen::plane_row_bytes * screen::cell_height;
constexpr std::size_t screen_bytes = text_row_bytes * screen::text_rows;
}  // namespace

// Resets only the cursor and the text record; the pixels in the planes are not touched here.
void Console::clear() {
  home();
  std::memset(cells, ' ', sizeof cells);
}

void Console::put(std::uint8_t character, VideoMemory& memory) {
  switch (character) {
    case carriage_return:
      column = 0;
      return;
    case line_feed_char:
      line_feed(memory);
      return;
    case backspace:
      // Moves without erasing, and stops at column 0 rather than going back to the row above.
      if (column > 0) --column;
      return;
    case bell:
      return;
    default:
      draw_glyph(character, memory);
      // Wraps as soon as column 79 is drawn, so the column stays below 80 for the next glyph;
      // filling the bottom right cell scrolls at once.
      if (++column == screen::text_columns) {
        column = 0;
        line_feed(memory);
      }
  }
}

void Console::draw_glyph(std::uint8_t character, VideoMemory& memory) {
  cells[row][column] = character;
  const std::uint8_t* glyph = console_font[character];
  // Row 2, column 5 starts at 2 * 1,280 + 5 = 2,565.
  std::size_t offset = row * text_row_bytes + column;
  for (int line = 0; line < screen::cell_height; ++line, offset += screen::plane_row_bytes) {
    // Planes whose colour bit is clear get 0, which wipes what the cell held before.
    for (int plane = 0; plane < screen::plane_count; ++plane)
      memory.write(plane, static_cast<std::uint16_t>(offset), (text_colour >> plane) & 1 ? glyph[line] : 0);
  }
}

void Console::line_feed(VideoMemory& memory) {
  if (row + 1 < screen::text_rows)
    ++row;
  else
    scroll_up(memory);
}

// Moves every text row up by one and blanks the last, in all four planes.
void Console::scroll_up(VideoMemory& memory) {
  for (auto& plane : memory.planes) {
    // The source and destination overlap, hence memmove.
    std::memmove(plane, plane + text_row_bytes, screen_bytes - text_row_bytes);
    std::memset(plane + screen_bytes - text_row_bytes, 0, text_row_bytes);
  }
  // The planes were changed directly, not through write(), so the whole range is marked here.
  memory.mark(0, screen_bytes);
  std::memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
  std::memset(cells[screen::text_rows - 1], ' ', sizeof cells[0]);
}

}  // namespace pc
