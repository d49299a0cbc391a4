/*
 * Turns a machine's screen into planes, pixels, colour values or files. write_png() and
 * write_planes() share one path: an AtomicFile opens a temporary, the bytes go into stream(), and
 * commit() renames it over the destination. A failure before the rename goes through fail(), which
 * removes the temporary and throws. The temporary's name is also registered with the interruption
 * code, so each way out has to unregister it.
 */
#include "frontends/export/image_files.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "frontends/export/interruption.h"
#include "platform/screen.h"
#include "softpc/pixel_values.h"

namespace exporter {

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  temp_path_ = path_ + ".tmp-XXXXXX";
  // mkstemp() fills in the X's in place, so temp_path_ then holds the real name. Being in the
  // destination's directory, the file can be renamed without crossing file systems.
  int fd = mkstemp(temp_path_.data());
  if (fd < 0) {
    int error = errno;
    // No file was made, so there is no name to remove; errno was saved first.
    temp_path_.clear();
    throw WriteError{"cannot write " + path_ + ": " + std::strerror(error)};
  }
  // The pointer itself is registered, so temp_path_ must stay unmodified until forget_file() has
  // been given the same pointer.
  interruption::remember_file(temp_path_.c_str());
  // mkstemp makes the file private; give it the permissions a new file would get.
  mode_t mask = umask(0);
  // umask() tells the mask only by replacing it, so the old one is put back at once. A mask of 022
  // leaves 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    int error = errno;
    close(fd);
    // The destructor does not run for a constructor that throws, so fail() has to remove the
    // temporary.
    fail(std::strerror(error));
  }
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  forget();
}

// The file is removed before it is unregistered: a signal in between finds nothing to unlink,
// whereas the other order could leave the file behind. The name is cleared last, because
// forget_file() needs its pointer.
void AtomicFile::forget() {
  if (temp_path_.empty()) return;
  std::remove(temp_path_.c_str());
  interruption::forget_file(temp_path_.c_str());
  temp_path_.clear();
}

void AtomicFile::fail(const std::string& reason) {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  forget();
  throw WriteError{"cannot write " + path_ + ": " + reason};
}

void AtomicFile::commit() {
  // fflush() hands the buffered bytes to the system and fsync() sends them to the disk, both
  // before the rename, so that the final name does not come to stand for incomplete data. ferror()
  // catches an earlier failed write.
  if (std::fflush(stream_) != 0 || std::ferror(stream_) || fsync(fileno(stream_)) != 0)
    fail(std::strerror(errno ? errno : EIO));
  std::FILE* stream = stream_;
  // fclose() ends the stream even when it fails, so the member is cleared first and fail() cannot
  // close it twice.
  stream_ = nullptr;
  if (std::fclose(stream) != 0) fail(std::strerror(errno));
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) fail(std::strerror(errno));
  // The temporary name no longer exists after the rename; clearing it leaves the destructor
  // nothing to remove.
  interruption::forget_file(temp_path_.c_str());
  temp_path_.clear();
}

namespace {

struct PngFailure {
  std::jmp_buf jump;
  char message[256] = "PNG encoding failed";
};

// libpng requires that an error handler not return, so this jumps back into write_png(). The
// message is copied first, cut to 255 characters if longer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

void write_png(const std::string& path, const std::uint32_t* pixels, int width, int height, int scale) {
  AtomicFile file(path);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * scale * 3);
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    file.fail("out of memory");
  }
  // A libpng error comes back here with a nonzero result. `file` and `row` were made before this
  // point, so the exception from fail() destroys them normally.
  if (setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    file.fail(std::ferror(file.stream()) ? std::strerror(errno) : failure.message);
  }
  png_init_io(png, file.stream());
  png_set_IHDR(png, info, width * scale, height * scale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * width;
    png_byte* out = row.data();
    for (int x = 0; x < width; ++x)
      for (int copy = 0; copy < scale; ++copy) {
        *out++ = static_cast<png_byte>(source[x] >> 16);
        *out++ = static_cast<png_byte>(source[x] >> 8);
        *out++ = static_cast<png_byte>(source[x]);
      }
    // Writes the widened row `scale` times for the vertical repeat.
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  file.commit();
}

std::vector<std::uint8_t> screen_planes(const pc::Machine& machine) {
  std::vector<std::uint8_t> planes(static_cast<std::size_t>(screen::plane_count) * screen::plane_bytes);
  for (int plane = 0; plane < screen::plane_count; ++plane)
    std::memcpy(planes.data() + plane * screen::plane_bytes, machine.memory.planes[plane], screen::plane_bytes);
  return planes;
}

std::vector<std::uint32_t> screen_pixels(const pc::Machine& machine) {
  std::vector<std::uint32_t> pixels(screen::pixels);
  machine.scan_out(pixels.data());
  return pixels;
}

ColourTable colours_of(const pc::Machine& machine) {
  std::uint32_t colours[16];
  machine.colour_table(colours);
  ColourTable table;
  std::copy(std::begin(colours), std::end(colours), table.begin());
  return table;
}

static_assert(std::endian::native == std::endian::little, "eight values are stored as one word");

// `values` must have room for the whole screen. One byte from each plane gives eight pixels, so
// offset 80 fills values 640 to 647, the start of the second row.
void screen_values(const pc::Machine& machine, std::uint8_t* values) {
  const auto& planes = machine.memory.planes;
  for (int offset = 0; offset < screen::plane_bytes; ++offset, values += screen::pixels_per_byte) {
    std::uint64_t eight =
        pc::pixel_value_bytes(planes[0][offset], planes[1][offset], planes[2][offset], planes[3][offset]);
    // Little-endian order puts the word's lowest byte first; memcpy() also spares `values` any
    // alignment demand.
    std::memcpy(values, &eight, sizeof eight);
  }
}

void write_planes(const std::string& path, const pc::Machine& machine) {
  AtomicFile file(path);
  std::vector<std::uint8_t> planes = screen_planes(machine);
  if (std::fwrite(planes.data(), 1, planes.size(), file.stream()) != planes.size()) file.fail(std::strerror(errno));
  file.commit();
}

}  // namespace exporter
