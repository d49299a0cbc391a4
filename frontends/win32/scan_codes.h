// SPDX-License-Identifier: MIT
// The keys that Windows reports by their scan code (set 1, as the keyboard
// message's lParam holds it, with the flag of the E0-prefixed keys), named by
// their USB HID usage as the software PC's key translation takes them. Free
// of windows.h, so that it can be checked on any host.
#pragma once

#include <cstdint>
#include <optional>

namespace win32 {

// The usage of the key with make code `scan` (extended: sent after E0h),
// or nothing for a code that names no key of the 102-key keyboard. Pause,
// whose make code starts E1h, is not among them: Windows reports it by its
// virtual key alone.
std::optional<std::uint16_t> usage_of_scan(std::uint8_t scan, bool extended);

}  // namespace win32
