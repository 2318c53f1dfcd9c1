// A file turn as the user sees it: its progress in the status window, owned
// by the control window, and its failure told in a warning box once that
// window is out of sight. The turn itself is rotate_raw_file.h.
#pragma once

#include <string>

#include "source/jobs/rotate_raw_file.h"
#include "source/twain/shell/status_window.h"

class FileTurnWindow : public FileTurnProgress {
public:
    FileTurnWindow();

    bool open(bool abortable) override;
    void message(int text_id) override { m_window.SetMessageId(text_id); }
    void percent(int percent) override { m_window.SetProgress(percent, TRUE); }
    bool aborted() override { return m_window.PollAbort() != FALSE; }
    void hide() override { m_window.Show(FALSE); }

private:
    CDlgStatu m_window;
};

// RotateRawFileScaled (and, at scale 1, RotateRawFile) in the status window,
// with the warning box of a failure.
BOOL RotateRawFileInWindow(const std::string& source, const std::string& target, int width, int height,
                           float angle, int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear,
                           float scale = 1.0f, float xDivisor = 1.0f, float yDivisor = 1.0f);
