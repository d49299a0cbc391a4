// SPDX-License-Identifier: MIT
#include "frontends/win32/settings_dialog.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <optional>
#include <string>

#include "frontends/win32/board_file.h"
#include "frontends/win32/registry.h"
#include "frontends/win32/saver_resources.h"
#include "frontends/win32/wide_text.h"

namespace win32 {

namespace {

constexpr wchar_t stock_shown[] = L"(the stock text)";

// A refusal's lines as an edit control breaks them.
std::wstring with_crlf(const std::string& text) {
  std::wstring shown;
  for (wchar_t c : wide(text)) {
    // "a\nb" becomes "a\r\nb"; empty text stays empty, which is how refuse(dialog, "") clears an
    // earlier refusal.
    if (c == L'\n') shown += L'\r';
    shown += c;
  }
  return shown;
}

// The dialog's state, which lives in run_settings while the modal dialog runs. Browse and the
// stock button change only `chosen`; the registry is written on OK alone, so Cancel leaves the
// stored setting as it was.
struct Settings {
  // Empty stands for the stock text.
  std::optional<std::wstring> chosen;

  void show(HWND dialog) const {
    SetDlgItemTextW(dialog, settings_file, chosen ? chosen->c_str() : stock_shown);
    HWND stock = GetDlgItem(dialog, settings_stock);
    // Focus leaves the button before it is disabled, for OK, so that Enter
    // still answers.
    if (!chosen && GetFocus() == stock)
      SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
    EnableWindow(stock, chosen.has_value());
  }

  void refuse(HWND dialog, const std::string& words) const {
    SetDlgItemTextW(dialog, settings_refusal, with_crlf(words).c_str());
  }

  void start(HWND dialog) {
    chosen = stored_board_file();
    show(dialog);
    if (!chosen) return;
    // The file is read only to learn whether it is still accepted. A refused one stays in
    // `chosen`, so OK stores it again unless another choice is made first.
    try {
      read_board_file(*chosen);
    } catch (const message_file::Refused& refused) {
      refuse(dialog, std::string(refused.what()) + "\nThe screen saver shows the stock text in its place.");
    }
  }

  void browse(HWND dialog) {
    // Room for the longest path that Windows takes, 32767 characters, and its terminator.
    std::wstring name(32768, L'\0');
    OPENFILENAMEW open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog;
    // Pairs of a name and a pattern, each ended by a NUL; the literal's own terminator is the
    // second NUL that ends the list.
    open.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files\0*.*\0";
    open.lpstrFile = name.data();
    open.nMaxFile = static_cast<DWORD>(name.size());
    open.lpstrTitle = L"The board's text";
    open.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&open)) return;
    // The string still has its full 32768 characters; without the cut at the first NUL, the
    // padding would go into `chosen` with the path.
    name.resize(wcsnlen(name.c_str(), name.size()));
    try {
      read_board_file(name);
    } catch (const message_file::Refused& refused) {
      // Kept out: the choice stays what it was.
      refuse(dialog, refused.what());
      return;
    }
    chosen = name;
    refuse(dialog, "");
    show(dialog);
  }

  void use_stock(HWND dialog) {
    chosen.reset();
    refuse(dialog, "");
    show(dialog);
  }

  bool store(HWND dialog) const {
    if (store_board_file(chosen)) return true;
    MessageBoxW(dialog, L"The setting could not be stored in the registry.", wide(settings_title).c_str(),
                MB_OK | MB_ICONERROR);
    return false;
  }
};

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, l);
    reinterpret_cast<Settings*>(l)->start(dialog);
    return TRUE;
  }
  auto* settings = reinterpret_cast<Settings*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // WM_SETFONT and other messages can come before WM_INITDIALOG, when no pointer is stored yet.
  // Enter and Esc arrive as IDOK and IDCANCEL with a high word of 0, which equals BN_CLICKED, so
  // they pass this test as clicks do.
  if (!settings || message != WM_COMMAND || HIWORD(w) != BN_CLICKED) return FALSE;
  switch (LOWORD(w)) {
    case settings_browse:
      settings->browse(dialog);
      return TRUE;
    case settings_stock:
      settings->use_stock(dialog);
      return TRUE;
    case IDOK:
      // After a failed store the dialog stays open with the choice intact, so the user can try
      // again or cancel.
      if (settings->store(dialog)) EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int run_settings(void* owner) {
  Settings settings;
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(settings_dialog),
                                         static_cast<HWND>(owner), procedure, reinterpret_cast<LPARAM>(&settings));
  // OK and Cancel both give 0; -1 means that the dialog could not be created.
  return result == -1 ? 1 : 0;
}

}  // namespace win32
