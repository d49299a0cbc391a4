// SPDX-License-Identifier: MIT
// The window's icons: frame ADVERT_PICTURE_FRAME of the advertisement as the
// installed icons show it (frontends/icon), made as the program starts, at
// the sizes that Windows shows a window's large and small icon.
#pragma once

#include <vector>

#include "frontends/win32/window.h"

namespace win32 {

// Of the stock text: made before a board's own text is loaded.
std::vector<IconPicture> window_icons();

}  // namespace win32
