// SPDX-License-Identifier: MIT
#include "frontends/win32/picture.h"

#include <windows.h>

#include <cstring>

#include "frontends/placement/placement.h"
#include "frontends/saver/smooth_scale.h"
#include "platform/screen.h"

namespace win32 {

namespace {

constexpr int palette_size = 256;

struct PaletteInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[palette_size];
};

// A bitmap of `width` x `height`, rows from the top (a negative height).
BITMAPINFOHEADER top_down_header(int width, int height, WORD bits) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biCompression = BI_RGB;
  return header;
}

void fill_black(HDC dc, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

struct Picture::Impl {
  PaletteInfo info{};
  std::vector<std::uint8_t> values = std::vector<std::uint8_t>(screen::pixels, 0);
  pc::ColourTable colours{};
  // For an area smaller than the screen.
  std::vector<std::uint32_t> pixels;
  std::unique_ptr<saver::SmoothScale> smooth;
  std::vector<std::uint32_t> smoothed;
  int smooth_width = 0, smooth_height = 0;

  void draw_whole_scale(HDC dc, const placement::PictureRect& rect) {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, rect.x, rect.y, rect.width, rect.height, 0, 0, screen::width, screen::height, values.data(),
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
  }

  void draw_smooth(HDC dc, const placement::PictureRect& rect) {
    if (!smooth || smooth_width != rect.width || smooth_height != rect.height) {
      smooth = std::make_unique<saver::SmoothScale>(rect.width, rect.height);
      smooth_width = rect.width;
      smooth_height = rect.height;
      smoothed.assign(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height), 0);
    }
    pixels.resize(screen::pixels);
    for (int i = 0; i < screen::pixels; ++i) pixels[i] = colours[values[i] & 0x0F];
    smooth->scale(pixels.data(), smoothed.data(), rect.width);
    BITMAPINFO header{};
    header.bmiHeader = top_down_header(rect.width, rect.height, 32);
    SetDIBitsToDevice(dc, rect.x, rect.y, static_cast<DWORD>(rect.width), static_cast<DWORD>(rect.height), 0, 0, 0,
                      static_cast<UINT>(rect.height), smoothed.data(), &header, DIB_RGB_COLORS);
  }
};

Picture::Picture() : impl_(std::make_unique<Impl>()) {
  impl_->info.header = top_down_header(screen::width, screen::height, 8);
  impl_->info.header.biClrUsed = palette_size;
}

Picture::~Picture() = default;

void Picture::update(const pc::Machine& machine) {
  machine.screen_values(impl_->values.data());
  impl_->colours = machine.colour_table();
  for (std::size_t i = 0; i < impl_->colours.size(); ++i) {
    const std::uint32_t colour = impl_->colours[i];
    impl_->info.colours[i] =
        RGBQUAD{static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16), 0};
  }
}

void Picture::draw(void* device, int width, int height) {
  HDC dc = static_cast<HDC>(device);
  const placement::Placement where = placement::place_picture(width, height);
  const placement::PictureRect& rect = where.rect;
  if (where.whole_scale)
    impl_->draw_whole_scale(dc, rect);
  else
    impl_->draw_smooth(dc, rect);
  fill_black(dc, 0, 0, width, rect.y);
  fill_black(dc, 0, rect.y + rect.height, width, height);
  fill_black(dc, 0, rect.y, rect.x, rect.y + rect.height);
  fill_black(dc, rect.x + rect.width, rect.y, width, rect.y + rect.height);
  GdiFlush();
}

}  // namespace win32
