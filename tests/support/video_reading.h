// SPDX-License-Identifier: MIT
// Reads a video back with libavformat and libavcodec, and turns the frames a
// test asks for into 0xFFRRGGBB pixels with libswscale: in the colour matrix,
// range and chroma position the stream names, each chroma sample standing
// for the 2 x 2 pixels it covers (as the stream holds it: a player that
// interpolates chroma also blurs the colour edges by half a pixel).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace video_reading {

struct Video {
  std::string container;  // libavformat's name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
  std::string codec;      // e.g. "h264"
  std::string pixel_format;
  int width = 0, height = 0;
  AVRational time_base{0, 1}, frame_rate{0, 1}, average_rate{0, 1};
  AVColorSpace colour_space = AVCOL_SPC_UNSPECIFIED;
  AVColorRange colour_range = AVCOL_RANGE_UNSPECIFIED;
  std::int64_t duration = 0;        // of the stream, in time_base units
  std::vector<std::int64_t> times;  // each frame's presentation time in time_base units, in order
  std::vector<int> keyframes;       // indices of the frames coded without reference to others
  // The pictures of the frames asked for, by frame index.
  std::vector<std::pair<int, std::vector<std::uint32_t>>> pictures;

  const std::vector<std::uint32_t>& picture(int index) const {
    for (const auto& [at, pixels] : pictures)
      if (at == index) return pixels;
    throw std::out_of_range("frame " + std::to_string(index) + " was not kept");
  }
};

namespace detail {

inline void check(int result, const std::string& what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(what + ": " + text);
  }
}

// Whether the decoder marked `frame` as a key frame: a flag from libavutil 58.7
// on, where the field it replaces is deprecated.
inline bool is_key_frame(const AVFrame& frame) {
#ifdef AV_FRAME_FLAG_KEY
  return (frame.flags & AV_FRAME_FLAG_KEY) != 0;
#else
  return frame.key_frame != 0;
#endif
}

inline std::vector<std::uint32_t> to_pixels(const AVFrame* frame, AVColorSpace assumed) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  SwsContext* scaler = sws_alloc_context();
  if (!scaler) throw std::runtime_error("out of memory");
  av_opt_set_int(scaler, "srcw", frame->width, 0);
  av_opt_set_int(scaler, "srch", frame->height, 0);
  av_opt_set_int(scaler, "src_format", format, 0);
  av_opt_set_int(scaler, "dstw", frame->width, 0);
  av_opt_set_int(scaler, "dsth", frame->height, 0);
  av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGRA, 0);
  av_opt_set_int(scaler, "sws_flags", SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0);
  // Chroma samples where the stream says they stand (in 1/256 of a pixel):
  // centred between their 2 x 2 pixels, or beside the left ones.
  const bool centred = frame->chroma_location == AVCHROMA_LOC_CENTER;
  av_opt_set_int(scaler, "src_h_chr_pos", centred ? 128 : 0, 0);
  av_opt_set_int(scaler, "src_v_chr_pos", 128, 0);
  if (sws_init_context(scaler, nullptr, nullptr) < 0) {
    sws_freeContext(scaler);
    throw std::runtime_error("no conversion to RGB");
  }
  const bool rgb = format == AV_PIX_FMT_GBRP || format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_0RGB32;
  if (!rgb) {
    const AVColorSpace space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? assumed : frame->colorspace;
    const int matrix = space == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int* coefficients = sws_getCoefficients(matrix);
    sws_setColorspaceDetails(scaler, coefficients, frame->color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0, 1 << 16,
                             1 << 16);
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame->width) * frame->height);
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(pixels.data())};
  int strides[4] = {frame->width * 4};
  sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(scaler);
  for (std::uint32_t& pixel : pixels) pixel |= 0xFF000000;
  return pixels;
}

}  // namespace detail

// Decodes every frame of `path`, keeping the pictures of the frame indices in
// `keep`, in the colour matrix the stream names or else `assumed` (for a
// format that has no field for it).
inline Video read(const std::string& path, const std::set<int>& keep, AVColorSpace assumed = AVCOL_SPC_UNSPECIFIED) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  detail::check(avformat_open_input(&format, path.c_str(), nullptr, nullptr), "cannot open " + path);
  Video video;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  try {
    detail::check(avformat_find_stream_info(format, nullptr), "no stream info in " + path);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    detail::check(index, "no video stream in " + path);
    const AVStream* stream = format->streams[index];
    video.container = format->iformat->name;
    video.codec = codec->name;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.time_base = stream->time_base;
    video.frame_rate = stream->r_frame_rate;
    video.average_rate = stream->avg_frame_rate;
    video.colour_space = stream->codecpar->color_space;
    video.colour_range = stream->codecpar->color_range;
    video.duration = stream->duration;
    const char* pixel_name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    video.pixel_format = pixel_name ? pixel_name : "";
    decoder = avcodec_alloc_context3(codec);
    detail::check(avcodec_parameters_to_context(decoder, stream->codecpar), "codec parameters");
    decoder->thread_count = 0;
    detail::check(avcodec_open2(decoder, codec, nullptr), "cannot open the decoder");
    auto receive = [&] {
      while (avcodec_receive_frame(decoder, frame) == 0) {
        const int at = static_cast<int>(video.times.size());
        video.times.push_back(frame->best_effort_timestamp);
        if (detail::is_key_frame(*frame)) video.keyframes.push_back(at);
        if (keep.count(at)) video.pictures.emplace_back(at, detail::to_pixels(frame, assumed));
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index) detail::check(avcodec_send_packet(decoder, packet), "cannot decode");
      av_packet_unref(packet);
      receive();
    }
    detail::check(avcodec_send_packet(decoder, nullptr), "cannot drain");
    receive();
  } catch (...) {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    throw;
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return video;
}

// Peak signal-to-noise ratio of `decoded` against `still` over the red,
// green and blue of every pixel, in dB; infinite when they are equal.
inline double psnr(const std::vector<std::uint32_t>& decoded, const std::vector<std::uint32_t>& still) {
  if (decoded.size() != still.size()) throw std::invalid_argument("pictures of different sizes");
  double squares = 0;
  for (std::size_t i = 0; i < still.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const double difference =
          static_cast<int>(decoded[i] >> shift & 0xFF) - static_cast<int>(still[i] >> shift & 0xFF);
      squares += difference * difference;
    }
  if (squares == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (squares / (3.0 * static_cast<double>(still.size()))));
}

}  // namespace video_reading
