// SPDX-License-Identifier: MIT
#include "frontends/formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "frontends/formats/run.h"
#include "softpc/pixel_squares.h"

namespace formats {

namespace {

// NETSCAPE2.0 looping sub-block: id 1, then the loop count, 0 = forever.
constexpr unsigned char netscape_id[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr unsigned char loop_forever[] = {1, 0, 0};
// Pixel values index tables of this size, so they must stay below 16; find_changes also gives each
// value one bit of a mask.
constexpr int colour_count = 16;
constexpr int bits_per_pixel = 4;

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// Each cast keeps the low byte of the shifted 0xAARRGGBB colour: 0xFFA23C3C gives red 0xA2, green
// 0x3C and blue 0x3C, and the alpha is dropped. The result is null when giflib cannot allocate the
// map, which callers check.
ColourMap make_map(const pc::ColourTable& colours) {
  GifColorType entries[colour_count];
  for (int i = 0; i < colour_count; ++i) {
    entries[i].Red = static_cast<GifByteType>(colours[i] >> 16);
    entries[i].Green = static_cast<GifByteType>(colours[i] >> 8);
    entries[i].Blue = static_cast<GifByteType>(colours[i]);
  }
  return ColourMap(GifMakeMapObject(colour_count, entries));
}

// GifErrorString returns null for a code it does not know, and a std::string must not be built
// from null.
std::string library_reason(int error) {
  const char* text = GifErrorString(error);
  return text ? text : "GIF encoding failed";
}

}  // namespace

GifWriter::GifWriter(const std::string& path, int width, int height, int scale)
    : file_(path), width_(width), height_(height), scale_(scale) {
  int error = 0;
  // giflib keeps this pointer as UserData and hands it back to write_bytes, so the writer must
  // stay at one address while the file is open.
  gif_ = EGifOpen(this, &GifWriter::write_bytes, &error);
  if (!gif_) file_.fail(library_reason(error));
  // Delays, transparency and looping all need the 89a format.
  EGifSetGifVersion(gif_, true);
  const auto pixels = static_cast<std::size_t>(width) * height;
  shown_.resize(pixels);
  changed_.resize(pixels);
  // The frame buffers hold unscaled pixels; only this one output line is widened by the scale.
  line_.resize(static_cast<std::size_t>(width) * scale);
}

GifWriter::~GifWriter() {
  // Closing makes giflib write the file's end through write_bytes, so output is discarded first.
  // After finish() the handle is already null and nothing is closed.
  discard_output_ = true;
  close_gif();
}

int GifWriter::write_bytes(GifFileType* gif, const unsigned char* bytes, int count) {
  auto* writer = static_cast<GifWriter*>(gif->UserData);
  // Reporting the full count lets giflib carry on with its clean-up as if the bytes had been
  // written.
  if (writer->discard_output_) return count;
  std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(count), writer->file_.stream());
  // The first error is kept, since later calls may change errno; EIO stands in when errno is 0.
  if (written != static_cast<std::size_t>(count) && !writer->write_error_) writer->write_error_ = errno ? errno : EIO;
  return static_cast<int>(written);
}

void GifWriter::close_gif() {
  if (!gif_) return;
  int error = 0;
  EGifCloseFile(gif_, &error);
  gif_ = nullptr;
}

void GifWriter::fail(const char* reason) {
  // The caller's reason comes first, then the saved write error, then giflib's own. The text is
  // built before close_gif(), which frees the handle that holds giflib's error code.
  std::string text = reason         ? reason
                     : write_error_ ? std::strerror(write_error_)
                                    : library_reason(gif_ ? gif_->Error : 0);
  discard_output_ = true;
  close_gif();
  file_.fail(text);
}

void GifWriter::start(const pc::ColourTable& colours) {
  // put_image compares later tables with this one and writes a local table only where they differ.
  global_ = colours;
  ColourMap map = make_map(colours);
  if (!map) fail("out of memory");
  if (EGifPutScreenDesc(gif_, width_ * scale_, height_ * scale_, bits_per_pixel, 0, map.get()) != GIF_OK) fail();
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof netscape_id, netscape_id) != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK)
    fail();
  started_ = true;
}

// Marks in changed_ each pixel that looks different from the frame last shown, and gathers their
// number, the values they use and the smallest rectangle around them. Changes at (10, 3) and (14,
// 5) give the area {10, 3, 5, 3}.
GifWriter::Changes GifWriter::find_changes(const std::uint8_t* values, const pc::ColourTable& colours) {
  const bool same_colours = colours == shown_colours_;
  Changes changes;
  int left = width_, right = -1, top = height_, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width_;
    const std::uint8_t* now = values + row;
    const std::uint8_t* before = shown_.data() + row;
    std::uint8_t* changed = changed_.data() + row;
    if (same_colours && std::memcmp(now, before, width_) == 0) {
      // The flags still hold the previous frame's result, so a skipped row must be cleared.
      std::memset(changed, 0, width_);
      continue;
    }
    int first = width_, last = -1;
    for (int x = 0; x < width_; ++x) {
      // When the tables differ, the colours decide: one value may now look different, and two
      // values may look the same.
      bool differs = same_colours ? now[x] != before[x] : colours[now[x]] != shown_colours_[before[x]];
      changed[x] = differs;
      if (differs) {
        first = std::min(first, x);
        last = x;
        // Values 3 and 9 set bits 3 and 9, which makes 0x208; add_frame looks for a clear bit.
        changes.used |= 1u << now[x];
        ++changes.count;
      }
    }
    if (last < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom >= 0) changes.area = {left, top, right - left + 1, bottom - top + 1};
  return changes;
}

void GifWriter::put_image(const Rectangle& area, const std::uint8_t* values, const pc::ColourTable& colours,
                          int transparent, int delay_cs) {
  GraphicsControlBlock control{};
  // The picture stays in place after its delay, which is what lets transparent pixels of the next
  // image show it.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) fail();

  ColourMap local;
  if (colours != global_) {
    local = make_map(colours);
    if (!local) fail("out of memory");
  } else if (gif_->Image.ColorMap) {
    // giflib forgets the previous frame's own table here without freeing it.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (EGifPutImageDesc(gif_, area.left * scale_, area.top * scale_, area.width * scale_, area.height * scale_, false,
                       local.get()) != GIF_OK)
    fail();
  const int line_width = area.width * scale_;
  for (int y = area.top; y < area.top + area.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width_ + area.left;
    const std::uint8_t* value = values + row;
    const std::uint8_t* changed = changed_.data() + row;
    pc::widen_row(
        area.width, scale_,
        [&](int x) {
          // The flags must belong to this frame whenever a transparent value is given, so
          // find_changes runs first.
          return transparent != NO_TRANSPARENT_COLOR && !changed[x] ? static_cast<unsigned char>(transparent)
                                                                    : value[x];
        },
        line_.data());
    // A row is widened once and written scale_ times: at scale 3, an area 5 pixels wide gives a
    // line of 15 written three times.
    for (int copy = 0; copy < scale_; ++copy)
      if (EGifPutLine(gif_, line_.data(), line_width) != GIF_OK) fail();
  }
}

void GifWriter::add_frame(const std::uint8_t* values, const pc::ColourTable& colours, int delay_cs) {
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  if (!started_) {
    start(colours);
    std::fill(changed_.begin(), changed_.end(), 1);
    put_image({0, 0, width_, height_}, values, colours, NO_TRANSPARENT_COLOR, delay_cs);
  } else {
    Changes changes = find_changes(values, colours);
    const Rectangle& area = changes.area;
    if (area.width == 0) {
      // Nothing changed, but the delay needs an image: one see-through pixel.
      put_image({0, 0, 1, 1}, values, colours, 0, delay_cs);
    } else {
      // Unchanged pixels inside the rectangle take a value that no changed
      // pixel uses, so that they show through; their long runs pack well.
      int transparent = NO_TRANSPARENT_COLOR;
      // A rectangle whose pixels all changed needs no transparency. Otherwise the highest unused
      // value is taken: with values 15 and 14 in use, that is 13. If all 16 are in use, unchanged
      // pixels are written with their own values, which gives the same picture.
      if (changes.count < static_cast<std::size_t>(area.width) * area.height)
        for (int value = colour_count - 1; value >= 0; --value)
          if (!(changes.used & 1u << value)) {
            transparent = value;
            break;
          }
      put_image(area, values, colours, transparent, delay_cs);
    }
  }
  // Values and table are stored together, after the image is written, because the next comparison
  // needs both as they were shown.
  std::memcpy(shown_.data(), values, pixels);
  shown_colours_ = colours;
}

void GifWriter::finish() {
  if (!started_) fail("no frames");
  int error = 0;
  // The file is closed here rather than through close_gif(), which ignores the result: the closing
  // bytes must be written before the commit. Clearing the handle keeps the destructor from closing
  // it again.
  int result = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (result != GIF_OK) {
    discard_output_ = true;
    file_.fail(write_error_ ? std::strerror(write_error_) : library_reason(error));
  }
  file_.commit();
}

extern const Format gif_format{
    .extension = ".gif",
    .frames = Frames::either,
    .picture = true,
    .scales = true,
    .lossless = Lossless::no,
    .help =
        "an animation at the display's speed that repeats forever:\n"
        "every other frame (with --frame N, the one picture)",
    .write = write_animated<GifWriter>,
    // The delays are worked out from the range's running time.
    .most_frames = most_timed_refreshes,
};

}  // namespace formats
