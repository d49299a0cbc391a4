// SPDX-License-Identifier: MIT
// A build without ADVERT.COM (ADVERT_BUILD_DOS off, as where g++ makes no
// 16-bit code) has none to embed.
#include "frontends/formats/dos_image.h"

namespace formats {

DosImage embedded_dos_image() { return {}; }

}  // namespace formats
