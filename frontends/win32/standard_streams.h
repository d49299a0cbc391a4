// SPDX-License-Identifier: MIT
// The standard streams of a program of the Windows subsystem, which has no
// console of its own: the handles that the one who started it gave (a
// redirection in cmd), else the console of the program that started it
// (cmd, PowerShell), else none, as from Explorer.
#pragma once

#include <string>

namespace win32 {

// Opens standard output and error on the parent's console where they were
// not given, and reads standard input as bytes.
void set_up_standard_streams();

// Whether the text goes to standard output instead of the screen: a file or
// a pipe, what a redirection makes. A console, NUL or none leaves it on the
// screen.
bool stdout_takes_the_text();

// Writes to standard output as DOS would: the bytes unchanged, a failed
// write (a closed pipe) ignored.
void write_stdout(const char* bytes, std::size_t count);

// One line of `text` for the user: on standard error where there is one,
// otherwise in a message box titled `title`.
void report(const char* title, const std::string& text);

}  // namespace win32
