// A build whose compiler makes no 16-bit code has no ADVERT.COM to embed.
#include "frontends/export/dos_image.h"

namespace exporter {

DosImage embedded_dos_image() { return {}; }

}  // namespace exporter
