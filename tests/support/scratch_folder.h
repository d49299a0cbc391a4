// SPDX-License-Identifier: MIT
// A folder of its own in the temporary directory, removed with everything in
// it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

struct ScratchFolder {
  std::string path;

  explicit ScratchFolder(const std::string& name = "advert") {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder " + pattern);
    path = pattern;
    // Reachable for a child that gave up root.
    std::filesystem::permissions(path, std::filesystem::perms(0755));
  }
  ~ScratchFolder() { remove(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Removes the folder, files a test made read-only included; false if any
  // of it stays.
  bool remove() {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error)) return true;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      fs::permissions(it->path(), fs::perms::owner_write | fs::perms::owner_exec, fs::perm_options::add, error);
    fs::remove_all(path, error);
    return !fs::exists(path, error);
  }
};
