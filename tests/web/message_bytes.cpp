// SPDX-License-Identifier: MIT
// Writes the program's message, the bytes it hands to the display-string
// call, to standard output: the reference for the web page's text.
#include <cstdio>

#include "dressing/message.h"

int main() { return std::fwrite(advert::message, 1, advert::message_length, stdout) == advert::message_length ? 0 : 1; }
