// SPDX-License-Identifier: MIT
// Where advert's text goes: to standard output or to the screen. Apart from
// the window, so that it can be checked without one.
#pragma once

namespace windowed {

// Whether the text goes to the file open on `fd` instead of the screen: a
// regular file or a pipe, what a redirection in the shell makes. A terminal,
// /dev/null or another device, a socket (a session's journal) or a closed
// descriptor leaves it on the screen, so that the text shows wherever a
// launcher points standard output.
bool takes_the_text(int fd);

}  // namespace windowed
