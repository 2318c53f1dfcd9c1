/*
 * Builds the panel's child controls from one table and a dialog template that supplies just their
 * positions, then keeps them in step with the job. CreatePanel leads through OnCreate to
 * create_controls, which also works out the window size of each of the three modes. User input
 * arrives through OnCommand and on_scroll and is passed on as command ids and values; the setters
 * bring values back and send no commands themselves. SetOperatorMode and SetChannelKind choose
 * which controls show, which are enabled and what the highlight slider stands for. They leave that
 * choice in m_panel_mode and m_last_kind, which on_paint reads to pick separators and icons, so
 * both must be set before a repaint.
 */
#include "source/control/control_panel.h"

#include <cstdio>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "source/control/control_window_calls.h"
#include "source/control/panel_number_filter.h"
#include "source/control/popup_menu_button.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/twain/widgets/tool_tip.h"

namespace {

constexpr int kFullControl = 6940;
constexpr int kIpm = 6941;
constexpr int kMatch = 6942;
constexpr int kHighDensity = 1042;
constexpr int kChannelMaster = 6960;
constexpr int kAutoAdjust = 6950;
constexpr int kGammaBar = 20000;
constexpr int kHighlightBar = 20001;
constexpr int kShadowBar = 20002;
constexpr int kGammaEdit = 20010;
constexpr int kHighlightEdit = 20011;
constexpr int kShadowEdit = 20012;
constexpr int kFirstSeparator = 20013;
constexpr int kSecondSeparator = 20014;
constexpr int kResolutionPlace = 6290;
// Indexed by the kPopup constants of the class, with the resolution popup last at kResolutionPopup
// (5). The order must follow those constants, as popup() turns an index into an id through this
// table.
constexpr int kPopupIds[] = {6270, 6240, 6460, 6480, 6523, QWndControl::kResolutionPopupId};
constexpr COLORREF kTransparent = RGB(0xC0, 0xC0, 0xC0);
// Gamma travels as an integer in hundredths, so 1000 is a gamma of 10.00 and the bar's lower end
// of 10 is 0.10.
constexpr int kGammaMax = 1000;
constexpr int kLevelMax = 255;

enum class Kind { Radio, FirstRadio, Check, Popup, Edit, Bar };

// One line of the creation table. Handlers cast a control by its id without checking, so changing
// the kind of a row means changing the casts that use its id as well.
struct Row {
    ControlPanelItem item;
    Kind kind;
    // The template item whose rectangle the control takes.
    int place;
    // Shown as it is where the caption is not localised.
    const char* fixed_caption;
    // Uses the panel's own bold font in place of the dialog font.
    bool bold;
    // Made without WS_VISIBLE; SetOperatorMode shows it when the mode calls for it.
    bool hidden;
};

ControlPanelItem item(int id, int caption, int tooltip) { return ControlPanelItem{id, {0, 0, 0, 0}, caption, tooltip, 0}; }

// The controls in the order they are made.
const Row kRows[] = {
    {item(kFullControl, text::kTextStrFullControl, text::kTextTipFullControl), Kind::FirstRadio, kFullControl, nullptr, false, false},
    {item(kIpm, 0, text::kTextTipDururazi), Kind::Radio, kIpm, "Auto correction/dururazi IPM", false, false},
    {item(kMatch, 0, text::kTextTipCheckColorMatching), Kind::Radio, kMatch, "Ventora Match", false, false},
    {item(kHighDensity, text::kTextHighDensity, text::kTextHighDensity), Kind::Check, kHighDensity, nullptr, false, false},
    {item(6960, text::kTextDlgTextChannelMaster, text::kTextTipChannelSelector), Kind::FirstRadio, 6960, nullptr, true, false},
    {item(6961, text::kTextDlgTextChannelRed, text::kTextTipChannelSelector), Kind::Radio, 6961, nullptr, true, false},
    {item(6962, text::kTextDlgTextChannelGreen, text::kTextTipChannelSelector), Kind::Radio, 6962, nullptr, true, false},
    {item(6963, text::kTextDlgTextChannelBlue, text::kTextTipChannelSelector), Kind::Radio, 6963, nullptr, true, false},
    {item(kAutoAdjust, text::kTextDlgTextAuto, text::kTextTipCheckAutoAdjust), Kind::Check, kAutoAdjust, nullptr, false, true},
    {item(6270, 0, text::kTextTipPopOriginal), Kind::Popup, 6270, nullptr, false, false},
    {item(6240, 0, text::kTextTipPopScanMode), Kind::Popup, 6240, nullptr, false, false},
    {item(6460, 0, text::kTextTipPopDescreen), Kind::Popup, 6460, nullptr, false, false},
    {item(6480, 0, text::kTextTipPopFilter), Kind::Popup, 6480, nullptr, false, false},
    {item(6523, 0, text::kTextTipPopPrinterProfile), Kind::Popup, 6523, nullptr, false, false},
    {item(kHighlightEdit, 0, text::kTextTipScrollHighlight), Kind::Edit, kHighlightEdit, nullptr, false, false},
    {item(kShadowEdit, 0, text::kTextTipScrollShadow), Kind::Edit, kShadowEdit, nullptr, false, false},
    {item(kGammaEdit, 0, text::kTextTipScrollGamma), Kind::Edit, kGammaEdit, nullptr, false, false},
    {item(kHighlightBar, 0, text::kTextTipScrollHighlight), Kind::Bar, kHighlightBar, nullptr, false, false},
    {item(kShadowBar, 0, text::kTextTipScrollShadow), Kind::Bar, kShadowBar, nullptr, false, false},
    {item(kGammaBar, 0, text::kTextTipScrollGamma), Kind::Bar, kGammaBar, nullptr, false, false},
    {item(QWndControl::kResolutionPopupId, 0, text::kTextTipPopResolution), Kind::Popup, kResolutionPlace, nullptr, false, false},
};

// The icon to the left of a control, by control id; 0 for none.
struct Icon {
    int control;
    UINT bitmap;
};
constexpr Icon kPopupIcons[] = {{6270, 279}, {6240, 298}, {6460, 162}, {6480, 168}, {QWndControl::kResolutionPopupId, 163}};
constexpr Icon kSliderIcons[] = {{kHighlightBar, 232}, {kShadowBar, 305}, {kGammaBar, 229}};
constexpr UINT kPrinterIcon = 280;
constexpr UINT kBrightnessIcon = 148;

bool is_radio(Kind kind) { return kind == Kind::Radio || kind == Kind::FirstRadio; }

std::string format_int(int value) { return std::to_string(value); }

// Turns hundredths into text with two decimals: 150 gives "1.50" and 1000 gives "10.00".
std::string format_gamma(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.2f", value / 100.0);
    return text;
}

}  // namespace

// A made control together with what its table row decided. The rectangle stays as it was at
// creation, in client pixels, so icons can be placed beside the control without asking its window.
struct QWndControl::Child {
    int id = 0;
    Kind kind = Kind::Popup;
    RECT rect{};
    std::unique_ptr<platform::CWnd> window;
};

// Defined here and not in the header because the vector of unique_ptr needs the complete Child
// type.
QWndControl::QWndControl() = default;

QWndControl::~QWndControl() {
    // The controls go before the frame, whose destruction would otherwise
    // leave their objects bound to dead windows.
    for (auto& child : m_children) {
        // The handle is null when the window is already gone, for instance after the frame was
        // destroyed from outside, and there is then nothing to destroy.
        if (child->window != nullptr && child->window->GetSafeHwnd() != nullptr)
            child->window->DestroyWindow();
    }
    m_children.clear();
    // Messages sent during this call still reach this class. The list is empty by now, so
    // GetControl answers null and the handlers that look a control up do nothing with it.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL QWndControl::CreatePanel(const RECT& rect, platform::CWnd* owner, Links links) {
    // Must come before Create: OnCreate runs inside that call and already reads the font, the
    // tooltip window and the host mode from the links.
    m_links = std::move(links);
    const std::string title = CLocalizer().GetText(text::kTextTipWindowScanControl);
    return Create(platform::AfxRegisterWndClass(0), title.c_str(), WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                  rect, owner);
}

int QWndControl::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes Windows destroy the window, so a panel with a control
    // missing makes CreatePanel fail instead of showing incomplete.
    return create_controls() ? 0 : -1;
}

// Makes the controls in table order, then derives the separator and mode rectangles. It has to run
// while the window still has its initial size, since that size becomes the Full Control size. On
// failure the controls made so far stay in m_children for the destructor.
bool QWndControl::create_controls() {
    CDlgTemplate layout;
    if (!layout.LoadById(kTemplateId))
        return false;
    // Starts from the dialog font so that the remaining fields match it, then replaces face,
    // height and weight. The negative height asks for a character height of 11 pixels, not a cell
    // height. WM_SETFONT does not hand over ownership, so the font is a member and outlives the
    // controls using it.
    LOGFONTA bold{};
    CLocalizer().GetDialogFont(&bold);
    std::snprintf(bold.lfFaceName, sizeof bold.lfFaceName, "%s", "DejaVu Sans");
    bold.lfHeight = -11;
    bold.lfWeight = 800;
    m_bold_font.CreateFontIndirect(&bold);

    CLocalizer texts;
    const LPCSTR popup_class =
        platform::AfxRegisterWndClass(0, nullptr, platform::stock_brush(WHITE_BRUSH), nullptr);
    for (const Row& row : kRows) {
        platform::CRect place;
        // The template must hold an item for each row; one missing id ends the creation of the
        // panel.
        if (!layout.FindItemRect(row.place, &place))
            return false;
        auto child = std::make_unique<Child>();
        child->id = row.item.command_id;
        child->kind = row.kind;
        child->rect = place;
        // A fixed caption wins over the text key. Edits, bars and popups carry key 0 and do not
        // use this string when they are made.
        const std::string caption =
            row.fixed_caption != nullptr ? row.fixed_caption : texts.GetText(row.item.caption_key_id);
        const DWORD visible = row.hidden ? 0 : WS_VISIBLE;
        const UINT id = static_cast<UINT>(row.item.command_id);
        BOOL made = FALSE;
        switch (row.kind) {
        case Kind::FirstRadio:
        case Kind::Radio: {
            auto button = std::make_unique<platform::CButton>();
            // WS_GROUP starts a new group of automatic radio buttons, within which a click clears
            // the others. The two FirstRadio rows thus keep the three mode buttons apart from the
            // four channel buttons, which makes the row order matter.
            const DWORD group = row.kind == Kind::FirstRadio ? WS_GROUP : 0;
            made = button->Create(caption.c_str(), WS_CHILD | visible | group | BS_AUTORADIOBUTTON, place, this, id);
            child->window = std::move(button);
            break;
        }
        case Kind::Check: {
            auto button = std::make_unique<platform::CButton>();
            made = button->Create(caption.c_str(), WS_CHILD | visible | BS_AUTOCHECKBOX, place, this, id);
            child->window = std::move(button);
            break;
        }
        case Kind::Edit: {
            auto edit = std::make_unique<platform::CEdit>();
            made = edit->Create(WS_CHILD | visible | WS_BORDER | ES_AUTOHSCROLL, place, this, id);
            child->window = std::move(edit);
            break;
        }
        case Kind::Bar: {
            auto bar = std::make_unique<platform::CScrollBar>();
            made = bar->Create(WS_CHILD | visible | SBS_HORZ, place, this, id);
            if (made) {
                // The bars have to accept what the edit fields accept: 10 to 1000 for gamma in
                // hundredths, 0 to 255 for the two levels. SetChannelKind later changes the
                // highlight range for line art.
                if (id == kGammaBar)
                    bar->SetScrollRange(10, kGammaMax, FALSE);
                else
                    bar->SetScrollRange(0, kLevelMax, FALSE);
            }
            child->window = std::move(bar);
            break;
        }
        case Kind::Popup: {
            auto button = std::make_unique<QWndPopupMenu>(false, CScannerModel().GetOpticalResolution(FALSE));
            button->SetFont(m_links.dialog_font, FALSE);
            // The printer-profile popup shows in Ventora Match only.
            const DWORD shown = id == 6523 ? 0 : visible;
            made = button->CreateEx(WS_EX_CLIENTEDGE, popup_class, "", WS_CHILD | shown | WS_BORDER, place, this, id);
            child->window = std::move(button);
            break;
        }
        }
        if (!made)
            return false;
        // The popup and plain controls take the caller's font, which must therefore stay valid as
        // long as the panel. Without one they keep the default font.
        HFONT font = row.bold ? static_cast<HFONT>(m_bold_font.m_hObject) : m_links.dialog_font;
        if (font != nullptr)
            child->window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        add_tooltip(*child->window, row.item.tooltip_key_id);
        m_children.push_back(std::move(child));
    }
    // Needs the check box to exist, so it follows the loop.
    UpdateHighDensity();
    if (m_links.ipm_host_mode != 3) {
        // A separation host picks its own mode: the others stay closed.
        enable(kFullControl, false);
        enable(kMatch, false);
    }

    // The separators are not windows. Just their template rectangles are kept, and on_paint draws
    // a line along the top edge.
    for (int i = 0; i < 2; ++i) {
        platform::CRect separator;
        layout.FindItemRect(i == 0 ? kFirstSeparator : kSecondSeparator, &separator);
        m_separator_rects[i] = separator;
    }
    // The modes share the left, top and width and differ in the bottom edge: the full window, the
    // second separator's bottom, and 10 pixels below the printer popup. With the window top at 100
    // and the separator's bottom at 425 on screen, the IPM height is 325. The client coordinate
    // has to be converted first because these are screen rectangles.
    platform::CRect window;
    GetWindowRect(&window);
    m_mode_rects[0] = window;
    POINT separator_bottom{0, m_separator_rects[1].bottom};
    ClientToScreen(&separator_bottom);
    m_mode_rects[1] = window;
    m_mode_rects[1].bottom = separator_bottom.y;
    RECT printer{};
    if (popup(kPopupPrinterProfile) != nullptr)
        popup(kPopupPrinterProfile)->GetWindowRect(&printer);
    m_mode_rects[2] = window;
    m_mode_rects[2].bottom = printer.bottom + 10;
    return true;
}

// Does nothing without a live tooltip window or with text key 0, so a panel without tooltips still
// works. The control's window must exist before this call.
void QWndControl::add_tooltip(platform::CWnd& control, int text_id) {
    QVgToolTip* tooltip = m_links.tooltip;
    if (tooltip == nullptr || tooltip->GetSafeHwnd() == nullptr || text_id == 0)
        return;
    tooltip->AddTool(&control, CLocalizer().GetText(text_id).c_str());
}

// The panel keeps ownership of the result. Callers cast it statically to the class its row's kind
// creates, and must allow for null, for example while the controls are still being made.
platform::CWnd* QWndControl::GetControl(int id) const {
    for (const auto& child : m_children) {
        if (child->id == id)
            return child->window.get();
    }
    return nullptr;
}

RECT QWndControl::GetControlRect(int id) const {
    for (const auto& child : m_children) {
        if (child->id == id)
            return child->rect;
    }
    return RECT{};
}

// A mode outside 0 to 2, including the -1 held before the first mode, gives an empty rectangle.
RECT QWndControl::GetModeRect(int mode) const {
    return mode >= 0 && mode < 3 ? m_mode_rects[mode] : RECT{};
}

platform::CWnd* QWndControl::popup(int index) const {
    return index >= 0 && index <= kResolutionPopup ? GetControl(kPopupIds[index]) : nullptr;
}

void QWndControl::show(int id, bool visible) {
    platform::CWnd* control = GetControl(id);
    if (control != nullptr)
        control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void QWndControl::enable(int id, bool enabled) {
    platform::CWnd* control = GetControl(id);
    if (control != nullptr)
        control->EnableWindow(enabled ? TRUE : FALSE);
}

// Maps the command to a mode, with anything other than the IPM and Match commands counting as Full
// Control. Setting a check by code does not clear the rest of the group, so all three radios are
// written.
void QWndControl::SetOperatorMode(int mode_command) {
    const int mode = mode_command == kIpm ? 1 : mode_command == kMatch ? 2 : 0;
    const int radios[] = {kFullControl, kIpm, kMatch};
    for (int i = 0; i < 3; ++i) {
        auto* radio = static_cast<platform::CButton*>(GetControl(radios[i]));
        if (radio != nullptr)
            radio->SetCheck(i == mode ? BST_CHECKED : BST_UNCHECKED);
    }
    // Set before the resize and the repaint below, because on_paint chooses what to draw by it.
    m_panel_mode = mode;
    const bool sliders = mode == 0;
    for (int id : {6960, 6961, 6962, 6963, kAutoAdjust, kHighlightBar, kShadowBar, kGammaBar, kHighlightEdit,
                   kShadowEdit, kGammaEdit})
        show(id, sliders);
    show(kPopupIds[kPopupPrinterProfile], mode == 2);

    // Comparing heights is enough, as the three rectangles have the same width, and SWP_NOMOVE
    // keeps the place the user gave the window. The resize sends WM_SIZE, whose handler calls this
    // method again with the preferences' mode; that inner call finds the height right and stops.
    // The preferences should hold the new mode before this is called, or the inner call puts the
    // old one back.
    platform::CRect now;
    GetWindowRect(&now);
    const RECT& wanted = m_mode_rects[mode];
    if (now.Height() != wanted.bottom - wanted.top)
        SetWindowPos(nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    Invalidate();
    UpdateWindow();
}

// Kinds 1 to 3 are the colour channels, beside the named master, grey and line art. Since
// m_last_kind starts at -1, the first call with a real kind goes through, and later calls with the
// same kind return at once.
void QWndControl::SetChannelKind(int kind) {
    if (kind == m_last_kind)
        return;
    const bool entering = kind == kKindLineArt;
    const bool leaving = m_last_kind == kKindLineArt;
    // In line art the highlight pair serves as brightness, from -100 to 100, and shadow and gamma
    // are disabled. Just the range changes here; the value to show comes with the next
    // SetBrightness or SetHighlight.
    if (entering || leaving) {
        for (int id : {kShadowEdit, kShadowBar, kGammaEdit, kGammaBar})
            enable(id, !entering);
        auto* first = static_cast<platform::CScrollBar*>(GetControl(kHighlightBar));
        if (first != nullptr) {
            if (entering)
                first->SetScrollRange(-100, 100, TRUE);
            else
                first->SetScrollRange(0, kLevelMax, TRUE);
        }
        QVgToolTip* tooltip = m_links.tooltip;
        if (tooltip != nullptr && tooltip->GetSafeHwnd() != nullptr && first != nullptr)
            tooltip->UpdateTipText(
                CLocalizer().GetText(entering ? text::kTextTipScrollBrightness : text::kTextTipScrollHighlight).c_str(),
                first);
    }
    // Tracking both the old and the new state means the radios are switched when the answer
    // changes. Going from grey to line art (4 to 5) leaves them alone, while 5 to 2 enables all
    // four and checks the second colour channel.
    const bool no_channel = kind == kKindGrey || kind == kKindLineArt;
    const bool had_no_channel = m_last_kind == kKindGrey || m_last_kind == kKindLineArt;
    if (no_channel) {
        if (!had_no_channel)
            for (int i = 0; i < 4; ++i)
                enable(kChannelMaster + i, false);
    } else {
        if (had_no_channel)
            for (int i = 0; i < 4; ++i)
                enable(kChannelMaster + i, true);
        const int index = kind >= 1 && kind <= 3 ? kind : 0;
        // SetCheck does not clear the other radios of a group, so the one checked by the previous
        // call is cleared by hand.
        if (index != m_checked_channel) {
            auto* old = static_cast<platform::CButton*>(GetControl(kChannelMaster + m_checked_channel));
            if (old != nullptr)
                old->SetCheck(BST_UNCHECKED);
        }
        auto* radio = static_cast<platform::CButton*>(GetControl(kChannelMaster + index));
        if (radio != nullptr)
            radio->SetCheck(BST_CHECKED);
        m_checked_channel = index;
        m_selected_channel = index;
    }
    // Must precede the repaint below, which picks the slider icons by this value.
    m_last_kind = kind;
    if (entering || leaving) {
        // The slider icons change with line art.
        platform::CRect client;
        GetClientRect(&client);
        client.top = m_separator_rects[0].bottom;
        InvalidateRect(&client);
        UpdateWindow();
    }
}

// Puts the caret at the end even when the text stays, since SetWindowText would otherwise leave it
// at the start while the user types. Skipping equal text avoids a needless change notification.
void QWndControl::set_edit_text(int id, const std::string& text, bool only_when_different) {
    auto* edit = static_cast<platform::CEdit*>(GetControl(id));
    if (edit == nullptr)
        return;
    std::string now;
    edit->GetWindowText(now);
    if (!only_when_different || now != text)
        edit->SetWindowText(text.c_str());
    const int end = static_cast<int>(text.size());
    edit->SetSel(end, end);
}

// SetScrollPos sends no WM_HSCROLL, so showing a value here does not come back as a user's scroll.
void QWndControl::set_bar(int id, int value) {
    auto* bar = static_cast<platform::CScrollBar*>(GetControl(id));
    if (bar != nullptr)
        bar->SetScrollPos(value, TRUE);
}

void QWndControl::SetHighlight(int value) {
    set_edit_text(kHighlightEdit, format_int(value), true);
    set_bar(kHighlightBar, value);
}

// Brightness has no controls of its own; it uses the highlight field and bar, whose range
// SetChannelKind must have switched first.
void QWndControl::SetBrightness(int value) { SetHighlight(value); }

void QWndControl::SetShadow(int value) {
    set_edit_text(kShadowEdit, format_int(value), true);
    set_bar(kShadowBar, value);
}

// Unlike the level setters, this one compares numbers and not strings. With "1.5" in the field,
// 150 leaves it alone and 160 replaces it with "1.60".
void QWndControl::SetGamma(int value) {
    auto* edit = GetControl(kGammaEdit);
    if (edit != nullptr) {
        std::string now;
        edit->GetWindowText(now);
        // Compared as the user's text reads, to hundredths, so a field the
        // user is typing into keeps its own form ("1.5" for 150).
        if (control::hundredths_value(now) != value)
            set_edit_text(kGammaEdit, format_gamma(value), false);
    }
    set_bar(kGammaBar, value);
}

void QWndControl::SetAutoAdjust(BOOL on) {
    auto* button = static_cast<platform::CButton*>(GetControl(kAutoAdjust));
    if (button != nullptr)
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// The resolution popup is left out on purpose of the index check: index 5 is accepted by popup()
// but ignored here.
void QWndControl::EnablePopup(int index, BOOL enable_it) {
    platform::CWnd* button = popup(index);
    if (button == nullptr || index == kResolutionPopup)
        return;
    button->EnableWindow(enable_it);
    button->Invalidate();
    button->UpdateWindow();
}

void QWndControl::RepaintPopup(int index) {
    platform::CWnd* button = popup(index);
    if (button == nullptr)
        return;
    button->Invalidate();
    button->UpdateWindow();
}

void QWndControl::SetPopupText(int index, const std::string& text) {
    platform::CWnd* button = popup(index);
    if (button == nullptr)
        return;
    std::string now;
    button->GetWindowText(now);
    if (now != text)
        button->SetWindowText(text.c_str());
    RepaintPopup(index);
}

// Without a callback the model counts as not capable and the check box is disabled.
void QWndControl::UpdateHighDensity() {
    const bool model = m_links.high_density_model ? m_links.high_density_model() : false;
    enable(kHighDensity, model);
}

// Edit notifications of any code go to on_edit, which sorts them by the modify flag; buttons count
// on a click alone. Other ids, such as the popups, are left to the base class and keep its result.
BOOL QWndControl::OnCommand(WPARAM wparam, LPARAM lparam) {
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    bool ours = false;
    if (id == kGammaEdit || id == kHighlightEdit || id == kShadowEdit) {
        ours = true;
        on_edit(id);
    } else if (id == kFullControl || id == kIpm || id == kMatch || id == kHighDensity || id == kAutoAdjust ||
               (id >= kChannelMaster && id <= kChannelMaster + 3)) {
        ours = true;
        ControlWindowCallsBase* calls = ControlWindowCalls();
        if (code == BN_CLICKED && calls != nullptr)
            calls->DispatchCommand(static_cast<UINT>(id));
    }
    const BOOL handled = platform::CFrameWnd::OnCommand(wparam, lparam);
    // The panel's own controls never reach the control window twice.
    return ours ? TRUE : handled;
}

// Cleans what was typed, caps it and passes it on. The modify flag marks a user's change, and
// setting text by code clears it, so neither the setters nor the corrections below come back here
// as new input.
void QWndControl::on_edit(int id) {
    auto* edit = static_cast<platform::CEdit*>(GetControl(id));
    if (edit == nullptr || !edit->GetModify())
        return;
    char buffer[17] = {};
    edit->GetWindowText(buffer, sizeof buffer);
    std::string text = buffer;
    const bool gamma = id == kGammaEdit;
    // On false the filter has altered the string, and the field is rewritten to match it.
    const bool valid = gamma ? control::filter_decimal_text(text) : control::filter_integer_text(text);
    if (!valid)
        set_edit_text(id, text, false);
    int value = 0;
    if (gamma) {
        value = control::hundredths_value(text);
        // Just the upper limit is applied while typing, since a number may pass through smaller
        // ones on its way: "150" starts as 1. FixTypedValue in the control window bounds the job's
        // value at both ends. Here a gamma of 12.5 reads as 1250 and becomes 1000.
        if (value > kGammaMax) {
            value = kGammaMax;
            set_edit_text(id, "10.0", false);
        }
    } else {
        value = control::integer_value(text);
        if (value > kLevelMax) {
            value = kLevelMax;
            set_edit_text(id, "255", false);
        }
    }
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (calls != nullptr)
        calls->OnValueCommand(static_cast<UINT>(id), value);
}

// Works out the new position itself, as a scroll bar control does not move on its own, and reports
// it under the bar's id.
void QWndControl::on_scroll(HWND bar_window, int code, int thumb) {
    // Finds the wrapper made for this handle, if there is one. The dynamic cast then rejects a
    // null or a window of another class.
    platform::CWnd* wrapper = platform::CWnd::FromHandlePermanent(bar_window);
    auto* bar = dynamic_cast<platform::CScrollBar*>(wrapper);
    if (bar == nullptr)
        return;
    int low = 0, high = 0;
    bar->GetScrollRange(&low, &high);
    int position = bar->GetScrollPos();
    switch (code) {
    case SB_LINELEFT: position -= 1; break;
    case SB_LINERIGHT: position += 1; break;
    case SB_PAGELEFT: position -= 10; break;
    case SB_PAGERIGHT: position += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    case SB_LEFT: position = low; break;
    case SB_RIGHT: position = high; break;
    default: break;
    }
    // Uses the bar's current range, so line art is held to -100 to 100 with no special case. A
    // page right from 250 on a level bar gives 260 and stops at 255.
    position = position < low ? low : (position > high ? high : position);
    bar->SetScrollPos(position, TRUE);
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (calls != nullptr)
        calls->OnValueCommand(static_cast<UINT>(bar->GetDlgCtrlID()), position);
}

// CPaintDC has to be made even if little is drawn: it validates the area, without which WM_PAINT
// would keep coming.
void QWndControl::on_paint() {
    platform::CPaintDC dc(this);
    platform::CRect client;
    GetClientRect(&client);
    platform::FillRect(dc.GetSafeHdc(), &client, platform::GetSysColorBrush(COLOR_BTNFACE));
    const RECT& first = m_separator_rects[0];
    DrawEtchedLine(&dc, first.left, first.top, first.right, first.top, FALSE);
    // The icon takes the strip from x = 2 to just left of the control, 5 pixels taller at each
    // end. A control at left 40, top 100 and bottom 120 gives 2, 95, 38 and 125.
    auto icon_beside = [&](int control, UINT bitmap) {
        const RECT r = GetControlRect(control);
        DrawBitmapTransparent(&dc, 2, r.top - 5, r.left - 2, r.bottom + 5, bitmap, FALSE, kTransparent);
    };
    for (const Icon& icon : kPopupIcons)
        icon_beside(icon.control, icon.bitmap);
    if (m_panel_mode == 2)
        icon_beside(kPopupIds[kPopupPrinterProfile], kPrinterIcon);
    // The second separator and the slider icons belong to Full Control. Before the first mode is
    // set the value is -1, so they are left out then too.
    if (m_panel_mode != 0)
        return;
    const RECT& second = m_separator_rects[1];
    DrawEtchedLine(&dc, second.left, second.top, second.right, second.top, FALSE);
    // Shadow and gamma are disabled in line art, so the brightness icon is the sole slider icon
    // drawn.
    if (m_last_kind == kKindLineArt) {
        icon_beside(kHighlightBar, kBrightnessIcon);
        return;
    }
    for (const Icon& icon : kSliderIcons)
        icon_beside(icon.control, icon.bitmap);
}

LRESULT QWndControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        on_paint();
        return 0;
    // Reports the background as erased because on_paint fills the client area itself; erasing
    // first would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_HSCROLL:
        // The thumb position is signed. Without the cast to short, -50 on the brightness range
        // would arrive as 65486 and be clamped to 100.
        on_scroll(reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<short>(HIWORD(wparam)));
        return 0;
    case WM_CLOSE: {
        // The panel never closes itself: closing it ends the session.
        ControlWindowCallsBase* calls = ControlWindowCalls();
        if (calls != nullptr)
            calls->DispatchCommand(32799);
        return 0;
    }
    case WM_SIZE:
        // SIZE_RESTORED comes with ordinary resizes as well as a return from minimised. The check
        // for -1 keeps out the sizes sent during creation, when the mode rectangles are not known
        // yet.
        if (wparam == SIZE_RESTORED && m_links.operator_mode && m_panel_mode != -1)
            SetOperatorMode(m_links.operator_mode());
        return platform::CFrameWnd::WindowProc(message, wparam, lparam);
    default:
        return platform::CFrameWnd::WindowProc(message, wparam, lparam);
    }
}
