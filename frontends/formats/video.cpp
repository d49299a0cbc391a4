// SPDX-License-Identifier: MIT
// Video formats through frontends/video: MP4 (H.264), WebM (VP9) and
// Matroska (FFV1), coded by libavcodec.
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "frontends/video/video_writer.h"
#include "platform/screen.h"

namespace formats {

namespace {

// Codes every frame of a request into a video file, with one function template behind the three
// formats. The codec is a template argument, so each instance is a plain function that takes just
// the request and fits a format's write field. The writer gets the output, the fixed screen size
// and the scale, and write_every_frame() then feeds it.
template <video::Codec codec>
void write_video(const Request& request) {
  video::VideoWriter writer(request.output, codec, screen::width, screen::height, request.scale);
  write_every_frame(request, writer);
}

}  // namespace

extern const Format mp4_format{
    .extension = ".mp4",
    .frames = Frames::range,
    .picture = false,
    .scales = true,
    .lossless = Lossless::optional,
    .help =
        "H.264 video of every frame at {frames_per_second} frames a second\n"
        "({frame_rate}), for players and sites; with --lossless, H.264\n"
        "in RGB without loss, for archiving",
    .write =
        [](const Request& request) {
          // Both codecs go into .mp4, so the choice has to wait for the request.
          if (request.lossless)
            write_video<video::Codec::h264_lossless>(request);
          else
            write_video<video::Codec::h264>(request);
        },
    .most_frames = video::most_mp4_frames,
};

extern const Format webm_format{
    .extension = ".webm",
    .frames = Frames::range,
    .picture = false,
    .scales = true,
    .lossless = Lossless::no,
    .help = "the same as VP9 video",
    .write = write_video<video::Codec::vp9>,
    .most_frames = video::most_matroska_frames,
};

// FFV1 has no lossy mode, so the row requires lossless and its write needs no look at
// request.lossless.
extern const Format mkv_format{
    .extension = ".mkv",
    .frames = Frames::range,
    .picture = false,
    .scales = true,
    .lossless = Lossless::required,
    .help = "with --lossless, FFV1 video in RGB without loss",
    .write = write_video<video::Codec::ffv1>,
    .lossless_kind = "FFV1 without loss",
    .most_frames = video::most_matroska_frames,
};

}  // namespace formats
