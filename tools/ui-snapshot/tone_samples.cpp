/*
 * Makes tone pages and a histogram dialog, gives them fixed values and hands each window to save.
 * The levels and balance pages are child windows, so a PageFrame is made first, the page is
 * created inside it, and fit then sizes the frame round the page. The histogram dialog stands
 * alone and is driven with injected mouse input, so that its picture shows a drag in progress. If
 * a window cannot be created, save gets a null handle under the same file name.
 */
#include "tone_samples.h"

#include <cmath>
#include <memory>

#include "platform/ui/afx.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "source/dialogs/balance_panel.h"
#include "source/dialogs/hist_dialog.h"
#include "source/dialogs/levels_panel.h"

namespace {

// Shadows round level 70 and highlights round 190, as a scanned photograph
// shows them.
CHistogram two_humps(double shift) {
    CHistogram h;
    h.Clear();
    for (int level = 0; level < 256; ++level) {
        // With shift 0, level 70 gives 900 + 15 = 915 and level 190 gives 600 + 15 = 615, as the
        // other hump adds almost nothing there. The 15 keeps every level above zero.
        const double a = (level - 70 - shift) / 28.0;
        const double b = (level - 190 - shift) / 20.0;
        *h.At(level) = static_cast<uint32_t>(900 * std::exp(-a * a) + 600 * std::exp(-b * b) + 15);
    }
    return h;
}

void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

// A captioned frame sized to hold page, as the enhancement dialog's tab
// holds it.
class PageFrame {
public:
    // The size given here is provisional; fit replaces it once the page exists and can be
    // measured.
    explicit PageFrame(const char* caption) {
        m_frame.CreateEx(0, platform::AfxRegisterWndClass(0, nullptr, reinterpret_cast<void*>(COLOR_BTNFACE + 1)),
                         caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, platform::CRect(60, 60, 560, 420), nullptr, 0);
    }
    ~PageFrame() { m_frame.DestroyWindow(); }
    platform::CWnd* window() { return &m_frame; }
    void fit(platform::CWnd& page) {
        RECT r{};
        page.GetWindowRect(&r);
        RECT outer{0, 0, r.right - r.left, r.bottom - r.top};
        // Grows the page's size by the caption and borders, so that the frame's client area comes
        // out as large as the page.
        platform::AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0);
        m_frame.MoveWindow(60, 60, outer.right - outer.left, outer.bottom - outer.top, TRUE);
        page.MoveWindow(0, 0, r.right - r.left, r.bottom - r.top, TRUE);
        page.ShowWindow(SW_SHOW);
        m_frame.UpdateWindow();
        page.UpdateWindow();
        pump();
    }

private:
    platform::CWnd m_frame;
};

bool save_levels(const std::function<bool(HWND, const char*)>& save) {
    PageFrame frame("Levels");
    CDlgLevels page(frame.window());
    if (!page.Create(CDlgLevels::kTemplateId, frame.window())) return save(nullptr, "levels_grey.png");
    page.SetHistogram(two_humps(0));
    page.SetLevels(QChannel(255, 255, 255, 255, 236), QChannel(0, 0, 0, 0, 22), QChannel(100, 100, 100, 100, 120),
                   QChannel(255, 255, 255, 255, 248), QChannel(0, 0, 0, 0, 6));
    frame.fit(page);
    const bool ok = save(frame.window()->GetSafeHwnd(), "levels_grey.png");
    // The page is destroyed before the frame, whose destructor runs when the function returns.
    page.DestroyWindow();
    return ok;
}

bool save_balance(const std::function<bool(HWND, const char*)>& save) {
    PageFrame frame("Color Balance");
    CDlgBalance page(frame.window());
    if (!page.Create(CDlgBalance::kTemplateId, frame.window())) return save(nullptr, "balance.png");
    frame.fit(page);
    CColorBalance balance;
    balance.SetCyan(1, 35);
    balance.SetMagenta(1, -20);
    balance.SetYellow(1, 60);
    page.SetBalance(balance, 1);
    // The balance was set after fit had already pumped, so the messages it caused need another
    // round before the picture.
    pump();
    const bool ok = save(frame.window()->GetSafeHwnd(), "balance.png");
    page.DestroyWindow();
    return ok;
}

bool save_histogram_drag(const std::function<bool(HWND, const char*)>& save) {
    CDlgHist dialog(nullptr);
    dialog.SetHistograms(two_humps(0), two_humps(12), two_humps(-8), two_humps(20));
    if (!dialog.Create(CDlgHist::kTemplateId, nullptr)) return save(nullptr, "histogram_drag.png");
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    pump();
    // A drag from level 200 down to level 60 across the graph.
    const RECT g = dialog.graph_rect();
    const int y = (g.top + g.bottom) / 2;
    // Searches the graph from the left for the first column whose level reaches the one asked for.
    // If none does, the last column is used, so the point stays inside the graph.
    auto x_of = [&](int level) {
        for (int x = g.left; x < g.right; ++x)
            if (dialog.level_at(x) >= level) return x;
        return static_cast<int>(g.right) - 1;
    };
    POINT from{x_of(200), y};
    POINT to{x_of(60), y};
    // Injected mouse input is given in screen coordinates, while the graph's rectangle is in the
    // dialog's client coordinates.
    dialog.ClientToScreen(&from);
    dialog.ClientToScreen(&to);
    platform::inject_mouse_move(from.x, from.y);
    platform::inject_left_down(from.x, from.y);
    platform::inject_mouse_move(to.x, to.y);
    pump();
    // Taken while the button is still down, since releasing it would end the drag. The release
    // follows, so that no pressed button is left for later samples.
    const bool ok = save(dialog.GetSafeHwnd(), "histogram_drag.png");
    platform::inject_left_up(to.x, to.y);
    pump();
    dialog.DestroyWindow();
    return ok;
}

}  // namespace

bool save_tone_samples(const std::function<bool(HWND, const char*)>& save) {
    bool ok = save_levels(save);
    ok = save_balance(save) && ok;
    ok = save_histogram_drag(save) && ok;
    return ok;
}
