// Writing screens to files, all or nothing: a file is written beside its
// destination under a temporary name and renamed into place once complete.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "softpc/machine.h"

namespace exporter {

// Thrown when an output cannot be written; what() names the file and the reason.
struct WriteError {
  std::string message;
};

// 640x480 0xAARRGGBB pixels as an RGB PNG, each pixel repeated `scale` times
// in both directions.
void write_png(const std::string& path, const std::uint32_t* pixels, int width, int height, int scale = 1);
// The four planes raw, 38,400 bytes each, plane 0 first.
void write_planes(const std::string& path, const pc::Machine& machine);

// The colour (0xAARRGGBB) that each 4-bit pixel value shows.
using ColourTable = std::array<std::uint32_t, 16>;
ColourTable colours_of(const pc::Machine& machine);

// The four planes of the visible screen, plane 0 first.
std::vector<std::uint8_t> screen_planes(const pc::Machine& machine);
// The scan-out of the machine's screen.
std::vector<std::uint32_t> screen_pixels(const pc::Machine& machine);
// The 4-bit colour value of each of the 640x480 pixels, row by row.
void screen_values(const pc::Machine& machine, std::uint8_t* values);

// Writes a file through `write` into a temporary beside `path` and renames it
// into place; on any failure the temporary is removed and WriteError thrown,
// and an interrupting signal removes it too (frontends/export/interruption.h).
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* stream() { return stream_; }
  // Where the file is written until commit(), for a library that must open it again.
  const std::string& temp_path() const { return temp_path_; }
  // Flushes, syncs and renames; throws WriteError on failure.
  void commit();
  [[noreturn]] void fail(const std::string& reason);

 private:
  // Removes the temporary, if there is one.
  void forget();

  std::string path_;
  std::string temp_path_;
  std::FILE* stream_ = nullptr;
};

}  // namespace exporter
