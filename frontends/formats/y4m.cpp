// SPDX-License-Identifier: MIT
// Raw YUV4MPEG2 video through frontends/video, for a player to read from a pipe.
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "frontends/video/y4m_writer.h"
#include "platform/screen.h"

namespace formats {

extern const Format y4m_format{
    .extension = ".y4m",
    .frames = Frames::range,
    .picture = false,
    .scales = true,
    .lossless = Lossless::no,
    .help =
        "raw YUV4MPEG2 video of every frame, in the colours of the\n"
        "MP4, for ffmpeg, ffplay or mpv to read from a pipe (-o -)",
    .write =
        [](const Request& request) {
          video::Y4mWriter writer(request.output, screen::width, screen::height, request.scale);
          write_every_frame(request, writer);
        },
};

}  // namespace formats
