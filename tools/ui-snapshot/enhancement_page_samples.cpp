#include "enhancement_page_samples.h"

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "source/dialogs/curve_page.h"
#include "source/dialogs/hue_page.h"
#include "source/dialogs/neutralise_page.h"

namespace {

void deliver() {
    MSG m;
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

// The page in a frame sized to it, painted, then shot.
template <typename Page, typename Fill>
bool shoot(const char* name, Fill fill, const std::function<bool(HWND, const char*)>& save) {
    platform::CWnd frame;
    if (!frame.CreateEx(0, platform::AfxRegisterWndClass(0, nullptr, reinterpret_cast<void*>(COLOR_BTNFACE + 1)),
                        "Enhancement", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, platform::CRect(60, 60, 460, 320), nullptr,
                        0))
        return false;
    Page page(&frame);
    bool ok = page.Create(Page::kTemplateId, &frame) == TRUE;
    if (ok) {
        RECT r{};
        platform::GetWindowRect(page.GetSafeHwnd(), &r);
        frame.SetWindowPos(nullptr, 60, 60, r.right - r.left + 2, r.bottom - r.top + 2, SWP_NOZORDER);
        page.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        page.ShowWindow(SW_SHOW);
        frame.UpdateWindow();
        fill(page);
        platform::InvalidateRect(page.GetSafeHwnd(), nullptr, TRUE);
        platform::UpdateWindow(page.GetSafeHwnd());
        deliver();
        ok = save(frame.GetSafeHwnd(), name);
        page.DestroyWindow();
    }
    frame.DestroyWindow();
    deliver();
    return ok;
}

}  // namespace

bool save_enhancement_page_samples(const std::function<bool(HWND, const char*)>& save) {
    bool ok = true;
    ok = shoot<QDlgCurve>(
             "enhancement_curves.png",
             [](QDlgCurve& page) {
                 CDlgCurve master, red, green, blue;
                 master.AddPoint(96, 128, TRUE);
                 red.AddPoint(64, 40, TRUE);
                 red.AddPoint(180, 210, TRUE);
                 red.SetLowEnd(0, 12);
                 page.SetCurves(master, red, green, blue);
                 // Show the red channel, as a user checking it would.
                 platform::CheckRadioButton(page.GetSafeHwnd(), QDlgCurve::kIdMaster, QDlgCurve::kIdBlue,
                                            QDlgCurve::kIdMaster + 1);
                 platform::SendMessageA(page.GetSafeHwnd(), WM_COMMAND, (QDlgCurve::kIdMaster + 1) | (BN_CLICKED << 16),
                                        0);
             },
             save) &&
         ok;
    ok = shoot<QDlgAdjust2>(
             "enhancement_hue.png",
             [](QDlgAdjust2& page) {
                 CHslAdjust warm;
                 warm.Set(30, 45, 120);
                 page.SetHsl(warm);
             },
             save) &&
         ok;
    ok = shoot<QDlgNeu>("enhancement_neutralise.png",
                        [](QDlgNeu& page) { page.SetPickedColor(RGB(150, 120, 200)); }, save) &&
         ok;
    return ok;
}
