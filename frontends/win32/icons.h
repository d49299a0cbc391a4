// SPDX-License-Identifier: MIT
// The programs' icons: frame ADVERT_PICTURE_FRAME of the advertisement as
// the installed icons show it (frontends/icon). advert.exe makes its
// window's as it starts; both programs carry them as an icon file in their
// resources (advert.ico, made by make_icon_file), for Explorer. Free of
// windows.h, so that the icon file is made and checked on any host.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace win32 {

// An icon's picture: `size` x `size` pixels 0xAARRGGBB, row by row.
struct IconPicture {
  int size = 0;
  std::vector<std::uint32_t> pixels;
};

// Of the stock text, at each size given (at most 256).
std::vector<IconPicture> icon_pictures(std::initializer_list<int> sizes);

// The sizes at which Windows shows a window's large and small icon, made
// before a board's own text is loaded.
std::vector<IconPicture> window_icons();

// The pictures as a Windows icon file (.ico): each a 32-bit bitmap, opaque.
std::vector<std::uint8_t> icon_file(const std::vector<IconPicture>& pictures);

}  // namespace win32
