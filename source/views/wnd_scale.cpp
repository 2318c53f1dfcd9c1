/*
 * Runs a panel of two number fields, a lock button and a unit button around one scale object that
 * the panel owns. Typing reaches OnCommand as an edit notification, is read and range-checked,
 * goes through apply into the scale object and is then sent to the control window. In the other
 * direction the setters store new values and rewrite both fields. A field's text depends on the
 * scale, the frame size, the resolution and the display unit together, and update_text writes
 * nothing until OnCreate has set m_created.
 */
#include "source/views/wnd_scale.h"

#include <cstdlib>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "source/control/control_window_calls.h"
#include "source/control/popup_menu_button.h"
#include "source/control/ventora_control.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/common/scale_info.h"
#include "source/twain/text/localizer.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/twain/widgets/tool_button.h"
#include "source/views/button_face.h"

namespace {

using views::ScaleSide;

constexpr UINT kLockUpBitmap = 268;
constexpr UINT kLockPressedBitmap = 311;
constexpr UINT kHeightIconBitmap = 296;
constexpr UINT kWidthIconBitmap = 297;
constexpr COLORREF kIconTransparent = RGB(192, 192, 192);
constexpr int kEditLimit = 7;
// LimitText holds back typing but not SetWindowText, so a text the panel writes itself may be
// longer than kEditLimit; reading uses this larger bound.
constexpr int kReadLimit = 64;
constexpr int kFirstUnitCommand = 32863;
constexpr int kLastUnitCommand = 32869;

}  // namespace

CWndScale::CWndScale() {
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    m_font.CreateFontIndirect(&face);
}

CWndScale::~CWndScale() {
    // The controls go before the panel, whose destruction would otherwise
    // leave their objects bound to dead windows.
    for (platform::CWnd* control : {static_cast<platform::CWnd*>(m_width_edit.get()),
                                    static_cast<platform::CWnd*>(m_height_edit.get()),
                                    static_cast<platform::CWnd*>(m_lock_button.get()),
                                    static_cast<platform::CWnd*>(m_unit_button.get())}) {
        // A panel whose creation stopped half way has null pointers for the controls it never
        // reached, and possibly one object without a window.
        if (control != nullptr && control->GetSafeHwnd() != nullptr)
            control->DestroyWindow();
    }
    if (m_unit_menu != nullptr)
        platform::DestroyMenu(m_unit_menu);
    // Done in this body, while the object is still a CWndScale, so messages sent during
    // destruction still reach the overrides here and the members they use are still alive.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Each failure returns -1, which makes the window creation fail. The order matters: the rectangles
// must be mapped before controls are placed in them, and the scale object must exist before its
// unit is selected.
int CWndScale::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CWnd::OnCreate(cs) == -1)
        return -1;
    CDlgTemplate layout;
    if (!layout.LoadById(kTemplateId))
        return -1;
    platform::CRect client;
    GetClientRect(&client);
    struct Place {
        int id;
        RECT* rect;
    };
    // Pairs each template item with the member that keeps its place. The two icons never become
    // windows; paint draws them at their rectangles.
    const Place places[] = {{kWidthIconId, &m_width_icon_rect}, {kWidthEditId, &m_width_rect},
                            {kLockButtonId, &m_lock_rect},      {kHeightEditId, &m_height_rect},
                            {kHeightIconId, &m_height_icon_rect}, {kUnitButtonId, &m_unit_rect}};
    for (const Place& place : places) {
        platform::CRect mapped;
        if (!layout.MapItemRect(place.id, &mapped, &client))
            return -1;
        *place.rect = mapped;
    }

    m_unit_menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(kUnitMenuId));
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (m_unit_menu != nullptr && calls != nullptr)
        calls->TranslateMenu(m_unit_menu);

    const HFONT font = m_font;
    for (ScaleSide side : {ScaleSide::Width, ScaleSide::Height}) {
        auto made = std::make_unique<platform::CEdit>();
        const bool width = side == ScaleSide::Width;
        if (!made->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                          width ? m_width_rect : m_height_rect, this, width ? kWidthEditId : kHeightEditId))
            return -1;
        // The edit only borrows the font handle, so m_font must outlive both edit windows. The
        // destructor ensures it by destroying the windows in its body, before the members go.
        made->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // m_created is still 0 and the member pointer is not set yet, so a notification raised by
        // this text is ignored by on_edit_update.
        made->SetWindowText("100");
        made->LimitText(kEditLimit);
        (width ? m_width_edit : m_height_edit) = std::move(made);
    }

    m_unit_button = std::make_unique<QWndPopupMenu>(true, CScannerModel().GetOpticalResolution(FALSE));
    m_unit_button->SetFont(calls != nullptr ? calls->GetFont() : nullptr, FALSE);
    const LPCSTR unit_class = platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr,
                                                            platform::stock_brush(WHITE_BRUSH), nullptr);
    if (!m_unit_button->CreateEx(WS_EX_CLIENTEDGE, unit_class, "", WS_CHILD | WS_VISIBLE | WS_BORDER, m_unit_rect,
                                 this, kUnitButtonId))
        return -1;

    m_lock_button = std::make_unique<CWndTools>();
    m_lock_button->SetBitmapId(kLockUpBitmap);
    // The hover picture equals the raised one, so pointing at the lock changes nothing; the
    // pressed picture stands for the locked state, which UpdateLockButton sets.
    m_lock_button->SetHoverBitmapId(kLockUpBitmap);
    m_lock_button->SetPressedBitmapId(kLockPressedBitmap);
    if (!m_lock_button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_lock_rect, this, kLockButtonId))
        return -1;

    m_max_resolution = CScannerModel().GetMaxResolution(FALSE);
    m_min_resolution = 1;
    // A scale handed over through SetScaleInfo before the window existed is kept; the default is
    // made only when there was none.
    if (m_scale == nullptr)
        m_scale = std::make_unique<CScaleInfo>();  // locked, 100 % by 100 %, the width as master
    // With m_created still 0, the field updates inside this call do nothing; it sets the display
    // unit and the button's caption and tells the control window.
    SetUnitCommand(CommandFromUnit(m_scale->GetUnit()));
    m_created = 1;
    UpdateLockButton();
    return 0;
}

RECT CWndScale::control_rect(int id) const {
    switch (id) {
        case kWidthEditId: return m_width_rect;
        case kHeightEditId: return m_height_rect;
        case kLockButtonId: return m_lock_rect;
        case kWidthIconId: return m_width_icon_rect;
        case kHeightIconId: return m_height_icon_rect;
        case kUnitButtonId: return m_unit_rect;
        default: return RECT{};
    }
}

// Takes a copy, so the caller's object need not live on. Before creation the copy is only stored.
// Nothing is sent to the control window from here, so values it pushes in do not echo back.
void CWndScale::SetScaleInfo(const CScaleInfo& scale) {
    if (m_scale == nullptr)
        m_scale = std::make_unique<CScaleInfo>(scale);
    else
        *m_scale = scale;
    if (!m_created)
        return;
    UpdateWidthText();
    UpdateHeightText();
    UpdateLockButton();
}

// A call before creation is dropped, not remembered, so it has to be made again once the window
// exists. An unchanged value returns early and leaves alone a text the user may be typing.
void CWndScale::SetResolution(int dpi) {
    if (!m_created || dpi == m_resolution)
        return;
    m_resolution = dpi;
    UpdateWidthText();
    UpdateHeightText();
}

// Follows the same rule as SetResolution: dropped before creation, and ignored when both
// dimensions are unchanged.
void CWndScale::SetFrameSize(platform::CSize size) {
    if (!m_created || (size.cx == m_frame.cx && size.cy == m_frame.cy))
        return;
    m_frame = size;
    UpdateWidthText();
    UpdateHeightText();
}

int CWndScale::GetUnitCommand() const { return CommandFromUnit(m_display_unit); }

void CWndScale::SetUnitCommand(int command) {
    if (m_unit_button != nullptr && m_unit_button->GetSafeHwnd() != nullptr) {
        const int text_id = QVgVentoraControl::MenuTextIdFromCommand(command);
        // The localizer and any string it returns by value live until the end of this statement,
        // so the pointer stays valid for the call. A command without a text id empties the
        // caption.
        m_unit_button->SetWindowText(text_id != 0 ? CLocalizer().GetText(text_id).c_str() : "");
    }
    // The unit goes into the panel and into the scale before the fields are rewritten, because
    // update_text reads both.
    m_display_unit = UnitFromCommand(command);
    if (m_scale != nullptr)
        m_scale->SetUnit(m_display_unit);
    UpdateWidthText();
    UpdateHeightText();
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (calls != nullptr)
        calls->UpdateScalePanel(1);
    if (m_unit_button != nullptr && m_unit_button->GetSafeHwnd() != nullptr)
        m_unit_button->Invalidate(TRUE);
}

BOOL CWndScale::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const BOOL handled = platform::CWnd::OnCmdMsg(id, code, extra, handlerInfo);
    const int command = static_cast<int>(id);
    // A non-null handlerInfo means the framework is only asking who would handle the command, so
    // nothing may change then. Both ends of the range count: 32863 to 32869 is seven commands. The
    // result stays that of the base class, so a unit picked here is still reported as not handled.
    if (!handled && handlerInfo == nullptr && command >= kFirstUnitCommand && command <= kLastUnitCommand)
        SetUnitCommand(command);
    return handled;
}

BOOL CWndScale::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const bool own_control = id == kWidthEditId || id == kHeightEditId || id == kLockButtonId;
    // A control's notification carries its window handle in lParam, while a menu command has 0
    // there. Without this test a menu command with the lock button's id would pass for a click,
    // since BN_CLICKED is 0 as well.
    if (lParam != 0 && own_control) {
        if (code == EN_UPDATE && id != kLockButtonId)
            on_edit_update(id == kWidthEditId ? ScaleSide::Width : ScaleSide::Height);
        else if (code == BN_CLICKED && id == kLockButtonId)
            on_lock();
        // The panel's own controls' notifications end here; none is a
        // command for the windows above.
        return TRUE;
    }
    return platform::CWnd::OnCommand(wParam, lParam);
}

LRESULT CWndScale::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            views::fill_button_face(*this, wParam);
            return platform::CWnd::WindowProc(msg, wParam, lParam);
        default:
            return platform::CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CWndScale::paint() {
    // Made before the early return because its BeginPaint validates the window; without it
    // WM_PAINT would keep coming back.
    platform::CPaintDC dc(this);
    if (!m_created)
        return;
    DrawBitmapTransparent(&dc, m_width_icon_rect.left, m_width_icon_rect.top, m_width_icon_rect.right,
                          m_width_icon_rect.bottom, kWidthIconBitmap, FALSE, kIconTransparent);
    DrawBitmapTransparent(&dc, m_height_icon_rect.left, m_height_icon_rect.top, m_height_icon_rect.right,
                          m_height_icon_rect.bottom, kHeightIconBitmap, FALSE, kIconTransparent);
}

views::ScaleBasis CWndScale::basis(ScaleSide side) const {
    const LONG length = side == ScaleSide::Width ? m_frame.cx : m_frame.cy;
    return views::ScaleBasis{static_cast<int>(length), m_resolution, m_max_resolution};
}

platform::CEdit* CWndScale::edit(ScaleSide side) const {
    return side == ScaleSide::Width ? m_width_edit.get() : m_height_edit.get();
}

float CWndScale::read_edit(ScaleSide side) const {
    // Zero-filled, so a missing field reads as an empty text and gives 0. Conversion stops at the
    // first character that does not fit: "12.5x" gives 12.5.
    char text[kReadLimit + 1] = {};
    platform::CEdit* field = edit(side);
    if (field != nullptr)
        field->GetWindowText(text, sizeof text);
    // Not a number reads as 0, below every minimum, and is corrected later.
    return static_cast<float>(std::atof(text));
}

// SetWindowText clears the edit's modify flag, so the notification it raises is turned away by
// on_edit_update and the panel's own texts are never taken for typing.
void CWndScale::update_text(ScaleSide side) {
    platform::CEdit* field = edit(side);
    if (!m_created || field == nullptr || m_scale == nullptr)
        return;
    const float value = side == ScaleSide::Width ? m_scale->GetWidth() : m_scale->GetHeight();
    field->SetWindowText(views::scale_value_text(value, m_scale->GetUnit(), basis(side), m_display_unit).c_str());
}

void CWndScale::UpdateWidthText() { update_text(ScaleSide::Width); }
void CWndScale::UpdateHeightText() { update_text(ScaleSide::Height); }

void CWndScale::UpdateLockButton() {
    if (m_lock_button == nullptr || m_lock_button->GetSafeHwnd() == nullptr || m_scale == nullptr)
        return;
    m_lock_button->SetPressed(m_scale->IsLocked() ? TRUE : FALSE);
}

// The receiver gets a pointer to the panel's own scale object, which the panel goes on owning.
void CWndScale::send_scale() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (calls != nullptr)
        calls->OnDataCommand(kScaleCommand, m_scale.get());
}

void CWndScale::apply(ScaleSide side, float value, int unit) {
    if (m_scale == nullptr)
        return;
    // A true result calls for the opposite field to be rewritten. The field being typed in is left
    // alone, so its caret and half-finished text are not disturbed.
    if (views::apply_scale_value(*m_scale, side, value, unit, m_frame, m_resolution))
        update_text(side == ScaleSide::Width ? ScaleSide::Height : ScaleSide::Width);
    send_scale();
}

void CWndScale::ApplyWidth(float value, int unit) { apply(ScaleSide::Width, value, unit); }
void CWndScale::ApplyHeight(float value, int unit) { apply(ScaleSide::Height, value, unit); }

void CWndScale::on_lock() {
    if (m_scale == nullptr)
        return;
    if (m_scale->IsLocked()) {
        m_scale->SetLocked(0);
    } else {
        // The lock is set before the value is applied, so that apply_scale_value already works on
        // a locked scale.
        m_scale->SetLocked(1);
        // The master side's field is read again and applied as if it had just been typed; with the
        // height as master, the height field is the one that counts.
        if (m_scale->GetYMaster() != 0)
            ApplyHeight(read_edit(ScaleSide::Height), m_display_unit);
        else
            ApplyWidth(read_edit(ScaleSide::Width), m_display_unit);
    }
    UpdateLockButton();
    send_scale();
}

// Runs at every change of a field's text. The modify flag tells the user's typing from texts
// written by the panel.
void CWndScale::on_edit_update(ScaleSide side) {
    platform::CEdit* field = edit(side);
    if (!m_created || field == nullptr || !field->GetModify())
        return;
    const float value = read_edit(side);
    const views::ValueRange range = views::scale_value_range(basis(side), m_display_unit);
    // A value in range is applied at once. A retype timer that is already running is not stopped;
    // when it fires it reads the field afresh, so it works on the text as it is by then.
    if (value >= range.minimum && value <= range.maximum) {
        apply(side, value, m_display_unit);
        return;
    }
    // Out of range may just mean unfinished: if the minimum were 10, typing 150 would pass through
    // 1 first. Setting a timer with the same id restarts it, so each further out-of-range change
    // begins the full delay again.
    SetTimer(side == ScaleSide::Width ? kWidthTimer : kHeightTimer, kRetypeDelay);
}

void CWndScale::on_retype_timer(ScaleSide side) {
    // Window timers repeat until they are killed, and this one is wanted once.
    KillTimer(side == ScaleSide::Width ? kWidthTimer : kHeightTimer);
    const float typed = read_edit(side);
    const float value = views::clamp_to_range(typed, views::scale_value_range(basis(side), m_display_unit));
    apply(side, value, m_display_unit);
    // The field is rewritten only when clamping changed the value. It must follow apply, because
    // update_text takes its number from the scale object and not from the local value.
    if (value != typed)
        update_text(side);
}

void CWndScale::OnTimer(UINT_PTR id) {
    if (id == kWidthTimer)
        on_retype_timer(ScaleSide::Width);
    else if (id == kHeightTimer)
        on_retype_timer(ScaleSide::Height);
    platform::CWnd::OnTimer(id);
}
