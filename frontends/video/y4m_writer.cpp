// SPDX-License-Identifier: MIT
#include "frontends/video/y4m_writer.h"

#include <cerrno>
#include <cstring>

#include "frontends/video/video_pixels.h"
#include "softpc/input_status.h"

namespace video {

namespace {
// sizeof also counts the closing NUL, which add_frame leaves out of the stream.
constexpr char frame_header[] = "FRAME\n";
}

std::string Y4mWriter::header(int picture_width, int picture_height) {
  // Progressive, square pixels; C420 is 4:2:0 with the chroma samples
  // centred between the luma samples, as video_pixels makes them.
  return "YUV4MPEG2 W" + std::to_string(picture_width) + " H" + std::to_string(picture_height) + " F" +
         std::to_string(pc::frames_per_second_numerator) + ":" + std::to_string(pc::frames_per_second_denominator) +
         " Ip A1:1 C420 XCOLORRANGE=LIMITED\n";
}

Y4mWriter::Y4mWriter(const std::string& path, int width, int height, int scale)
    : file_(path), width_(width), height_(height), scale_(scale) {
  // The cast leads so that the whole product is worked out in size_t, not int.
  const std::size_t luma = static_cast<std::size_t>(width) * scale * height * scale;
  // Each chroma plane is a quarter of the luma: 1280x960 takes 1228800 + 614400 = 1843200 bytes.
  // Both sides must be even for the halved planes to fill this exactly.
  picture_.resize(luma + luma / 2);
  const std::string text = header(width * scale, height * scale);
  write(text.data(), text.size());
}

void Y4mWriter::write(const void* bytes, std::size_t count) {
  // errno can be 0 after a short write; EIO then stands in, so that the message names an error.
  if (std::fwrite(bytes, 1, count, file_.stream()) != count) file_.fail(std::strerror(errno ? errno : EIO));
}

void Y4mWriter::add_frame(const std::uint8_t* values, const pc::ColourTable& colours) {
  const int picture_width = width_ * scale_, picture_height = height_ * scale_;
  std::uint8_t* const luma = picture_.data();
  std::uint8_t* const blue = luma + static_cast<std::size_t>(picture_width) * picture_height;
  std::uint8_t* const red = blue + static_cast<std::size_t>(picture_width / 2) * (picture_height / 2);
  to_yuv420(values, width_, height_, scale_, colours,
            {{luma, blue, red}, {picture_width, picture_width / 2, picture_width / 2}});
  write(frame_header, sizeof frame_header - 1);
  // The three planes lie back to back, so one write sends them; the next frame overwrites the
  // buffer.
  write(picture_.data(), picture_.size());
  ++frames_;
}

void Y4mWriter::finish() {
  // Checked before the commit, so that a header without frames is not put in place.
  if (frames_ == 0) file_.fail("no frames");
  file_.commit();
}

}  // namespace video
