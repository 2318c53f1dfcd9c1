/*
 * Builds the scanner control panel four times, fills it with a made-up job and hands each window
 * to save under its own file name. For each table row the panel is created, put into the operator
 * mode, filled by show_job and painted, in that order, so that the picture holds the finished
 * values. One dialog font is shared by the panels and deleted after the last of them is gone.
 */
#include "panel_samples.h"

#include "platform/ui/gdi.h"
#include "source/control/control_panel.h"
#include "source/twain/text/localizer.h"

namespace {

struct PanelSample {
    const char* file;
    int mode_command;
    bool line_art;
};

// What a colour job on the flatbed shows.
void show_job(QWndControl& panel, bool line_art) {
    panel.SetPopupText(QWndControl::kPopupOriginal, "Reflective");
    panel.SetPopupText(QWndControl::kPopupScanMode, line_art ? "Line Art" : "RGB Color");
    panel.SetPopupText(QWndControl::kPopupDescreen, "None");
    panel.SetPopupText(QWndControl::kPopupFilter, "Sharpen");
    panel.SetPopupText(QWndControl::kPopupPrinterProfile, "Generic RGB device");
    panel.SetPopupText(QWndControl::kResolutionPopup, "300 dpi");
    // A line-art job ends here: it gets a brightness, but no highlight, shadow or gamma.
    if (line_art) {
        panel.EnablePopup(QWndControl::kPopupDescreen, FALSE);
        panel.SetChannelKind(QWndControl::kKindLineArt);
        panel.SetBrightness(-20);
        return;
    }
    panel.SetChannelKind(QWndControl::kKindMaster);
    panel.SetHighlight(225);
    panel.SetShadow(12);
    panel.SetGamma(140);
}

}  // namespace

bool save_panel_samples(const std::function<bool(HWND, const char*)>& save) {
    const PanelSample samples[] = {
        {"control_panel_full.png", 6940, false},
        {"control_panel_ipm.png", 6941, false},
        {"control_panel_match.png", 6942, false},
        {"control_panel_line_art.png", 6940, true},
    };
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    HFONT font = platform::CreateFontIndirectA(&face);
    bool ok = true;
    for (const PanelSample& sample : samples) {
        QWndControl panel;
        QWndControl::Links links;
        links.dialog_font = font;
        // The frame of a 233 x 340 client area with its caption.
        RECT rect{0, 0, 233, 340};
        platform::AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 0);
        // Adjusting for the caption can move the left and top edges below zero, so only the
        // differences count as width and height.
        const RECT placed{40, 40, 40 + rect.right - rect.left, 40 + rect.bottom - rect.top};
        if (!panel.CreatePanel(placed, nullptr, links)) {
            // A null window reports the missing picture under its name, and the loop goes on to
            // the next sample.
            ok = save(nullptr, sample.file) && ok;
            continue;
        }
        panel.SetOperatorMode(sample.mode_command);
        show_job(panel, sample.line_art);
        panel.UpdateWindow();
        ok = save(panel.GetSafeHwnd(), sample.file) && ok;
    }
    if (font != nullptr)
        platform::DeleteObject(font);
    return ok;
}
