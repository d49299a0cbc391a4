/*
 * Writes the machine's memory planes to the path as raw bytes, one after another with no header; a
 * short write fails the file before it is committed.
 */
#include "frontends/export/planes_writer.h"

#include <cerrno>
#include <cstring>

#include "frontends/atomic_file/atomic_file.h"
#include "platform/screen.h"

namespace exporter {

void write_planes(const std::string& path, const pc::Machine& machine) {
  atomic_file::AtomicFile file(path);
  for (const std::uint8_t* plane : machine.memory.planes)
    if (std::fwrite(plane, 1, screen::plane_bytes, file.stream()) != static_cast<std::size_t>(screen::plane_bytes))
      file.fail(std::strerror(errno));
  file.commit();
}

}  // namespace exporter
