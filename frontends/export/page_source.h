// The web page that advert-export -o NAME.html starts from: the one that the
// web preset built when advert-export runs from its build tree, else the one
// installed beside the program (PREFIX/share/advert/advert.html).
#pragma once

#include <string>

namespace exporter {

// Thrown when there is no page; says how to build one.
struct NoPage {
  std::string message;
};

// The page's path. Throws NoPage.
std::string page_source();

}  // namespace exporter
