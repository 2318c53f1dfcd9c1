/*
 * Opens the control panel's printer-profile menu over a hand-made profile menu and photographs it
 * while it is open. MatchCalls stands in for the control window and hands the panel the sample job
 * and menu. A menu driver then feeds keys to the open popup and takes the picture from inside it.
 * The job, menu and calls object are set up before the panel, which is declared after them and so
 * is destroyed first.
 */
#include "match_samples.h"

#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "source/control/control_panel.h"
#include "source/control/control_window_calls_stub.h"
#include "source/control/popup_menu_button.h"
#include "source/jobs/job.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// What the printer-profile button asks of the control window: the current
// job and its output-profile menu; everything else answers nothing.
class MatchCalls : public ControlWindowCallsStub {
public:
    // Registers itself as the current control window calls and the destructor sets them back to
    // null, so only one instance should live at a time.
    MatchCalls(CJob& job, HMENU menu) : m_job(job), m_menu(menu) { SetControlWindowCalls(this); }
    ~MatchCalls() override { SetControlWindowCalls(nullptr); }
    // A copy's destructor would clear the registration while the original was still in use.
    MatchCalls(const MatchCalls&) = delete;
    MatchCalls& operator=(const MatchCalls&) = delete;

    CJob* GetCurrentJob() const override { return &m_job; }
    HMENU GetPrinterProfileMenu() override { return m_menu; }
    BOOL IsFullControlMode() const override { return FALSE; }
    BOOL IsVentoraMatchMode() const override { return TRUE; }

private:
    CJob& m_job;
    HMENU m_menu;
};

// The RGB output-profile menu of a folder with two Canon profiles and one
// of another maker: the generic device, a separator and two maker lists.
HMENU make_rgb_menu() {
    HMENU menu = platform::CreatePopupMenu();
    platform::AppendMenuA(menu, MF_STRING, 6522, CLocalizer().GetText(text::kTextGenericRGBDevice).c_str());
    platform::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    HMENU canon = platform::CreatePopupMenu();
    platform::AppendMenuA(canon, MF_STRING, 6523, "Canon Glossy Photo");
    platform::AppendMenuA(canon, MF_STRING, 6524, "Canon Plain Paper");
    // With MF_POPUP the id argument carries the submenu's handle, and the submenu then belongs to
    // the parent menu.
    platform::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(canon), "Canon");
    HMENU others = platform::CreatePopupMenu();
    platform::AppendMenuA(others, MF_STRING, 6526, "Acme Proof");
    platform::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(others), "others");
    return menu;
}

}  // namespace

bool save_match_samples(const std::function<bool(HWND, const char*)>& save) {
    const char* file = "printer_profile_menu.png";
    HMENU menu = make_rgb_menu();
    CJob job;
    job.SetScanMode(job_ids::kModeRgb);
    CProfileInfo chosen;
    chosen.SetIndex(-1);  // the generic device: its item is the one checked
    job.SetRgbPrinterProfile(chosen);
    MatchCalls calls(job, menu);

    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    HFONT font = platform::CreateFontIndirectA(&face);
    QWndControl panel;
    QWndControl::Links links;
    links.dialog_font = font;
    RECT rect{0, 0, 233, 340};
    // Turns the wanted client size into a window size. Left and top become negative, so the size
    // is right - left by bottom - top: a 3-pixel border and 19-pixel caption would give 239 by
    // 365.
    platform::AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 0);
    bool saved = false;
    if (panel.CreatePanel(RECT{40, 40, 40 + rect.right - rect.left, 40 + rect.bottom - rect.top}, nullptr, links)) {
        panel.SetOperatorMode(6942);
        panel.UpdateWindow();
        // Gives null if the control is missing or of another class; saved then stays false and the
        // fallback below reports it.
        auto* button = dynamic_cast<QWndPopupMenu*>(panel.GetControl(6523));
        if (button != nullptr) {
            // Down to the first maker list, the picture, then Escape.
            int step = 0;
            platform::set_menu_driver([&](HWND popup) {
                // One step per call, so a key can take effect before the next. The first Down
                // reaches the generic device, the second passes the separator to Canon, and the
                // third call takes the picture.
                switch (step++) {
                    case 0:
                    case 1: platform::inject_key(VK_DOWN); return true;
                    case 2:
                        saved = save(popup, file);
                        platform::inject_key(VK_ESCAPE);
                        return true;
                    default: return false;
                }
            });
            RECT at{};
            button->GetWindowRect(&at);
            button->ShowMenu(at.left, at.bottom);
            // The driver refers to the local step, so it is removed before that variable goes out
            // of scope.
            platform::set_menu_driver(nullptr);
        }
    }
    // Catches each way of ending without a picture, such as a panel that was not created or a
    // popup that closed early, and names the file in the error output.
    if (!saved)
        saved = save(nullptr, file);
    // Also frees the two maker lists, which are attached as submenus.
    platform::DestroyMenu(menu);
    if (font != nullptr)
        platform::DeleteObject(font);
    return saved;
}
