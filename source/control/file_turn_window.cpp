/*
 * Runs a raw-file turn with the status window as its progress display: the turn drives the window
 * through the FileTurnProgress calls, and the outcome is reported after it returns.
 */
#include "source/control/file_turn_window.h"

#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/shell/message_boxes.h"

FileTurnWindow::FileTurnWindow() : m_window(GetControlWindow()) {}

bool FileTurnWindow::open(bool abortable) {
    if (!abortable)
        m_window.SetNoAbort(TRUE);
    if (!m_window.Create(CDlgStatu::IDD))
        return false;
    m_window.Show(TRUE);
    return true;
}

BOOL RotateRawFileInWindow(const std::string& source, const std::string& target, int width, int height,
                           float angle, int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear,
                           float scale, float xDivisor, float yDivisor) {
    FileTurnWindow window;
    int failure = 0;
    const BOOL done = RotateRawFileScaled(source, target, width, height, angle, orientationId, bytesPerPixel,
                                          abortable, bilinear, scale, xDivisor, yDivisor, &window, &failure);
    // A turn can end undone with failure still 0; no box appears then, and only the return value
    // tells the caller.
    if (!done && failure != 0)
        ShowWarning(failure);
    return done;
}
