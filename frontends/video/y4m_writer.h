// SPDX-License-Identifier: MIT
// Raw video as YUV4MPEG2 (.y4m), which ffmpeg, ffplay and mpv read from a
// pipe: every frame at the display's rate, 4:2:0 with the videos' colours
// (frontends/video/video_pixels.h), chroma centred and studio range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "softpc/machine.h"

namespace video {

class Y4mWriter {
 public:
  // Screens of width x height pixel values, each pixel drawn as a
  // scale x scale square, into `path` all or nothing like
  // atomic_file::AtomicFile ("-": standard output, frame by frame). Throws
  // atomic_file::WriteError.
  Y4mWriter(const std::string& path, int width, int height, int scale);

  // Adds a screen of width x height values (0-15, row by row) showing
  // `colours`, to stand for one refresh. Throws atomic_file::WriteError.
  void add_frame(const std::uint8_t* values, const pc::ColourTable& colours);
  // Ends the file and puts it in place. Throws atomic_file::WriteError.
  void finish();

  // Frames written so far.
  std::int64_t frames_coded() const { return frames_; }

  // The stream header: "YUV4MPEG2 W1280 H960 F60000:1001 ...".
  static std::string header(int picture_width, int picture_height);

 private:
  void write(const void* bytes, std::size_t count);

  atomic_file::AtomicFile file_;
  int width_, height_, scale_;
  std::vector<std::uint8_t> picture_;  // Y', then Cb, then Cr
  std::int64_t frames_ = 0;
};

}  // namespace video
