// SPDX-License-Identifier: MIT
// The numbers of advert.scr's resources (saver.rc), shared with its code
// and the tests' programs, which look into its settings dialog.
#pragma once

// The name that Windows' list of screen savers shows.
#define saver_name_string 1
#define saver_icon 1
#define settings_dialog 100
#define settings_file 101
#define settings_browse 102
#define settings_stock 103
#define settings_refusal 104

// The settings dialog's title, by which the tests find it.
#define settings_title "advert screen saver"
