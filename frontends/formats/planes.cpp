// SPDX-License-Identifier: MIT
#include "frontends/formats/planes.h"

#include <cerrno>
#include <cstring>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "platform/screen.h"

namespace formats {

// Copies the machine's planes to the file in array order, and a short write goes to file.fail with
// the system's error text, so commit is reached only after complete writes.
void write_planes(const std::string& path, const pc::Machine& machine) {
  atomic_file::AtomicFile file(path);
  for (const std::uint8_t* plane : machine.memory.planes)
    if (std::fwrite(plane, 1, screen::plane_bytes, file.stream()) != static_cast<std::size_t>(screen::plane_bytes))
      file.fail(std::strerror(errno));
  file.commit();
}

// write_screen runs the machine to the request's first frame and calls write_planes with the
// output path; the request's scale is not passed on.
extern const Format planes_format{
    .extension = ".planes",
    .frames = Frames::one,
    .picture = false,
    .scales = false,
    .lossless = Lossless::no,
    .help =
        "the four bit-planes raw after frame N, 4 x 38,400 bytes,\n"
        "plane 0 first",
    .write = write_screen<write_planes>,
};

}  // namespace formats
