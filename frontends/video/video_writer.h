// SPDX-License-Identifier: MIT
// Videos of the 16-colour screen through libavcodec and libavformat: every
// frame at the display's 60000/1001 frames a second, constant frame rate.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

#include "frontends/atomic_file/atomic_file.h"
#include "softpc/input_status.h"
#include "softpc/machine.h"

namespace video {

enum class Codec {
  h264,           // H.264 in MP4, yuv420p, for players and sites
  vp9,            // VP9 in WebM, yuv420p
  h264_lossless,  // H.264 in RGB without loss, in MP4, for archiving
  ffv1,           // FFV1 in Matroska, RGB without loss
};

// One refresh of mode 12h, the time base of every video.
inline constexpr int frame_duration_numerator = pc::frames_per_second_denominator;
inline constexpr int frame_duration_denominator = pc::frames_per_second_numerator;

// The most frames of a video. An MP4 track counts its frames in 32 bits,
// and libavformat in an int.
inline constexpr std::int64_t most_mp4_frames = std::numeric_limits<int>::max();
// Matroska and WebM give times in milliseconds, in 64 bits: frame n ends at
// n x 1001/60 ms.
inline constexpr std::int64_t ms_common = std::gcd(1000 * frame_duration_numerator, frame_duration_denominator);
inline constexpr std::int64_t most_matroska_frames = std::numeric_limits<std::int64_t>::max() /
                                                     (1000 * frame_duration_numerator / ms_common) *
                                                     (frame_duration_denominator / ms_common);

// Writes a video all or nothing, like atomic_file::AtomicFile.
class VideoWriter {
 public:
  // Screens of width x height pixel values, each pixel drawn as a
  // scale x scale square. Throws atomic_file::WriteError.
  VideoWriter(const std::string& path, Codec codec, int width, int height, int scale);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Adds a screen of width x height values (0-15, row by row) showing
  // `colours`, to stand for one refresh. Throws atomic_file::WriteError.
  void add_frame(const std::uint8_t* values, const pc::ColourTable& colours);
  // Drains the encoder, ends the file and puts it in place. Throws atomic_file::WriteError.
  void finish();

  // Frames the encoder has handed back coded: the work done so far.
  std::int64_t frames_coded() const { return coded_; }

 private:
  struct Libav;
  std::unique_ptr<Libav> av_;
  std::int64_t coded_ = 0;
};

}  // namespace video
