// SPDX-License-Identifier: MIT
// An animated WebP read back with libwebp's demuxer and animation decoder.
#pragma once

#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace webp_reading {

// Holds what two passes over the same bytes yield: the demuxer gives canvas size, loop count and
// frame durations, then the animation decoder gives the composed pixels. Entry i of both vectors
// belongs to the same frame. A decode that stops early leaves canvases shorter than durations_ms,
// so compare both sizes before indexing.
struct Animation {
  int width = 0, height = 0;
  int loop_count = -1;
  std::vector<int> durations_ms;
  std::vector<std::vector<std::uint32_t>> canvases;  // 0xFFRRGGBB after each frame
};

inline Animation read(const std::string& path) {
  const std::string bytes = command_run::slurp(path);
  // WebPData only points into bytes, so bytes must outlive both the demuxer and the decoder.
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  Animation animation;
  WebPDemuxer* demuxer = WebPDemux(&data);
  if (!demuxer) throw std::runtime_error("not a WebP file: " + path);
  animation.width = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH));
  animation.height = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT));
  animation.loop_count = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_LOOP_COUNT));
  WebPIterator frame;
  // libwebp counts frames from 1; asking for 0 would give the last one.
  if (WebPDemuxGetFrame(demuxer, 1, &frame)) {
    do animation.durations_ms.push_back(frame.duration);
    while (WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
  }
  WebPDemuxDelete(demuxer);

  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;  // in memory: B, G, R, A = 0xAARRGGBB on a little-endian host
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) throw std::runtime_error("cannot decode " + path);
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) break;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(animation.width) * animation.height);
    // The buffer belongs to the decoder, which reuses it for the next frame, so the pixels are
    // copied out here.
    std::memcpy(canvas.data(), pixels, canvas.size() * 4);
    animation.canvases.push_back(std::move(canvas));
  }
  WebPAnimDecoderDelete(decoder);
  return animation;
}

}  // namespace webp_reading
