// SPDX-License-Identifier: MIT
// Keystrokes the tests type, as the BIOS stores them (scan code, character),
// written down here apart from the software PC's own tables.
#pragma once

#include "softpc/keyboard.h"

namespace keystrokes {

inline constexpr pc::Keystroke letter_a{0x1E, 'a'};
inline constexpr pc::Keystroke enter{0x1C, 0x0D};
inline constexpr pc::Keystroke ctrl_c{0x2E, 0x03};
inline constexpr pc::Keystroke ctrl_break{0x00, 0x00};

}  // namespace keystrokes
