// SPDX-License-Identifier: MIT
#include "frontends/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/video/video_pixels.h"

namespace video {

namespace {

constexpr int io_buffer_size = 1 << 16;

// What the I/O context's write callback is handed: const from libavformat 61 on.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const std::uint8_t*;
#else
using WrittenBytes = std::uint8_t*;
#endif

// Owners of the libav objects, each freed by its own call.
struct IoDeleter {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct FormatDeleter {
  // The I/O context is the caller's (AVFMT_FLAG_CUSTOM_IO): its own owner frees it.
  void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
struct EncoderDeleter {
  void operator()(AVCodecContext* encoder) const { avcodec_free_context(&encoder); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct DictionaryDeleter {
  void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};
using Dictionary = std::unique_ptr<AVDictionary, DictionaryDeleter>;

void set_entry(Dictionary& dictionary, const char* key, const char* value) {
  AVDictionary* entries = dictionary.release();
  av_dict_set(&entries, key, value, 0);
  dictionary.reset(entries);
}

// Hands `dictionary` to a libav call that takes it by address and may change it.
template <typename Call>
int passing(Dictionary& dictionary, Call call) {
  AVDictionary* entries = dictionary.release();
  const int result = call(&entries);
  dictionary.reset(entries);
  return result;
}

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
// frames and B-frames, deblocking kept light, less psychovisual noise. CRF 20
// keeps the red edges and the text clean on black (about 42 dB against the
// still) and the 34-second loop under 8 MiB. Keyframes cost much here (a full
// 1280x960 picture of text is 150 KB, a B-frame 2 KB), so one every 5 s
// (300 frames): still quick to seek and to start a stream, and the loop's
// first frame is one. Scene-cut keyframes are left to x264. High profile,
// level chosen by x264. +faststart puts the index in front so that a
// browser starts playing before the whole file has arrived.
//
// What x264 holds is frames: each one of its look-ahead (about 3.5 MiB at
// 1280x960 with its half-size copies) and, for each frame coded at once, the
// picture and its reconstruction with the half-pixel planes (about 11 MiB).
// Left to itself it codes 1.5 frames a core at once behind 30 frames of
// look-ahead, 562 MiB on 15 cores, so both are bounded here: seven frames at
// once and 20 of look-ahead, four frames queued for it (two kept the coding
// waiting on it, for up to a quarter more time) and three threads sharing its
// analysis (as x264 gives 18 or more frame threads): about 250 MiB whatever
// the cores, in the time that 22 frame threads took. The shorter
// look-ahead lends the keyframes' detail to fewer later frames; CRF 20 in
// place of 21 keeps the loop as close to the stills (41.9 dB) for 2.5% more
// bytes.
//
// VP9: libvpx's constant-quality mode (bit rate 0, CRF 31, what sites use
// for this size) at the realtime deadline with cpu-used 7, tuned for screen
// content, with row multithreading and four tile columns (the most at this
// width). libvpx codes one frame after another, sharing only a frame's
// tiles and rows among its threads, so the "good" deadline (cpu-used 4 or
// 5) took some 17 times the H.264's time; the screen tuning's tools for
// flat colours and sharp edges keep the realtime coding as close to the
// stills as that was (41.6 dB) and smaller. libvpx's look-ahead of 25 frames
// (75 MiB at 1280x960) gains nothing at the realtime deadline (0.1% of the
// bytes, the same PSNR), so it keeps no frame waiting; and eight threads are
// more than it keeps busy (each one holds buffers of its own, about 5 MiB),
// with the same bytes as more.
//
// Lossless: x264 in RGB at QP 0 ("fast", the same seven frames at once:
// 244 MiB where 22 took 589), and FFV1 version 3 with 16 slices coded in
// parallel and a CRC per slice, intra only, as archives keep it, on every
// core the process may run on (thread count 0).
constexpr int keyframe_interval = 300;
constexpr int h264_frame_threads = 7;
constexpr int vp9_threads = 8;

// x264's own count of frames coded at once, 1.5 a core, up to the bound.
int x264_threads() { return std::min(h264_frame_threads, std::max(1, av_cpu_count() * 3 / 2)); }

void set_options(Codec codec, AVCodecContext* context, Dictionary& options) {
  auto set = [&](const char* key, const char* value) { set_entry(options, key, value); };
  context->thread_count = 0;
  context->gop_size = keyframe_interval;
  switch (codec) {
    case Codec::h264:
      set("preset", "fast");
      set("tune", "animation");
      set("crf", "20");
      set("profile", "high");
      context->thread_count = x264_threads();
      set("rc-lookahead", "20");
      set("x264-params", "sync-lookahead=4:lookahead-threads=3");
      break;
    case Codec::vp9:
      context->bit_rate = 0;
      set("crf", "31");
      set("deadline", "realtime");
      set("cpu-used", "7");
      set("tune-content", "screen");
      set("row-mt", "1");
      set("tile-columns", "2");
      set("lag-in-frames", "0");
      context->thread_count = std::min(vp9_threads, av_cpu_count());
      break;
    case Codec::h264_lossless:
      set("preset", "fast");
      set("qp", "0");
      context->thread_count = x264_threads();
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

// x264 asks the kernel for 2 MiB pages for each buffer of 1.75 MiB or more,
// and such a page is resident whole once a byte of it is touched: each frame
// thread's output buffers, sized for the largest frame and mostly unused,
// then hold 4 MiB, some 30 MiB in all. The process takes small pages
// instead; a refusal (an older kernel) only costs memory.
void use_small_pages() {
#ifdef PR_SET_THP_DISABLE
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
}

}  // namespace

struct VideoWriter::Libav {
  // First, so that it outlives the libav objects that write into it.
  atomic_file::AtomicFile file;
  Codec codec;
  int width, height, scale;
  // The format before its I/O context in destruction: declared after it.
  std::unique_ptr<AVIOContext, IoDeleter> io;
  std::unique_ptr<AVFormatContext, FormatDeleter> format;
  std::unique_ptr<AVCodecContext, EncoderDeleter> encoder;
  std::unique_ptr<AVFrame, FrameDeleter> frame;
  std::unique_ptr<AVPacket, PacketDeleter> packet;
  AVStream* stream = nullptr;  // the format's
  int write_error = 0;
  std::int64_t next_pts = 0;

  explicit Libav(const std::string& path) : file(path, atomic_file::AtomicFile::Output::whole) {}

  [[noreturn]] void fail(const std::string& reason) { file.fail(write_error ? std::strerror(write_error) : reason); }
  void check(int result) {
    if (result < 0) fail(av_reason(result));
  }

  static int write_bytes(void* opaque, WrittenBytes bytes, int count) {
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
    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, nullptr, choice.muxer, file.temp_path().c_str()));
    format.reset(made);
    // Straight to the file: the I/O context buffers, and the index is read back by name.
    std::setvbuf(file.stream(), nullptr, _IONBF, 0);
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
    if (!buffer) fail("out of memory");
    io.reset(avio_alloc_context(buffer, io_buffer_size, 1, this, nullptr, write_bytes, seek));
    if (!io) {
      av_free(buffer);
      fail("out of memory");
    }
    format->pb = io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    encoder.reset(avcodec_alloc_context3(found));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!encoder || !frame || !packet) fail("out of memory");
    encoder->width = width * scale;
    encoder->height = height * scale;
    encoder->time_base = time_base;
    encoder->framerate = frame_rate;
    encoder->pix_fmt = choice.pixels;
    encoder->sample_aspect_ratio = {1, 1};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codec == Codec::h264 || codec == Codec::h264_lossless) use_small_pages();
    Dictionary options;
    set_options(codec, encoder.get(), options);
    check(passing(options, [&](AVDictionary** entries) { return avcodec_open2(encoder.get(), found, entries); }));

    stream = avformat_new_stream(format.get(), nullptr);
    if (!stream) fail("out of memory");
    check(avcodec_parameters_from_context(stream->codecpar, encoder.get()));
    stream->time_base = time_base;
    stream->avg_frame_rate = frame_rate;
    stream->r_frame_rate = frame_rate;

    Dictionary muxing;
    if (choice.muxer == std::string("mp4")) set_entry(muxing, "movflags", "+faststart");
    check(passing(muxing, [&](AVDictionary** entries) { return avformat_write_header(format.get(), entries); }));

    frame->format = encoder->pix_fmt;
    frame->width = encoder->width;
    frame->height = encoder->height;
    check(av_frame_get_buffer(frame.get(), 0));
  }

  // Writes what the encoder has ready; with `draining`, everything it holds.
  std::int64_t drain(bool draining) {
    std::int64_t coded = 0;
    for (;;) {
      int result = avcodec_receive_packet(encoder.get(), packet.get());
      if (result == AVERROR(EAGAIN) || (draining && result == AVERROR_EOF)) return coded;
      check(result);
      // Each frame stands for one refresh, the last one too.
      packet->duration = 1;
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format.get(), packet.get()));
      ++coded;
    }
  }

  void fill(const std::uint8_t* values, const pc::ColourTable& colours) {
    if (encoder->pix_fmt == AV_PIX_FMT_YUV420P) {
      to_yuv420(values, width, height, scale, colours,
                {{frame->data[0], frame->data[1], frame->data[2]},
                 {frame->linesize[0], frame->linesize[1], frame->linesize[2]}});
    } else {
      // 0xAARRGGBB stored little-endian: B, G, R and an unused byte.
      to_rgb32(values, width, height, scale, colours, reinterpret_cast<std::uint32_t*>(frame->data[0]),
               frame->linesize[0] / static_cast<int>(sizeof(std::uint32_t)));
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

void VideoWriter::add_frame(const std::uint8_t* values, const pc::ColourTable& colours) {
  Libav& av = *av_;
  av.check(av_frame_make_writable(av.frame.get()));
  av.fill(values, colours);
  av.frame->pts = av.next_pts++;
  av.check(avcodec_send_frame(av.encoder.get(), av.frame.get()));
  coded_ += av.drain(false);
}

void VideoWriter::finish() {
  Libav& av = *av_;
  if (av.next_pts == 0) av.fail("no frames");
  av.check(avcodec_send_frame(av.encoder.get(), nullptr));
  coded_ += av.drain(true);
  av.check(av_write_trailer(av.format.get()));
  avio_flush(av.io.get());
  if (av.write_error) av.fail("");
  av.format.reset();
  av.io.reset();
  av.file.commit();
}

}  // namespace video
