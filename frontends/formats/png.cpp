#include "frontends/formats/png.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "platform/screen.h"
#include "softpc/pixel_squares.h"

namespace formats {

namespace {

struct PngFailure {
  std::jmp_buf jump;
  char message[256] = "PNG encoding failed";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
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

namespace {

void write_still(const Request& request) {
  run_frames(request.first, request.first, [&](std::int64_t, const pc::Machine& machine) {
    std::vector<std::uint32_t> pixels(screen::pixels);
    machine.scan_out(pixels.data());
    write_png(request.output, pixels.data(), screen::width, screen::height, request.scale);
  });
}

// A series that cannot be finished is taken back, as a single file would
// be: the frames this run wrote are removed, and only those.
void write_series(const Request& request) {
  request.progress->start(request.last - request.first + 1);
  std::vector<std::uint32_t> pixels(screen::pixels);
  std::vector<std::string> written;
  try {
    run_frames(request.first, request.last, [&](std::int64_t frame, const pc::Machine& machine) {
      machine.scan_out(pixels.data());
      const std::string path = request.numbered(frame);
      write_png(path, pixels.data(), screen::width, screen::height, request.scale);
      written.push_back(path);
      request.progress->update(frame - request.first + 1);
    });
  } catch (const atomic_file::WriteError&) {
    for (const std::string& path : written) std::remove(path.c_str());
    throw;
  }
}

}  // namespace

extern const Format png_format{
    .extension = ".png",
    .frames = Frames::one,
    .picture = true,
    .scales = true,
    .lossless = Lossless::no,
    .help = "the 640x480 picture after frame N",
    .write = write_still,
};

extern const Format png_series_format{
    .extension = ".png",
    .frames = Frames::either,
    .picture = true,
    .scales = true,
    .lossless = Lossless::no,
    .help =
        "with --frames or --loop, one picture a frame, each named by\n"
        "its frame number (%d, or %0Nd for N digits; %% is a %)",
    .write = write_series,
    .numbered = true,
};

}  // namespace formats
