// SPDX-License-Identifier: MIT
// Reads an animated GIF back with giflib's decoder and composites its frames
// the way a browser does, so that tests can look at what a viewer sees.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace gif_reading {

// The delay, disposal and transparent index come from the graphics control extension ahead of the
// image, the rest from the image descriptor. Without that extension the defaults stand, and no
// pixel counts as transparent.
struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay_cs = 0;
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  bool has_control = false;
  bool local_colours = false;
  bool interlaced = false;
};

struct Animation {
  int width = 0, height = 0;
  int global_colours = 0;
  bool has_netscape_loop = false;
  int loop_count = -1;  // of the NETSCAPE2.0 extension; 0 = forever
  std::vector<Frame> frames;
  // The canvas (0xFFRRGGBB) after each frame asked for, by frame index.
  std::vector<std::pair<int, std::vector<std::uint32_t>>> canvases;

  int total_delay_cs() const {
    int total = 0;
    for (const Frame& frame : frames) total += frame.delay_cs;
    return total;
  }
  // Looks up by the frame's real index: a last frame kept through -1 is found under its own
  // number, not under -1.
  const std::vector<std::uint32_t>& canvas(int index) const {
    for (const auto& [at, pixels] : canvases)
      if (at == index) return pixels;
    throw std::out_of_range("canvas not kept");
  }
};

inline std::uint32_t rgb(const GifColorType& colour) {
  return 0xFF000000u | std::uint32_t{colour.Red} << 16 | std::uint32_t{colour.Green} << 8 | colour.Blue;
}

// Decodes record by record rather than slurping, so that long animations
// need only one canvas; keeps the canvases after the frames in `keep`
// (-1 stands for the last frame).
inline Animation read(const std::string& path, const std::set<int>& keep = {}) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) throw std::runtime_error("cannot open " + path + ": " + GifErrorString(error));
  // Closes the file on every way out, the throws below included. An error in closing is dropped,
  // as a destructor must not throw.
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int error = 0;
      DGifCloseFile(gif, &error);
    }
  } closer{gif};
  auto check = [&](int result) {
    if (result != GIF_OK) throw std::runtime_error("cannot decode " + path + ": " + GifErrorString(gif->Error));
  };

  Animation animation;
  animation.width = gif->SWidth;
  animation.height = gif->SHeight;
  animation.global_colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  // Starts opaque black, which stays wherever no frame has drawn.
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(animation.width) * animation.height, 0xFF000000u);
  std::vector<GifPixelType> line;
  // Control settings wait here for the next image, since the extension comes before the frame it
  // describes.
  Frame pending;
  GifRecordType record;
  do {
    check(DGifGetRecordType(gif, &record));
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      check(DGifGetExtension(gif, &code, &block));
      // The first byte of a block is its length, so the 11 is checked before the name is compared.
      bool netscape = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                      std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
      if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control;
        check(DGifExtensionToGCB(block[0], block + 1, &control));
        pending.has_control = true;
        pending.delay_cs = control.DelayTime;
        pending.disposal = control.DisposalMode;
        pending.transparent = control.TransparentColor;
      }
      // Reads on to the null block even for extensions of no interest, because the next record
      // starts only after it. The first block is the name, so the loop count is sought in later
      // ones.
      for (bool first = true; block; first = false) {
        if (!first && netscape && block[0] >= 3 && block[1] == 1) {
          animation.has_netscape_loop = true;
          // The count is stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
          animation.loop_count = block[2] | block[3] << 8;
        }
        check(DGifGetExtensionNext(gif, &block));
      }
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      check(DGifGetImageDesc(gif));
      Frame frame = pending;
      // Cleared so that one frame's delay or transparency does not carry over to the next.
      pending = Frame{};
      const GifImageDesc& desc = gif->Image;
      frame.left = desc.Left;
      frame.top = desc.Top;
      frame.width = desc.Width;
      frame.height = desc.Height;
      frame.interlaced = desc.Interlace;
      frame.local_colours = desc.ColorMap != nullptr;
      const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
      if (!map) throw std::runtime_error(path + ": a frame without colours");
      // Keeps the row writes below inside the canvas; a frame may end exactly at its edge.
      if (frame.left + frame.width > animation.width || frame.top + frame.height > animation.height)
        throw std::runtime_error(path + ": a frame outside the screen");
      // Lines are placed in the order they are read, which for an interlaced image is not top to
      // bottom.
      if (frame.interlaced) throw std::runtime_error(path + ": interlaced frames are not composited here");
      // Only "leave in place" is composited; tests check that nothing else is used.
      line.resize(static_cast<std::size_t>(frame.width));
      for (int y = 0; y < frame.height; ++y) {
        check(DGifGetLine(gif, line.data(), frame.width));
        std::uint32_t* row = canvas.data() + static_cast<std::size_t>(frame.top + y) * animation.width + frame.left;
        for (int x = 0; x < frame.width; ++x) {
          // Leaves what earlier frames drew. Tested before the table size, so a transparent index
          // may lie outside the table.
          if (line[x] == frame.transparent) continue;
          if (line[x] >= map->ColorCount) throw std::runtime_error(path + ": a pixel outside the colour table");
          row[x] = rgb(map->Colors[line[x]]);
        }
      }
      const int index = static_cast<int>(animation.frames.size());
      animation.frames.push_back(frame);
      // Stores a copy, as the next frame draws over the same canvas.
      if (keep.count(index)) animation.canvases.emplace_back(index, canvas);
    }
  } while (record != TERMINATE_RECORD_TYPE);
  // Which frame is last is known only after the terminator; the canvas still holds its picture.
  // Without frames nothing is kept.
  if (keep.count(-1) && !animation.frames.empty())
    animation.canvases.emplace_back(static_cast<int>(animation.frames.size()) - 1, canvas);
  return animation;
}

}  // namespace gif_reading
