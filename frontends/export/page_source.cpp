// SPDX-License-Identifier: MIT
// The build defines ADVERT_BUILD_DIR (where advert-export is built),
// ADVERT_WEB_PAGE (the page the web preset builds) and ADVERT_INSTALLED_PAGE
// (the page's place below the installation prefix).
#include "frontends/export/page_source.h"

#include <filesystem>
#include <system_error>

#include "frontends/process/error.h"

namespace exporter {

namespace fs = std::filesystem;

std::string page_source() {
  std::error_code error;
  const fs::path program_dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  const bool in_build_tree = !error && fs::equivalent(program_dir, ADVERT_BUILD_DIR, error);
  const fs::path page = in_build_tree ? fs::path(ADVERT_WEB_PAGE) : program_dir.parent_path() / ADVERT_INSTALLED_PAGE;
  if (fs::is_regular_file(page, error)) return page.string();
  if (in_build_tree)
    throw process::Error("no web page to start from: " + page.string() +
                         " has not been built; build it with scripts/setup.sh web");
  throw process::Error("no web page to start from: " + page.string() +
                       " is not installed; build it with scripts/setup.sh web and install advert again");
}

}  // namespace exporter
