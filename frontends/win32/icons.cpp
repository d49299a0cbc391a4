// SPDX-License-Identifier: MIT
#include "frontends/win32/icons.h"

#include "frontends/icon/icon.h"
#include "platform/screen.h"
#include "softpc/frame_schedule.h"

namespace win32 {

std::vector<IconPicture> window_icons() {
  std::vector<std::uint32_t> picture(screen::pixels);
  pc::run_headless(ADVERT_PICTURE_FRAME, ADVERT_PICTURE_FRAME,
                   [&](std::int64_t, const pc::Machine& machine) { machine.scan_out(picture.data()); });
  std::vector<IconPicture> icons;
  for (int size : {32, 16}) icons.push_back({size, icon::square(picture, screen::width, screen::height, size)});
  return icons;
}

}  // namespace win32
