// SPDX-License-Identifier: MIT
#include "frontends/win32/picture.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "frontends/placement/placement.h"
#include "frontends/saver/smooth_scale.h"
#include "platform/screen.h"
#include "softpc/scan_out_cache.h"

namespace win32 {

namespace {

void fill_black(HDC dc, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

struct Picture::Impl {
  pc::ScanOutCache cache;
  // The picture as the machine shows it, 0xAARRGGBB (black before the first frame).
  std::vector<std::uint32_t> full = std::vector<std::uint32_t>(screen::pixels, 0xFF000000);
  // The picture scaled down smoothly, for a place smaller than the screen;
  // whole scales are GDI's to enlarge as it sends the picture.
  std::vector<std::uint32_t> placed;
  std::unique_ptr<saver::SmoothScale> smooth;
  placement::Placement where{};
  int area_width = -1, area_height = -1;  // what `placed` is for
  // `placed` holds the whole of `full`, and the window shows it.
  bool shown = false;

  // Ready for an area of `width` x `height`: false where it is new, and
  // `placed` to be made whole.
  bool place(int width, int height) {
    if (width == area_width && height == area_height) return true;
    area_width = width;
    area_height = height;
    where = placement::place_picture(width, height);
    const placement::PictureRect& rect = where.rect;
    smooth.reset();
    if (!where.whole_scale) smooth = std::make_unique<saver::SmoothScale>(rect.width, rect.height);
    placed.assign(smooth ? std::size_t(rect.width) * std::size_t(rect.height) : 0, 0);
    return false;
  }

  // `part` of the picture into `placed`.
  void place_part(const pc::PictureArea& part) {
    if (smooth) smooth->scale_part(full.data(), placed.data(), where.rect.width, part);
  }

  void place_whole() {
    if (smooth) smooth->scale(full.data(), placed.data(), where.rect.width);
  }

  // The picture onto its place in the window: `placed` as it is, or `full`
  // repeated by the whole scale, each pixel a square of its colour.
  void send(HDC dc) const {
    const placement::PictureRect& rect = where.rect;
    const int width = smooth ? rect.width : screen::width;
    const int height = smooth ? rect.height : screen::height;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, rect.x, rect.y, rect.width, rect.height, 0, 0, width, height,
                  smooth ? placed.data() : full.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }

  void draw_all(HDC dc) {
    const placement::PictureRect& rect = where.rect;
    send(dc);
    fill_black(dc, 0, 0, area_width, rect.y);
    fill_black(dc, 0, rect.y + rect.height, area_width, area_height);
    fill_black(dc, 0, rect.y, rect.x, rect.y + rect.height);
    fill_black(dc, rect.x + rect.width, rect.y, area_width, rect.y + rect.height);
    shown = true;
  }
};

Picture::Picture() : impl_(std::make_unique<Impl>()) {}

Picture::~Picture() = default;

void Picture::present(const pc::Machine& machine, void* device, int width, int height) {
  Impl& p = *impl_;
  const std::vector<pc::PictureArea>& changed = p.cache.draw(machine, {p.full.data(), screen::width, 1});
  if (!device) {
    p.shown = false;
    return;
  }
  if (!p.place(width, height) || !p.shown)
    p.place_whole();
  else
    for (const pc::PictureArea& part : changed) p.place_part(part);
  // All of it goes to the window: Wine's X11 driver, given only the changed
  // parts, leaves a row of an older frame here and there in the window.
  p.draw_all(static_cast<HDC>(device));
  GdiFlush();
}

void Picture::draw(void* device, int width, int height) {
  Impl& p = *impl_;
  if (!p.place(width, height) || !p.shown) p.place_whole();
  p.draw_all(static_cast<HDC>(device));
  GdiFlush();
}

}  // namespace win32
