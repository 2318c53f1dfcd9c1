// What the scan-setting dialogs share: the localised caption and control
// texts they take when they open, and their OK and Cancel buttons, whose ids
// (22000, 22001) are not the dialog layer's IDOK and IDCANCEL. A key without
// a text leaves the caption or control empty, so a missing translation shows
// as a gap rather than as a stale English word among translated ones.
#pragma once

#include <cstddef>

#include "platform/ui/dialog.h"

namespace dialogs {

struct ControlText {
    int control;
    int text;
};

void set_localised_texts(platform::CWnd& dialog, int caption_text, const ControlText* texts, size_t count);

template <size_t N>
void set_localised_texts(platform::CWnd& dialog, int caption_text, const ControlText (&texts)[N]) {
    set_localised_texts(dialog, caption_text, texts, N);
}

inline constexpr int kIdOkButton = 22000;
inline constexpr int kIdCancelButton = 22001;

// A click of 22000 runs OnOK, of 22001 OnCancel; true when it was either.
bool end_on_ok_or_cancel(platform::CDialog& dialog, WPARAM wParam);

}  // namespace dialogs
