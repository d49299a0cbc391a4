// SPDX-License-Identifier: MIT
// The web page that advert-export -o NAME.html starts from: the one that the
// web preset built when advert-export runs from its build tree, else the one
// installed beside the program (PREFIX/share/advert/advert.html).
#pragma once

#include <string>

namespace exporter {

// The page's path. Throws process::Error when there is none, saying how to
// build one.
std::string page_source();

}  // namespace exporter
