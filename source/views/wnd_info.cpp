/*
 * Builds a readout window's children from the rectangles of a dialog template and fills them from
 * two sides: the preview pushes cursor positions and pixel samples, and the job side pushes frame
 * data, tables and menu updates. The chosen notation, m_picker_type, ties the parts together: the
 * menu code sets it, SetupPickerMatching picks profiles by it, and SetPickerValues formats samples
 * by it. Commands arrive in OnCommand, which deals with the menus and resets the lines; OnCmdMsg
 * opens the frame dialog or hands other ids to the control window. Children exist only between
 * OnCreate and OnDestroy, so most methods allow for missing ones.
 */
#include "source/views/wnd_info.h"

#include <cstring>

#include "interfaces/scan_job.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "source/control/color_match.h"
#include "source/control/control_window_calls.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/twain/widgets/static_text_window.h"
#include "source/twain/widgets/tool_button.h"
#include "source/twain/widgets/tool_tip.h"
#include "source/views/button_face.h"
#include "source/views/shared_tooltip.h"
#include "source/views/info_window_rules.h"
#include "source/views/preview_readout.h"
#include "source/views/wnd_micro.h"

namespace {

// The sharing program's account pictures hold bitmap 149 in the one
// resource table every deliverable shares, so the picker button's picture
// sits beside it.
constexpr UINT kPickerBitmap = 1149;
constexpr UINT kUnitBitmap = 150;
constexpr UINT kFrameBitmap = 151;
constexpr UINT kMagnifierFrameBitmap = 270;
constexpr UINT kMainMenuId = 338;
// Counted from zero, as GetSubMenu does, so this is the thirteenth entry of the first popup.
// Entries added or removed above it in the menu resource shift it.
constexpr int kUnitPopupPosition = 12;
// One id for each element of m_separators; create_children and on_paint rely on there being four.
constexpr int kSeparatorIds[] = {20013, 20014, 20015, 20016};
constexpr UINT kExitCommand = 32799;

// In label order: the four picker lines, then X, Y, width, height and angle. The index is the one
// set_label takes.
constexpr int kLabelTooltips[CWndInfo::kLabelCount] = {
    text::kTextTipTextPixelValue, text::kTextTipTextPixelValue, text::kTextTipTextPixelValue,
    text::kTextTipTextPixelValue, text::kTextTipTextPosition,   text::kTextTipTextPosition,
    text::kTextTipTextWidthHeight, text::kTextTipTextWidthHeight, text::kTextDlgAdjustAngle,
};

// Both ends count. The ids double as unit values: show_unit_menu uses view_unit() directly as the
// id of the entry to check.
bool is_unit_command(UINT id) { return id >= 1031 && id <= 1036; }
// Relies on kPickerRgb being the lowest and kPickerGrey the highest of the notation ids; a new
// notation outside that range would not be recognised as a menu choice.
bool is_notation(UINT id) {
    return id >= static_cast<UINT>(views::kPickerRgb) && id <= static_cast<UINT>(views::kPickerGrey);
}

ControlWindowCallsBase* calls() { return ControlWindowCalls(); }

// Null both when there is no control window and when it has no job, so callers need a single
// check.
CJob* current_job() {
    ControlWindowCallsBase* c = calls();
    return c != nullptr ? c->GetCurrentJob() : nullptr;
}

bool match_mode() {
    ControlWindowCallsBase* c = calls();
    return c != nullptr && c->IsVentoraMatchMode() != 0;
}

int view_unit() {
    ControlWindowCallsBase* c = calls();
    QPreferences* prefs = c != nullptr ? c->GetPreferences() : nullptr;
    return prefs != nullptr ? prefs->GetViewUnit() : views::kUnitInch;
}

// A path field of the scan record, which may fill it without an ending zero.
template <size_t N>
std::string field_text(const char (&field)[N]) {
    // The length is capped at N, so a field filled to its last byte is taken whole and nothing
    // after it is read: four bytes "abcd" without a zero give "abcd".
    return std::string(field, strnlen(field, N));
}

std::string text_of(const QVgStaticWnd* line) { return line != nullptr ? line->text() : std::string(); }

}  // namespace

CWndInfo::CWndInfo() {
    // The screen shows transparencies' default gamma, which the model
    // gives as a percentage.
    int gamma = 100;
    // Only the gamma is asked for. A percentage of 180 becomes 1.8 in the next line, and the
    // preset 100 stands for 1.0.
    CScannerModel().GetDefaultLevels(nullptr, nullptr, &gamma, CScannerModel::kKindTransparency);
    m_gamma.SetGammaRange(static_cast<float>(gamma) / 100.0f, 255, 0);
}

CWndInfo::~CWndInfo() {
    // The window goes while this object is still a complete CWndInfo, so its own overrides still
    // receive the closing messages.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // Also covers a window that never came up or was only partly built. After OnDestroy has run,
    // it finds nothing left to free.
    destroy_children();
}

int CWndInfo::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes the window's creation fail. Children made before the failing step stay in
    // their members until destroy_children runs.
    return create_children() ? 0 : -1;
}

bool CWndInfo::create_children() {
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    // The localizer supplies the face and label_font_height adapts its height. Width 0 lets GDI
    // choose a width to match the height, and 400 is the normal weight.
    face.lfHeight = views::label_font_height(face.lfHeight);
    face.lfWidth = 0;
    face.lfWeight = 400;
    m_label_font = platform::CreateFontIndirectA(&face);

    // The template is read for its item rectangles only; the controls themselves are created one
    // by one below, with the template's ids.
    CDlgTemplate layout;
    if (!layout.LoadById(kTemplateId))
        return false;
    auto place = [&](int id) {
        platform::CRect r;
        layout.FindItemRect(id, &r);
        return r;
    };

    const platform::CRect lens = place(kMagnifierId);
    m_magnifier = std::make_unique<CWndMicro>();
    if (!m_magnifier->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, lens, this, kMagnifierId))
        return false;
    views::add_shared_tooltip(*m_magnifier, text::kTextTipMicroWindow);
    // Two pixels round the lens, one more at the right and bottom, where
    // the frame picture's shadow falls.
    m_magnifier_frame = RECT{lens.left - 2, lens.top - 2, lens.right + 3, lens.bottom + 3};

    const struct {
        std::unique_ptr<CWndTools>* button;
        int id;
        UINT bitmap;
        int tooltip;
    } buttons[] = {{&m_picker_button, kPickerButtonId, kPickerBitmap, text::kTextTipPixelPicker},
                   {&m_unit_button, kUnitButtonId, kUnitBitmap, text::kTextTipRulerUnit},
                   {&m_frame_button, kFrameButtonId, kFrameBitmap, text::kTextTipFrameSetting}};
    // Each entry points at the member that will own the button, so one loop can create all three.
    // The bitmap id is set before Create, so the button knows its picture by the time it is first
    // drawn.
    for (const auto& b : buttons) {
        *b.button = std::make_unique<CWndTools>();
        (*b.button)->SetBitmapId(b.bitmap);
        if (!(*b.button)->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place(b.id), this, static_cast<UINT>(b.id)))
            return false;
        views::add_shared_tooltip(**b.button, b.tooltip);
    }

    // A menu that fails to load does not stop the window: the menu methods check for it and
    // return.
    m_picker_menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(kPickerMenuId));
    if (HMENU popup = m_picker_menu != nullptr ? platform::GetSubMenu(m_picker_menu, 0) : nullptr)
        platform::CheckMenuItem(popup, static_cast<UINT>(m_picker_type), MF_BYCOMMAND | MF_CHECKED);
    // Brings the entries into line with the current mode and job. FALSE because there are no lines
    // to clear yet.
    UpdatePickerMenu(FALSE);

    for (int i = 0; i < kLabelCount; ++i) {
        m_labels[i] = std::make_unique<QVgStaticWnd>();
        // Label ids run on without a gap, so label i takes the template item 20501 + i, up to
        // 20509.
        if (!m_labels[i]->Create(place(kFirstLabelId + i), this, static_cast<UINT>(kFirstLabelId + i)))
            return false;
        // WM_SETFONT hands over the handle but not its ownership, so the font has to outlive the
        // labels. The two lines created further down are not sent this font.
        if (m_label_font != nullptr)
            m_labels[i]->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_label_font), FALSE);
        views::add_shared_tooltip(*m_labels[i], kLabelTooltips[i]);
    }
    const struct {
        std::unique_ptr<QVgStaticWnd>* line;
        int id;
        int tooltip;
    } lines[] = {{&m_image_size, kImageSizeId, text::kTextTipTextImageSize},
                 {&m_free_space, kFreeSpaceId, text::kTextTipTextFreeSpace}};
    for (const auto& l : lines) {
        *l.line = std::make_unique<QVgStaticWnd>();
        if (!(*l.line)->Create(place(l.id), this, static_cast<UINT>(l.id)))
            return false;
        views::add_shared_tooltip(**l.line, l.tooltip);
    }
    for (int i = 0; i < 4; ++i)
        m_separators[i] = place(kSeparatorIds[i]);
    return true;
}

// Can run more than once, since OnDestroy and the destructor both call it; each member is null
// afterwards. The labels go before the font because they were given its handle.
void CWndInfo::destroy_children() {
    for (auto& label : m_labels) label.reset();
    m_image_size.reset();
    m_free_space.reset();
    m_magnifier.reset();
    m_unit_button.reset();
    m_picker_button.reset();
    m_frame_button.reset();
    if (m_picker_menu != nullptr)
        platform::DestroyMenu(m_picker_menu);
    m_picker_menu = nullptr;
    if (m_label_font != nullptr)
        platform::DeleteObject(m_label_font);
    m_label_font = nullptr;
}

void CWndInfo::OnDestroy() {
    platform::CFrameWnd::OnDestroy();
    destroy_children();
}

// The label ids are consecutive and go by range; the others are matched singly. A known id still
// gives null while its child does not exist.
platform::CWnd* CWndInfo::child(int id) const {
    if (id >= kFirstLabelId && id < kFirstLabelId + kLabelCount)
        return m_labels[id - kFirstLabelId].get();
    switch (id) {
    case kMagnifierId: return m_magnifier.get();
    case kImageSizeId: return m_image_size.get();
    case kFreeSpaceId: return m_free_space.get();
    case kPickerButtonId: return m_picker_button.get();
    case kUnitButtonId: return m_unit_button.get();
    case kFrameButtonId: return m_frame_button.get();
    default: return nullptr;
    }
}

std::string CWndInfo::label_text(int index) const {
    if (index < 0 || index >= kLabelCount)
        return {};
    return text_of(m_labels[index].get());
}

std::string CWndInfo::image_size_text() const { return text_of(m_image_size.get()); }
std::string CWndInfo::free_space_text() const { return text_of(m_free_space.get()); }

// Unchanged text is not set again, which spares a redraw when the cursor moves without altering a
// line. A bad index or a missing label is ignored, so reports may come before creation or after
// destruction.
void CWndInfo::set_label(int index, const std::string& text) {
    if (index >= 0 && index < kLabelCount && m_labels[index] != nullptr && m_labels[index]->text() != text)
        m_labels[index]->SetText(text);
}

SIZE CWndInfo::GetMagnifierSize() const { return SIZE{CWndMicro::kColumns, CWndMicro::kRows}; }

void CWndInfo::SetMagnifierPixels(const COLORREF* pixels, int width, int height) {
    if (m_magnifier != nullptr && m_magnifier->GetSafeHwnd() != nullptr)
        m_magnifier->SetPixels(pixels, platform::CSize(width, height));
}

void CWndInfo::SetCursorPosition(float x, float y, int whole) {
    set_label(kLineX, views::cursor_line('X', x, whole != 0));
    set_label(kLineY, views::cursor_line('Y', y, whole != 0));
}

// An empty target name, not an empty source, decides that both names come from the current job's
// record. They are held in locals, so the fallback is looked up again for each pixel and follows a
// change of job. With no record the pixel stays as it was.
void CWndInfo::transform_pixel(BYTE* pixel, int target_bytes) {
    std::string source = m_match_source;
    std::string target = m_match_target;
    if (target.empty()) {
        const CJob* job = current_job();
        const ScanJob* record = job != nullptr ? job->GetScanJob() : nullptr;
        if (record == nullptr)
            return;
        source = field_text(record->SourceProfile);
        target = field_text(record->TargetProfile);
    }
    // A handle of its own for each pixel: the module stays open only while
    // some handle exists, and the readout must not keep it.
    CColorMatch match;
    match.TransformPixel(source.c_str(), target.c_str(), pixel, target_bytes);
}

// The inputs point at the member tables instead of copying them, so tables given to SetPickerLuts
// count from the next sample on. The transform is set only in the match mode, and picker_sides
// works out both sides before picker_lines words them.
void CWndInfo::SetPickerValues(const BYTE before[3], const BYTE after[3]) {
    const CJob* job = current_job();
    views::PickerInputs inputs;
    inputs.match_mode = match_mode();
    inputs.invert = job != nullptr && job->GetImageInvert() != 0;
    inputs.gamma = &m_gamma;
    inputs.red = &m_red;
    inputs.green = &m_green;
    inputs.blue = &m_blue;
    if (inputs.match_mode)
        inputs.transform = [this](BYTE* pixel, int target_bytes) { transform_pixel(pixel, target_bytes); };
    const views::PickerLines lines =
        views::picker_lines(m_picker_type, views::picker_sides(m_picker_type, before, after, inputs));
    // Labels 0 to 3 are the picker lines; kLineX follows at 4.
    for (int i = 0; i < 4; ++i) set_label(i, lines[static_cast<size_t>(i)]);
}

// Works on the job it is given, not the current one. The unit is read afresh on each call, so
// width and height show a newly chosen unit only after another call.
void CWndInfo::ShowFrameInfo(const CJob& job) {
    const views::FrameLines lines =
        views::frame_lines(job.GetScanRect(), job.GetRotation(), view_unit(), job.GetResolutionDpi());
    set_label(kLineW, lines.width);
    set_label(kLineH, lines.height);
    set_label(kLineR, lines.angle);
    if (m_image_size != nullptr)
        m_image_size->SetText(job.GetSizeText());
    if (m_free_space != nullptr && m_free_space->GetSafeHwnd() != nullptr)
        m_free_space->SetText(views::free_space_text(GetPathFreeKB(job.GetJobPath().c_str())));
}

void CWndInfo::UpdatePickerMenu(BOOL clear_lines) {
    HMENU popup = m_picker_menu != nullptr ? platform::GetSubMenu(m_picker_menu, 0) : nullptr;
    if (popup == nullptr)
        return;
    // The mark comes off the old notation before its entry can be removed or m_picker_type
    // replaced; later code would no longer know which entry had it.
    platform::CheckMenuItem(popup, static_cast<UINT>(m_picker_type), MF_BYCOMMAND | MF_UNCHECKED);
    // Both optional entries are taken out first and put back as the plan says, so repeated calls
    // don't pile up duplicates.
    platform::RemoveMenu(popup, static_cast<UINT>(views::kPickerCmyk), MF_BYCOMMAND);
    platform::RemoveMenu(popup, static_cast<UINT>(views::kPickerLab), MF_BYCOMMAND);
    const CJob* job = current_job();
    // For a plan of CMYK then Lab, Lab goes in at position 1, then CMYK at 1 pushes it to 2. The
    // menu reads in plan order, and its first entry stays first.
    const views::PickerMenuPlan plan =
        views::picker_menu_plan(m_picker_type, match_mode(), job != nullptr && job->IsCmykMode() != 0);
    // Each goes in at position 1, so the last of the plan goes first.
    for (auto it = plan.inserted.rbegin(); it != plan.inserted.rend(); ++it)
        platform::InsertMenuA(popup, 1, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(*it),
                              *it == views::kPickerCmyk ? "CMYK Color" : "Lab Color");
    // The plan may name another notation than the one passed in, so the final check mark has to
    // use the value stored here.
    m_picker_type = plan.picker_type;
    if (clear_lines)
        for (int i = 0; i < 4; ++i) set_label(i, "");
    platform::CheckMenuItem(popup, static_cast<UINT>(m_picker_type), MF_BYCOMMAND | MF_CHECKED);
}

// The result tells only whether the match mode is on: it is 1 even without a job or when the
// set-up fails.
int CWndInfo::SetupPickerMatching() {
    ControlWindowCallsBase* c = calls();
    if (c == nullptr || c->IsVentoraMatchMode() == 0)
        return 0;
    CJob* job = c->GetCurrentJob();
    if (job == nullptr)
        return 1;
    // Copies the names into the members, because in the Lab case the job they come from is gone
    // when the case ends. It runs only after a successful set-up, so a failed one leaves the
    // earlier names in place.
    auto remember = [this](const CJob& matched) {
        const ScanJob* record = matched.GetScanJob();
        if (record == nullptr)
            return;
        m_match_source = field_text(record->SourceProfile);
        m_match_target = field_text(record->TargetProfile);
    };
    switch (m_picker_type) {
    case views::kPickerRgb:
    case views::kPickerCmyk:
        if (c->SetupJobColorMatch(*job) != 0)
            remember(*job);
        break;
    case views::kPickerLab: {
        // The readout asks for Lab whatever the job scans in; the job itself
        // keeps its mode and profiles.
        CJob copy(*job);
        copy.SetScanMode(job_ids::kModeLab);
        if (c->SetupJobColorMatch(copy) != 0)
            remember(copy);
        break;
    }
    // Other notations start no set-up and keep the names remembered last.
    default:
        break;
    }
    return 1;
}

void CWndInfo::SetPickerLuts(const CLkTable& red, const CLkTable& green, const CLkTable& blue) {
    m_red.Assign(red);
    m_green.Assign(green);
    m_blue.Assign(blue);
}

// Puts the bare captions of the current notation in place of the values, so m_picker_type must
// already hold the new choice.
void CWndInfo::reset_picker_lines() {
    const views::PickerLines captions = views::picker_captions(m_picker_type);
    for (int i = 0; i < 4; ++i) set_label(i, captions[static_cast<size_t>(i)]);
}

// Opens the popup with its top left corner at the button's bottom left, in the screen coordinates
// that both calls use. With no flag asking for the choice as a return value, it arrives as
// WM_COMMAND and so reaches OnCommand.
void CWndInfo::track_at(HMENU popup, const platform::CWnd& button) {
    platform::CRect r;
    button.GetWindowRect(&r);
    platform::TrackPopupMenu(popup, 0, r.left, r.bottom, 0, GetSafeHwnd(), nullptr);
}

void CWndInfo::show_unit_menu() {
    if (m_unit_button == nullptr)
        return;
    // Loaded anew for each opening, so it has to be translated and checked each time and carries
    // no old mark.
    HMENU menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(kMainMenuId));
    if (menu == nullptr)
        return;
    HMENU first = platform::GetSubMenu(menu, 0);
    HMENU units = first != nullptr ? platform::GetSubMenu(first, kUnitPopupPosition) : nullptr;
    if (units != nullptr) {
        if (ControlWindowCallsBase* c = calls())
            c->TranslateMenu(units);
        platform::CheckMenuItem(units, static_cast<UINT>(view_unit()), MF_BYCOMMAND | MF_CHECKED);
        track_at(units, *m_unit_button);
    }
    // TrackPopupMenu returns only once the popup has closed, so the menu can go now. Destroying it
    // takes its submenus along, so units needs no call of its own.
    platform::DestroyMenu(menu);
}

void CWndInfo::show_picker_menu() {
    HMENU popup = m_picker_menu != nullptr ? platform::GetSubMenu(m_picker_menu, 0) : nullptr;
    if (popup == nullptr || m_picker_button == nullptr)
        return;
    if (ControlWindowCallsBase* c = calls())
        c->TranslateMenu(popup);
    track_at(popup, *m_picker_button);
}

// Expects an id that is_notation accepted. The old mark is cleared before m_picker_type is
// overwritten, or two entries would stay checked.
void CWndInfo::choose_notation(UINT id) {
    HMENU popup = m_picker_menu != nullptr ? platform::GetSubMenu(m_picker_menu, 0) : nullptr;
    if (popup == nullptr)
        return;
    if (ControlWindowCallsBase* c = calls())
        c->TranslateMenu(popup);
    platform::CheckMenuItem(popup, static_cast<UINT>(m_picker_type), MF_BYCOMMAND | MF_UNCHECKED);
    m_picker_type = static_cast<int>(id);
    platform::CheckMenuItem(popup, id, MF_BYCOMMAND | MF_CHECKED);
}

BOOL CWndInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the command id; the notification code in the high word is not looked at.
    const UINT id = LOWORD(wParam);
    // A unit choice returns early, so the picker lines and the matching stay untouched.
    if (is_unit_command(id)) {
        // The cursor's numbers are in the old unit until it moves again.
        set_label(kLineX, "X:");
        set_label(kLineY, "Y:");
        ControlWindowCallsBase* c = calls();
        return c != nullptr ? c->DispatchCommand(id) : FALSE;
    }
    if (id == static_cast<UINT>(kUnitButtonId))
        show_unit_menu();
    else if (id == static_cast<UINT>(kPickerButtonId))
        show_picker_menu();
    else if (is_notation(id))
        choose_notation(id);
    // Whatever was chosen, the lines wait for the next sample.
    SetupPickerMatching();
    // Comes after choose_notation, as does the matching above, since both go by the notation it
    // stores. The base class receives the command last.
    reset_picker_lines();
    return platform::CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CWndInfo::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // A query about a handler runs nothing.
    if (handlerInfo != nullptr)
        return platform::CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    if (id == static_cast<UINT>(kFrameButtonId)) {
        on_frame_button();
        return TRUE;
    }
    // OnCommand has already acted on these, so they are reported as handled and kept from being
    // dispatched to the control window below.
    if (id == static_cast<UINT>(kUnitButtonId) || id == static_cast<UINT>(kPickerButtonId) || is_notation(id))
        return TRUE;
    ControlWindowCallsBase* c = calls();
    return c != nullptr ? c->DispatchCommand(id) : FALSE;
}

void CWndInfo::on_paint() {
    platform::CPaintDC dc(this);
    const RECT& f = m_magnifier_frame;
    DrawBitmapResource(&dc, f.left, f.top, f.right, f.bottom, kMagnifierFrameBitmap, TRUE);
    // Only the top edge of each template rectangle is used: r.top is passed for both heights,
    // which gives a horizontal line.
    for (const RECT& r : m_separators) DrawEtchedLine(&dc, r.left, r.top, r.right, r.top, FALSE);
}

LRESULT CWndInfo::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return views::erase_with_button_face(*this, wParam);
    // The paint device context in on_paint validates the window, so the base class need not see
    // this message.
    case WM_PAINT:
        on_paint();
        return 0;
    // The base class is not called, so closing does not destroy the window here; it stays until
    // the exit command leads to that. Without a control window the message has no effect.
    case WM_CLOSE: {
        // Closing the information window ends the session, which the
        // control window runs.
        if (ControlWindowCallsBase* c = calls())
            c->DispatchCommand(kExitCommand);
        return 0;
    }
    default:
        return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
    }
}
