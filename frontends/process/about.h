// SPDX-License-Identifier: MIT
// What the programs that show the advertisement live (advert, advert.exe)
// say of it first in --help, so that the two describe it alike.
#pragma once

namespace process {

inline constexpr const char* window_about =
    "Shows the advertisement of a dial-up bulletin board in a 640x480 window, as\n"
    "it ran under DOS on a PC with VGA: a Finnish text over three red bands that\n"
    "ripple in step with the display. Any key ends it. F11 or Alt+Enter switches\n"
    "to full screen and back.\n";

}  // namespace process
