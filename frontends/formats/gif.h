// SPDX-License-Identifier: MIT
// Animated GIFs of the 16-colour screen: one global colour table, and after
// the first frame only the rectangle that changed, drawn over what stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "softpc/machine.h"

struct GifFileType;

namespace formats {

// Writes an animation that repeats forever, all or nothing like atomic_file::AtomicFile.
class GifWriter {
 public:
  // Screens of width x height pixel values, each pixel drawn as a
  // scale x scale square. Throws atomic_file::WriteError.
  GifWriter(const std::string& path, int width, int height, int scale);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds a screen of width x height values (0-15, row by row) showing
  // `colours`, to stand for delay_cs hundredths of a second. The first
  // screen's colours become the global table; a screen whose colours differ
  // from it carries its own. Throws atomic_file::WriteError.
  void add_frame(const std::uint8_t* values, const pc::ColourTable& colours, int delay_cs);
  // Ends the file and puts it in place. Throws atomic_file::WriteError.
  void finish();

 private:
  struct Rectangle {
    int left = 0, top = 0, width = 0, height = 0;
  };
  struct Changes {
    Rectangle area;          // bounding rectangle, empty if nothing changed
    std::uint32_t used = 0;  // bit v set if a changed pixel has value v
    std::size_t count = 0;   // changed pixels
  };

  void start(const pc::ColourTable& colours);
  // Marks in changed_ the pixels whose colour differs from the picture that stands.
  Changes find_changes(const std::uint8_t* values, const pc::ColourTable& colours);
  void put_image(const Rectangle& area, const std::uint8_t* values, const pc::ColourTable& colours, int transparent,
                 int delay_cs);
  [[noreturn]] void fail(const char* reason = nullptr);
  void close_gif();

  static int write_bytes(GifFileType* gif, const unsigned char* bytes, int count);

  atomic_file::AtomicFile file_;
  GifFileType* gif_ = nullptr;
  int write_error_ = 0;
  bool discard_output_ = false;
  int width_, height_, scale_;
  bool started_ = false;
  pc::ColourTable global_{};
  // The picture that stands: the last screen's values and colours.
  std::vector<std::uint8_t> shown_;
  pc::ColourTable shown_colours_{};
  std::vector<std::uint8_t> changed_;
  std::vector<unsigned char> line_;
};

}  // namespace formats
