// SPDX-License-Identifier: MIT
// A web page's key presses by their KeyboardEvent.code, the physical key's
// name, mapped to the USB HID usage that the software PC's key table takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

// The usage of the key named `code` ("KeyA", "Digit1", "ShiftLeft", ...);
// nothing for a name the PC keyboard has no key for.
std::optional<std::uint16_t> usage_of(std::string_view code);

}  // namespace web
