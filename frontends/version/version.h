// SPDX-License-Identifier: MIT
// The version the programs report on --version.
#pragma once

#include <string>

namespace version {

// The release, e.g. "1.0.0".
const char* release();

// The git description of the checkout the programs were built from (tag or
// commit, "-dirty" with uncommitted changes), or "" when not built from one.
const char* git_description();

// What `program --version` prints: "PROGRAM RELEASE", the git description in
// parentheses where there is one, then the licence, each line ending in "\n".
std::string text(const char* program);

// Writes text(program) to standard output and returns the exit status: 0,
// or 1 when it could not be written.
int print(const char* program);

}  // namespace version
