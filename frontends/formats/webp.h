// SPDX-License-Identifier: MIT
// Animated lossless WebP of the 16-colour screen through libwebp's
// animation encoder, which codes only what changed from frame to frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "softpc/machine.h"

struct WebPAnimEncoder;

namespace formats {

// Writes an animation that repeats forever, all or nothing like atomic_file::AtomicFile.
class WebpWriter {
 public:
  // Screens of width x height pixel values, each pixel drawn as a
  // scale x scale square. Throws atomic_file::WriteError.
  WebpWriter(const std::string& path, int width, int height, int scale);
  ~WebpWriter();
  WebpWriter(const WebpWriter&) = delete;
  WebpWriter& operator=(const WebpWriter&) = delete;

  // Adds a screen of width x height values (0-15, row by row) showing
  // `colours`, to stand for delay_cs hundredths of a second. Throws atomic_file::WriteError.
  void add_frame(const std::uint8_t* values, const pc::ColourTable& colours, int delay_cs);
  // Ends the file and puts it in place. Throws atomic_file::WriteError.
  void finish();

 private:
  [[noreturn]] void fail(const std::string& reason);

  atomic_file::AtomicFile file_;
  WebPAnimEncoder* encoder_ = nullptr;
  int width_, height_, scale_;
  std::int64_t elapsed_ms_ = 0;
  int frames_ = 0;
  std::vector<std::uint32_t> argb_;
};

}  // namespace formats
