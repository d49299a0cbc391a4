// A build without ADVERT.COM (ADVERT_BUILD_DOS off, as where g++ makes no
// 16-bit code) has none to embed.
#include "frontends/export/dos_image.h"

namespace exporter {

DosImage embedded_dos_image() { return {}; }

}  // namespace exporter
