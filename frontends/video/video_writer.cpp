#include "frontends/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace video {

namespace {

constexpr int io_buffer_size = 1 << 16;
constexpr AVRational time_base{frame_duration_numerator, frame_duration_denominator};
constexpr AVRational frame_rate{frame_duration_denominator, frame_duration_numerator};

std::string av_reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct Choice {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
};

Choice choice_of(Codec codec) {
  switch (codec) {
    case Codec::h264:
      return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case Codec::vp9:
      return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    case Codec::h264_lossless:
      return {"mp4", "libx264rgb", AV_PIX_FMT_BGR0};
    case Codec::ffv1:
      return {"matroska", "ffv1", AV_PIX_FMT_0RGB32};
  }
  return {};
}

// The frame rate is that of mode 12h, so every refresh is one frame: a
// constant 60000/1001 frames a second and no frame dropped or doubled.
//
// H.264: x264's "fast" preset codes this picture (flat colours, sharp text,
// edges that move a few pixels a frame) about as small as "medium" at two
// thirds of the time. tune=animation suits large flat areas: more reference
// frames and B-frames, deblocking kept light, less psychovisual noise. CRF 21
// keeps the red edges and the text clean on black (about 42 dB against the
// still) and the 34-second loop near 7 MiB. Keyframes cost much here (a full
// 1280x960 picture of text is 150 KB, a B-frame 2 KB), so one every 5 s
// (300 frames): still quick to seek and to start a stream, and the loop's
// first frame is one. Scene-cut keyframes are left to x264. High profile,
// level chosen by x264. +faststart puts the index in front so that a
// browser starts playing before the whole file has arrived.
//
// VP9: libvpx's constant-quality mode (bit rate 0, CRF 31, what sites use
// for this size) at the "good" deadline with cpu-used 4, row
// multithreading and four tile columns, so that it runs on all cores.
//
// Lossless: x264 in RGB at QP 0 ("fast"), and FFV1 version 3 with 16
// slices coded in parallel and a CRC per slice, intra only, as archives
// keep it.
//
// Threads: 0 lets each encoder use every core the process may run on.
constexpr int keyframe_interval = 300;

void set_options(Codec codec, AVCodecContext* context, AVDictionary** options) {
  auto set = [&](const char* key, const char* value) { av_dict_set(options, key, value, 0); };
  context->thread_count = 0;
  context->gop_size = keyframe_interval;
  switch (codec) {
    case Codec::h264:
      set("preset", "fast");
      set("tune", "animation");
      set("crf", "21");
      set("profile", "high");
      break;
    case Codec::vp9:
      context->bit_rate = 0;
      set("crf", "31");
      set("deadline", "good");
      set("cpu-used", "4");
      set("row-mt", "1");
      set("tile-columns", "2");
      break;
    case Codec::h264_lossless:
      set("preset", "fast");
      set("qp", "0");
      break;
    case Codec::ffv1:
      context->gop_size = 1;
      set("level", "3");
      set("slices", "16");
      set("slicecrc", "1");
      break;
  }
  if (codec == Codec::h264 || codec == Codec::vp9) {
    // Studio-range BT.709, said so in the stream, as the table below computes it.
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->chroma_sample_location = AVCHROMA_LOC_CENTER;
  } else {
    context->color_range = AVCOL_RANGE_JPEG;
    context->colorspace = AVCOL_SPC_RGB;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_IEC61966_2_1;
  }
}

struct Yuv {
  std::uint8_t y, u, v;
};

// A colour in studio-range BT.709 Y'CbCr.
Yuv to_yuv(std::uint32_t colour) {
  const double r = (colour >> 16 & 0xFF) / 255.0, g = (colour >> 8 & 0xFF) / 255.0, b = (colour & 0xFF) / 255.0;
  constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
  const double luma = kr * r + kg * g + kb * b;
  auto byte = [](double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); };
  return {byte(16 + 219 * luma), byte(128 + 224 * (b - luma) / (2 * (1 - kb))),
          byte(128 + 224 * (r - luma) / (2 * (1 - kr)))};
}

}  // namespace

struct VideoWriter::Libav {
  exporter::AtomicFile file;
  Codec codec;
  int width, height, scale;
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int write_error = 0;
  bool header_written = false;
  std::int64_t next_pts = 0;
  exporter::ColourTable table_colours{};
  std::uint8_t luma_of[16]{}, u_of[16]{}, v_of[16]{};
  bool table_set = false;

  explicit Libav(const std::string& path) : file(path) {}
  ~Libav() { release(); }

  void release() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (format) {
      if (format->pb) {
        av_freep(&format->pb->buffer);
        avio_context_free(&format->pb);
      }
      avformat_free_context(format);
      format = nullptr;
    }
  }

  [[noreturn]] void fail(const std::string& reason) {
    std::string text = write_error ? std::strerror(write_error) : reason;
    release();
    file.fail(text);
  }
  void check(int result) {
    if (result < 0) fail(av_reason(result));
  }

  static int write_bytes(void* opaque, std::uint8_t* bytes, int count) {
    auto* av = static_cast<Libav*>(opaque);
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(count), av->file.stream()) == static_cast<std::size_t>(count))
      return count;
    if (!av->write_error) av->write_error = errno ? errno : EIO;
    return AVERROR(av->write_error);
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    std::FILE* stream = static_cast<Libav*>(opaque)->file.stream();
    if (whence & AVSEEK_SIZE) {
      struct stat status {};
      if (fstat(fileno(stream), &status) != 0) return AVERROR(errno);
      return status.st_size;
    }
    if (fseeko(stream, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
    return ftello(stream);
  }

  void open() {
    av_log_set_level(AV_LOG_QUIET);
    const Choice choice = choice_of(codec);
    const AVCodec* found = avcodec_find_encoder_by_name(choice.encoder);
    if (!found) fail(std::string("this libavcodec has no ") + choice.encoder + " encoder");
    // The muxer gets the temporary's name as well as the stream: moving the
    // index to the front reads the file back by name.
    check(avformat_alloc_output_context2(&format, nullptr, choice.muxer, file.temp_path().c_str()));
    // Straight to the file: the I/O context buffers, and the index is read back by name.
    std::setvbuf(file.stream(), nullptr, _IONBF, 0);
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
    if (!buffer) fail("out of memory");
    format->pb = avio_alloc_context(buffer, io_buffer_size, 1, this, nullptr, write_bytes, seek);
    if (!format->pb) {
      av_free(buffer);
      fail("out of memory");
    }
    format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    encoder = avcodec_alloc_context3(found);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!encoder || !frame || !packet) fail("out of memory");
    encoder->width = width * scale;
    encoder->height = height * scale;
    encoder->time_base = time_base;
    encoder->framerate = frame_rate;
    encoder->pix_fmt = choice.pixels;
    encoder->sample_aspect_ratio = {1, 1};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    set_options(codec, encoder, &options);
    int opened = avcodec_open2(encoder, found, &options);
    av_dict_free(&options);
    check(opened);

    stream = avformat_new_stream(format, nullptr);
    if (!stream) fail("out of memory");
    check(avcodec_parameters_from_context(stream->codecpar, encoder));
    stream->time_base = time_base;
    stream->avg_frame_rate = frame_rate;
    stream->r_frame_rate = frame_rate;

    AVDictionary* muxing = nullptr;
    if (choice.muxer == std::string("mp4")) av_dict_set(&muxing, "movflags", "+faststart", 0);
    int written = avformat_write_header(format, &muxing);
    av_dict_free(&muxing);
    check(written);
    header_written = true;

    frame->format = encoder->pix_fmt;
    frame->width = encoder->width;
    frame->height = encoder->height;
    check(av_frame_get_buffer(frame, 0));
  }

  // Writes what the encoder has ready; with `draining`, everything it holds.
  std::int64_t drain(bool draining) {
    std::int64_t coded = 0;
    for (;;) {
      int result = avcodec_receive_packet(encoder, packet);
      if (result == AVERROR(EAGAIN) || (draining && result == AVERROR_EOF)) return coded;
      check(result);
      // Each frame stands for one refresh, the last one too.
      packet->duration = 1;
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format, packet));
      ++coded;
    }
  }

  void set_table(const exporter::ColourTable& colours) {
    if (table_set && colours == table_colours) return;
    for (int value = 0; value < 16; ++value) {
      const Yuv yuv = to_yuv(colours[value]);
      luma_of[value] = yuv.y;
      u_of[value] = yuv.u;
      v_of[value] = yuv.v;
    }
    table_colours = colours;
    table_set = true;
  }

  // Each value drawn as a scale x scale square of luma; each chroma sample,
  // which covers 2 x 2 pixels, is the mean of what those pixels show (with
  // an even scale, one screen pixel). A row made once is copied for the
  // rows that repeat it.
  void fill_yuv(const std::uint8_t* values) {
    std::uint8_t* const luma = frame->data[0];
    const std::ptrdiff_t luma_stride = frame->linesize[0];
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = luma + y * scale * luma_stride;
      spread_row(values + static_cast<std::size_t>(y) * width, scale, luma_of, row);
      for (int copy = 1; copy < scale; ++copy) std::memcpy(row + copy * luma_stride, row, width * scale);
    }
    const int chroma_width = width * scale / 2, chroma_height = height * scale / 2;
    if (scale % 2 == 0) {
      for (int y = 0; y < height; ++y)
        for (int plane = 1; plane <= 2; ++plane) {
          std::uint8_t* row = frame->data[plane] + y * (scale / 2) * frame->linesize[plane];
          spread_row(values + static_cast<std::size_t>(y) * width, scale / 2, plane == 1 ? u_of : v_of, row);
          for (int copy = 1; copy < scale / 2; ++copy)
            std::memcpy(row + copy * frame->linesize[plane], row, chroma_width);
        }
      return;
    }
    for (int cy = 0; cy < chroma_height; ++cy) {
      std::uint8_t* u = frame->data[1] + static_cast<std::ptrdiff_t>(cy) * frame->linesize[1];
      std::uint8_t* v = frame->data[2] + static_cast<std::ptrdiff_t>(cy) * frame->linesize[2];
      const std::uint8_t* top = values + static_cast<std::size_t>(2 * cy / scale) * width;
      const std::uint8_t* bottom = values + static_cast<std::size_t>((2 * cy + 1) / scale) * width;
      for (int cx = 0; cx < chroma_width; ++cx) {
        const int left = 2 * cx / scale, right = (2 * cx + 1) / scale;
        const int corners[] = {top[left], top[right], bottom[left], bottom[right]};
        int sum_u = 2, sum_v = 2;
        for (int corner : corners) {
          sum_u += u_of[corner];
          sum_v += v_of[corner];
        }
        u[cx] = static_cast<std::uint8_t>(sum_u / 4);
        v[cx] = static_cast<std::uint8_t>(sum_v / 4);
      }
    }
  }

  // A row of `width` values, each `repeat` times, through `table`.
  void spread_row(const std::uint8_t* source, int repeat, const std::uint8_t (&table)[16], std::uint8_t* out) const {
    if (repeat == 1) {
      for (int x = 0; x < width; ++x) out[x] = table[source[x]];
    } else if (repeat == 2) {
      for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = table[source[x]];
    } else {
      for (int x = 0; x < width; ++x, out += repeat) std::memset(out, table[source[x]], repeat);
    }
  }

  // Each value drawn as a scale x scale square of its colour, 0xAARRGGBB
  // stored little-endian: B, G, R and an unused byte.
  void fill_rgb(const std::uint8_t* values, const exporter::ColourTable& colours) {
    for (int y = 0; y < height * scale; ++y) {
      const std::uint8_t* source = values + static_cast<std::size_t>(y / scale) * width;
      auto* out =
          reinterpret_cast<std::uint32_t*>(frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0]);
      for (int x = 0; x < width; ++x)
        for (int copy = 0; copy < scale; ++copy) *out++ = colours[source[x]];
    }
  }
};

VideoWriter::VideoWriter(const std::string& path, Codec codec, int width, int height, int scale)
    : av_(std::make_unique<Libav>(path)) {
  av_->codec = codec;
  av_->width = width;
  av_->height = height;
  av_->scale = scale;
  av_->open();
}

VideoWriter::~VideoWriter() = default;

void VideoWriter::add_frame(const std::uint8_t* values, const exporter::ColourTable& colours) {
  Libav& av = *av_;
  av.check(av_frame_make_writable(av.frame));
  if (av.encoder->pix_fmt == AV_PIX_FMT_YUV420P) {
    av.set_table(colours);
    av.fill_yuv(values);
  } else {
    av.fill_rgb(values, colours);
  }
  av.frame->pts = av.next_pts++;
  av.check(avcodec_send_frame(av.encoder, av.frame));
  coded_ += av.drain(false);
}

void VideoWriter::finish() {
  Libav& av = *av_;
  if (av.next_pts == 0) av.fail("no frames");
  av.check(avcodec_send_frame(av.encoder, nullptr));
  coded_ += av.drain(true);
  av.check(av_write_trailer(av.format));
  avio_flush(av.format->pb);
  if (av.write_error) av.fail("");
  av.release();
  av.file.commit();
}

}  // namespace video
