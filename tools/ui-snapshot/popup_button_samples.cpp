/*
 * Shows popup menu buttons on a small grey strip and saves the strip, then opens two of the menus
 * and saves the popup itself. The buttons and menus read their job and font from one SampleCalls,
 * registered as the control window for the whole run, so it must be in place before the first
 * button is made and withdrawn before it goes out of scope. A Holder owns the strip and one
 * button, and lives for one picture. Pointer state is shared between the samples, so it is reset
 * at the start and the pointer is moved away after each button picture.
 */
#include "popup_button_samples.h"

#include <memory>

#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "source/control/control_window_calls_stub.h"
#include "source/control/popup_menu_button.h"
#include "source/control/popup_menu_preparation.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr int kOriginalButton = 6270;
constexpr int kScanModeButton = 6240;
constexpr int kResolutionButton = 5992;

// What the buttons read of a control window: one colour job, its menus
// translated and fitted as the control window fits them.
class SampleCalls final : public ControlWindowCallsStub {
public:
    // Mutable because GetCurrentJob is const but hands out a pointer through which the job can be
    // changed.
    mutable CJob job;
    HFONT font = nullptr;
    CJob* GetCurrentJob() const override { return &job; }
    HFONT GetFont() override { return font; }
    void TranslateMenu(HMENU menu) override { (void)QVgVentoraControl::TranslateMenuItems(menu); }
    void PreparePopupMenu(int control_id, HMENU menu) override {
        // Just the scan mode menu is prepared here, with the job's mode passed in and a filter
        // that turns down kModeLab; menus of other buttons pass through unchanged.
        if (control_id == kScanModeButton)
            PrepareScanModeMenu(menu, {[](int mode) { return mode != job_ids::kModeLab; }, false, job.GetScanMode()});
    }
};

struct ButtonSample {
    const char* file;
    int id;
    bool title_mode;
    int original;
    int width;
    enum class State { kPlain, kHover, kDisabled } state;
};

// A strip of the panel's grey holding one button.
class Holder {
public:
    // The font is borrowed: the caller must keep it until the holder is gone.
    explicit Holder(HFONT font) : m_font(font) {
        const LPCSTR face =
            platform::AfxRegisterWndClass(0, nullptr, platform::GetSysColorBrush(COLOR_BTNFACE), nullptr);
        m_window.CreateEx(0, face, "popup button", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{60, 60, 300, 96}, nullptr, 0);
    }
    ~Holder() {
        // The button is a child of the strip, so its object goes before the parent window is
        // destroyed.
        m_button.reset();
        m_window.DestroyWindow();
    }
    // Returns a button that the holder still owns, or null when its window cannot be created. A
    // second call would replace the first button.
    QWndPopupMenu* make(const ButtonSample& sample) {
        m_button = std::make_unique<QWndPopupMenu>(sample.title_mode, 1200);
        const char* title = sample.title_mode ? "Setting" : "";
        if (!m_button->CreateEx(WS_EX_CLIENTEDGE, platform::AfxRegisterWndClass(0), title,
                                WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{8, 7, 8 + sample.width, 29}, &m_window,
                                static_cast<UINT>(sample.id)))
            return nullptr;
        m_button->SetFont(m_font, FALSE);
        return m_button.get();
    }
    HWND window() const { return m_window.GetSafeHwnd(); }

private:
    HFONT m_font;
    platform::CWnd m_window;
    std::unique_ptr<QWndPopupMenu> m_button;
};

}  // namespace

bool save_popup_button_samples(const std::function<bool(HWND, const char*)>& save) {
    SampleCalls calls;
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    calls.font = platform::CreateFontIndirectA(&face);
    calls.job.SetScanMode(job_ids::kModeRgb);
    calls.job.SetResolutionId(6296);
    SetControlWindowCalls(&calls);
    using State = ButtonSample::State;
    const ButtonSample samples[] = {
        {"popup_button_value.png", kOriginalButton, false, job_ids::kFlatbed, 180, State::kPlain},
        {"popup_button_hover.png", kOriginalButton, false, job_ids::kFlatbed, 180, State::kHover},
        {"popup_button_disabled.png", kOriginalButton, false, job_ids::kFlatbed, 180, State::kDisabled},
        {"popup_button_long_value.png", kOriginalButton, false, 32823, 90, State::kPlain},
        {"popup_button_title.png", 5995, true, job_ids::kFlatbed, 90, State::kPlain},
    };
    bool ok = true;
    platform::reset_input_state();
    for (const ButtonSample& sample : samples) {
        // The job must carry the sample's original before the button is made and painted, because
        // the button gets its value from the job.
        calls.job.SetOriginal(sample.original);
        Holder holder(calls.font);
        QWndPopupMenu* button = holder.make(sample);
        if (button == nullptr) {
            ok = save(nullptr, sample.file) && ok;
            continue;
        }
        if (sample.state == State::kDisabled)
            button->EnableWindow(FALSE);
        if (sample.state == State::kHover) {
            RECT r{};
            button->GetWindowRect(&r);
            // Aims at the middle of the button in screen coordinates. With the strip at 60, 60 and
            // a button 180 wide, the button spans 68 to 248 and 67 to 89, which gives the point
            // 158, 78.
            platform::inject_mouse_move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        // Delivers the pointer move and other waiting messages first, so that the painting below
        // shows the state they lead to.
        platform::PumpMessages();
        platform::UpdateWindow(holder.window());
        button->Invalidate();
        button->UpdateWindow();
        ok = save(holder.window(), sample.file) && ok;
        // Takes the pointer off the button, or the next sample, made at the same place, could
        // start out hovered.
        platform::inject_mouse_move(0, 0);
        platform::PumpMessages();
    }

    // The menus as the buttons show them: prepared, owner-drawn, the job's
    // value checked.
    const struct {
        const char* file;
        int id;
    } menus[] = {
        {"popup_menu_scan_mode_prepared.png", kScanModeButton},
        {"popup_menu_resolution_checked.png", kResolutionButton},
    };
    for (const auto& menu : menus) {
        Holder holder(calls.font);
        QWndPopupMenu* button = holder.make({menu.file, menu.id, false, job_ids::kFlatbed, 180, State::kPlain});
        bool saved = false;
        // The driver runs while ShowMenu has the popup open, the one time there is a menu window
        // to save. It writes its result into saved by reference.
        platform::set_menu_driver([&](HWND popup) {
            saved = save(popup, menu.file);
            return false;
        });
        if (button != nullptr) {
            RECT r{};
            button->GetWindowRect(&r);
            button->ShowMenu(r.left, r.bottom);
        }
        // The driver refers to locals of this loop pass, so it must be removed before they go out
        // of scope.
        platform::set_menu_driver(nullptr);
        // Still false when the button was not made, the menu did not open or the save failed; the
        // name is then reported with a null window.
        if (!saved)
            saved = save(nullptr, menu.file);
        ok = saved && ok;
    }
    // By now the holders are gone, so no button here still needs the calls or the font.
    SetControlWindowCalls(nullptr);
    if (calls.font != nullptr)
        platform::DeleteObject(calls.font);
    return ok;
}
