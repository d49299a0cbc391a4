/*
 * Encodes 32-bit pixels as an 8-bit RGB PNG through libpng, enlarging each pixel to a square of
 * scale by scale. Rows are converted one at a time into a single reused buffer. An error that
 * libpng reports during encoding jumps back into write_png, which frees the encoder and fails the
 * output; the commit comes only after the PNG is finished.
 */
#include "frontends/export/png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "softpc/pixel_squares.h"

namespace exporter {

namespace {

struct PngFailure {
  std::jmp_buf jump;
  char message[256] = "PNG encoding failed";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  // libpng does not allow an error handler to return to it.
  std::longjmp(failure->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

using Rgb = std::array<png_byte, 3>;
static_assert(sizeof(Rgb) == 3, "a row of Rgb is a row of PNG samples");

}  // namespace

void write_png(const std::string& path, const std::uint32_t* pixels, int width, int height, int scale) {
  atomic_file::AtomicFile file(path);
  std::vector<Rgb> row(static_cast<std::size_t>(width) * scale);
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    file.fail("out of memory");
  }
  // Set after row is constructed, so a jump back here skips no destructor; png and info are not
  // reassigned while encoding, so they still hold valid values.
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
    pc::widen_row(
        width, scale,
        [&](int x) {
          // Drops the top byte: 0xFFAA5500 becomes AA, 55, 00.
          return Rgb{static_cast<png_byte>(source[x] >> 16), static_cast<png_byte>(source[x] >> 8),
                     static_cast<png_byte>(source[x])};
        },
        row.data());
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row.front().data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  file.commit();
}

}  // namespace exporter
