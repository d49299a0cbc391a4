// SPDX-License-Identifier: MIT
#include "frontends/formats/webp.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "frontends/formats/run.h"
#include "softpc/pixel_squares.h"

namespace formats {

namespace {

// Lossless effort: libwebp's method and quality (for lossless, how hard it
// searches). The screen is four flat colours and changes in thin strips:
// method 1 at 25 makes the loop 4% larger than the default 4 at 75 in two
// thirds of the time; method 0 would be 30% larger again.
constexpr int webp_method = 1;
constexpr float webp_effort = 25;

std::string encoder_reason(const WebPAnimEncoder* encoder) {
  const char* text = encoder ? WebPAnimEncoderGetError(const_cast<WebPAnimEncoder*>(encoder)) : nullptr;
  return text && *text ? text : "WebP encoding failed";
}

// libwebp takes each frame's start in milliseconds as an int, and the end of
// the last one too: the range's running time must fit.
constexpr std::int64_t most_webp_frames = most_refreshes_within(std::numeric_limits<int>::max() / 10);
static_assert(10 * elapsed_cs(most_webp_frames) <= std::numeric_limits<int>::max() &&
              10 * elapsed_cs(most_webp_frames + 1) > std::numeric_limits<int>::max());

}  // namespace

WebpWriter::WebpWriter(const std::string& path, int width, int height, int scale)
    : file_(path), width_(width), height_(height), scale_(scale) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) fail("libwebp version mismatch");
  options.anim_params.loop_count = 0;  // forever
  options.anim_params.bgcolor = 0xFF000000;
  options.allow_mixed = 0;  // lossless frames only
  encoder_ = WebPAnimEncoderNew(width * scale, height * scale, &options);
  if (!encoder_) fail("out of memory");
  argb_.resize(static_cast<std::size_t>(width) * scale * height * scale);
}

WebpWriter::~WebpWriter() {
  if (encoder_) WebPAnimEncoderDelete(encoder_);
}

void WebpWriter::fail(const std::string& reason) {
  if (encoder_) WebPAnimEncoderDelete(encoder_);
  encoder_ = nullptr;
  file_.fail(reason);
}

void WebpWriter::add_frame(const std::uint8_t* values, const pc::ColourTable& colours, int delay_cs) {
  const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(width_) * scale_;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* source = values + static_cast<std::size_t>(y) * width_;
    pc::draw_squares(
        width_, scale_, [&](int x) { return colours[source[x]] | 0xFF000000; }, argb_.data() + y * scale_ * pitch,
        pitch);
  }
  WebPConfig config;
  if (!WebPConfigInit(&config)) fail("libwebp version mismatch");
  config.lossless = 1;
  config.method = webp_method;
  config.quality = webp_effort;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) fail("libwebp version mismatch");
  picture.use_argb = 1;
  picture.width = width_ * scale_;
  picture.height = height_ * scale_;
  picture.argb = argb_.data();
  picture.argb_stride = width_ * scale_;
  if (!WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(elapsed_ms_), &config)) fail(encoder_reason(encoder_));
  elapsed_ms_ += 10 * delay_cs;
  ++frames_;
}

void WebpWriter::finish() {
  if (frames_ == 0) fail("no frames");
  // The end time gives the last frame its delay.
  if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(elapsed_ms_), nullptr)) fail(encoder_reason(encoder_));
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_, &data)) fail(encoder_reason(encoder_));
  const bool written = std::fwrite(data.bytes, 1, data.size, file_.stream()) == data.size;
  const int error = errno;
  WebPDataClear(&data);
  if (!written) fail(std::strerror(error));
  WebPAnimEncoderDelete(encoder_);
  encoder_ = nullptr;
  file_.commit();
}

extern const Format webp_format{
    .extension = ".webp",
    .frames = Frames::either,
    .picture = true,
    .scales = true,
    .lossless = Lossless::no,
    .help = "the same frames as the GIF, as a lossless animated WebP",
    .write = write_animated<WebpWriter>,
    .most_frames = most_webp_frames,
};

}  // namespace formats
