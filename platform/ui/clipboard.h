// The clipboard: one per process, opened by one window at a time, holding
// global memory blocks by format. Text is CF_TEXT, NUL-terminated. Edits
// cut, copy, paste and clear through it (WM_CUT, WM_COPY, WM_PASTE,
// WM_CLEAR, and Ctrl+X, Ctrl+C, Ctrl+V as typed characters).
#pragma once

#include <string>

#include "platform/win/types.h"

#define CF_TEXT 1

namespace platform {

// FALSE while another window has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees what it holds and makes the opener its owner; needs it open.
BOOL EmptyClipboard();
// Takes ownership of a GlobalAlloc block (freed when replaced or
// emptied); needs it open. Returns mem, or null on failure.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The block held for the format (still the clipboard's); needs it open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

// The text on the clipboard ("" without CF_TEXT), and a whole
// open-empty-set-close round, as edits and tests use them.
std::string clipboard_text();
bool set_clipboard_text(HWND owner, const std::string& text);

}  // namespace platform
