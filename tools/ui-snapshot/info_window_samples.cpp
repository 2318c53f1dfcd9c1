#include "info_window_samples.h"

#include <string>

#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "platform/win/disk.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/job.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/wnd_info.h"
#include "source/views/wnd_micro.h"

namespace {

class InfoCalls : public ControlWindowCallsStub {
public:
    CJob job;
    QPreferences prefs;

    CJob* GetCurrentJob() const override { return const_cast<CJob*>(&job); }
    QPreferences* GetPreferences() override { return &prefs; }
};

// 2.5 GB free wherever the job writes, so the sample does not show the
// disk of the machine that made it.
uint64_t sample_free_bytes(const std::string&) { return 2621440ull * 1024; }

// An orange patch meeting a blue one under the cursor, lighter downwards.
void fill_magnifier(COLORREF* cells) {
    for (int y = 0; y < CWndMicro::kRows; ++y)
        for (int x = 0; x < CWndMicro::kColumns; ++x) {
            const int light = 20 * y;
            cells[y * CWndMicro::kColumns + x] =
                x + y < 5 ? RGB(230, 120 + light, 30 + light) : RGB(40 + light, 80 + light, 200);
        }
}

}  // namespace

bool save_info_window_samples(const std::function<bool(HWND, const char*)>& save) {
    InfoCalls calls;
    SetControlWindowCalls(&calls);
    platform::set_free_space_provider(sample_free_bytes);
    calls.prefs.SetViewUnit(1032);
    calls.job.SetScanRect(1200, 1800, 7200, 9600);
    calls.job.SetRotation(12.5f);

    bool ok = true;
    {
        CWndInfo window;
        RECT rect{0, 0, 100, 245};
        platform::AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 1);
        const RECT placed{60, 60, 60 + rect.right - rect.left, 60 + rect.bottom - rect.top};
        const std::string title = views::without_mnemonics(CLocalizer().GetText(text::kTextMenuInfo));
        if (!window.Create(platform::AfxRegisterWndClass(0), title.c_str(), CWndInfo::kWindowStyle,
                           placed, nullptr)) {
            ok = save(nullptr, "info_window_rgb.png");
            ok = save(nullptr, "info_window_hsl.png") && ok;
        } else {
            COLORREF cells[CWndMicro::kColumns * CWndMicro::kRows];
            fill_magnifier(cells);
            window.SetMagnifierPixels(cells, CWndMicro::kColumns, CWndMicro::kRows);
            window.SetCursorPosition(-1.53f, 3.27f, 0);
            window.ShowFrameInfo(calls.job);
            const BYTE before[3] = {230, 160, 70};
            const BYTE after[3] = {241, 178, 82};
            window.SetPickerValues(before, after);
            platform::paint_window_tree(window.GetSafeHwnd());
            ok = save(window.GetSafeHwnd(), "info_window_rgb.png");
            window.SendMessage(WM_COMMAND, 32861, 0);
            window.SetPickerValues(before, after);
            platform::paint_window_tree(window.GetSafeHwnd());
            ok = save(window.GetSafeHwnd(), "info_window_hsl.png") && ok;
        }
    }
    platform::set_free_space_provider(nullptr);
    SetControlWindowCalls(nullptr);
    return ok;
}
