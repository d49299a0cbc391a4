// SPDX-License-Identifier: MIT
#include "frontends/formats/png.h"

#include <limits.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/atomic_file/atomic_file.h"
#include "frontends/atomic_file/interruption.h"
#include "frontends/formats/format.h"
#include "frontends/formats/run.h"
#include "platform/screen.h"
#include "softpc/pixel_squares.h"

namespace formats {

namespace {

// Encodes screens as PNG through libpng, one picture for a still or one per frame for a series.
// libpng errors jump back into write_png, which frees the encoder's structures and then reports
// through AtomicFile. Both request writers get their machine from run_frames, scan it out to
// 32-bit pixels and pass these to write_png. A series also counts each finished file in
// WrittenFrames, which deletes the counted files again unless keep is called after the last one.
struct PngFailure {
  std::jmp_buf jump;
  char message[256] = "PNG encoding failed";
};

// libpng does not allow an error handler to return, hence the jump. The message is copied into the
// caller's PngFailure first, cut to 255 characters if longer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Without a handler of its own, libpng would print its warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

using Rgb = std::array<png_byte, 3>;
static_assert(sizeof(Rgb) == 3, "a row of Rgb is a row of PNG samples");

}  // namespace

void write_png(const std::string& path, const std::uint32_t* pixels, int width, int height, int scale) {
  atomic_file::AtomicFile file(path);
  // Allocated before setjmp, so the jump passes over no construction and the vector is still
  // destroyed normally when write_png is left.
  std::vector<Rgb> row(static_cast<std::size_t>(width) * scale);
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    file.fail("out of memory");
  }
  // setjmp returns 0 at first and 1 when on_png_error jumps here. png and info are set before it
  // and not changed between it and the jump, so their values are still defined here. It has to
  // precede the encoding calls below, whose errors jump to it.
  if (setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    // A stream error is reported with the system's reason, otherwise with libpng's own message.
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
    // Widening covers only the horizontal direction; repeating the row covers the vertical. At
    // scale 2, a 640-pixel row becomes 1,280 pixels and is written twice.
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

// The frames of a series written so far, taken back unless the series is
// finished: as a failed write or an exception leaves it, or when an ending
// signal comes (atomic_file::interruption), whose handler names them again
// from the numbered name, without allocating. The frames this run wrote
// are removed, and only those.
class WrittenFrames final : public atomic_file::interruption::Undo {
 public:
  // name_ is kept by reference, so the NumberedName must outlive this object.
  WrittenFrames(const NumberedName& name, std::int64_t first) : name_(name), first_(first) {
    atomic_file::interruption::remember_undo(this);
  }
  ~WrittenFrames() {
    // Removal comes before forget_undo, so a signal in the middle of it still finds this object
    // registered.
    if (!kept_) run();
    atomic_file::interruption::forget_undo(this);
  }
  WrittenFrames(const WrittenFrames&) = delete;
  WrittenFrames& operator=(const WrittenFrames&) = delete;

  // The next frame is in place.
  void add() { count_.fetch_add(1); }
  // The series is finished: its frames stay.
  void keep() { kept_ = true; }

  void run() const noexcept override {
    char path[PATH_MAX];
    const std::size_t fixed = name_.before.size() + name_.after.size();
    for (std::int64_t done = 0, count = count_.load(); done < count; ++done) {
      // The number as NumberedName writes it: at least `digits` digits.
      char digits[24];
      std::size_t length = 0;
      // Collects the digits last first; the length test makes frame 0 yield one digit instead of
      // none.
      for (std::int64_t number = first_ + done; number > 0 || length == 0; number /= 10)
        digits[length++] = static_cast<char>('0' + number % 10);
      // Frame 7 with digits = 4 has length 1 and width 4: three zeros, then the 7, give "0007". A
      // number longer than `digits` is not cut.
      const std::size_t width = std::max(length, static_cast<std::size_t>(name_.digits));
      // Equality is refused too, because the terminating zero needs a byte.
      if (fixed + width >= sizeof path) continue;
      char* at = std::copy(name_.before.begin(), name_.before.end(), path);
      at = std::fill_n(at, width - length, '0');
      at = std::reverse_copy(digits, digits + length, at);
      *std::copy(name_.after.begin(), name_.after.end(), at) = '\0';
      // The result is ignored, so a file that is already gone does not stop the removal of the
      // rest.
      unlink(path);
    }
  }

 private:
  const NumberedName& name_;
  const std::int64_t first_;
  std::atomic<std::int64_t> count_{0};
  bool kept_ = false;
};

void write_series(const Request& request) {
  request.progress->start(request.last - request.first + 1);
  std::vector<std::uint32_t> pixels(screen::pixels);
  WrittenFrames written(request.numbered, request.first);
  run_frames(request.first, request.last, [&](std::int64_t frame, const pc::Machine& machine) {
    machine.scan_out(pixels.data());
    {
      // In place and counted, or neither, when a signal comes.
      atomic_file::interruption::Hold hold;
      // The count rises only after write_png returns. If it throws, the failed frame's name stays
      // uncounted and the undo removes just the earlier ones.
      write_png(request.numbered(frame), pixels.data(), screen::width, screen::height, request.scale);
      written.add();
    }
    request.progress->update(frame - request.first + 1);
  });
  // Reached only when run_frames returns normally; an exception skips it, and the destructor then
  // removes the counted frames.
  written.keep();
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
