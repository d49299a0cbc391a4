// SPDX-License-Identifier: MIT
// The program's changing data. Every statically initialised item that the
// program writes while it runs, or that a host loads in place of the program
// file's (the message), is defined with ADVERT_PROGRAM_DATA, which
// puts it into the one section `advert_data`: in ADVERT.COM it lies in the
// image's data; a host that runs the program more than once puts the whole
// section back before each run, as loading the program file afresh would,
// without knowing its items.
#pragma once

#define ADVERT_PROGRAM_DATA [[gnu::section("advert_data")]]
