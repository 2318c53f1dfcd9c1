/*
 * Lets the user edit a scan frame as text and turn it on a dial. The opener's setters must run
 * before the dialog opens, because OnInitDialog turns the 1/1200 inch rectangle into field texts.
 * From then on the edit controls hold the lengths, and OnOK reads them back, has them checked and
 * stores them when nothing is refused. The angle has two inputs, the edit and the mouse, and both
 * end in SetDialAngle through the edit's update notification. m_dial_point remembers the line now
 * on screen, since the line is erased by drawing it a second time.
 */
#include "source/dialogs/dlg_num.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/rect_ops.h"
#include "platform/ui/window.h"
#include "source/dialogs/frame_numbers.h"
#include "source/dialogs/panel_support.h"
#include "source/twain/common/unit_value.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_button.h"

namespace {

// What a field's handlers read of its text while the user types, and what
// OK reads of it.
constexpr int kTypedCharacters = 19;
// Also sizes the buffer in read_text, so no caller may ask for more characters than this.
constexpr int kCheckedCharacters = 63;

// Every control whose id is also its text's key.
constexpr int kTextControls[] = {
    CDlgNum::kIdPositionGroup, CDlgNum::kIdSizeGroup, CDlgNum::kIdRotateGroup, CDlgNum::kIdWidthLabel,
    CDlgNum::kIdHeightLabel,   CDlgNum::kIdAngleLabel, CDlgNum::kIdOk,        CDlgNum::kIdCancel,
};

constexpr int kUnitLabels[] = {CDlgNum::kIdUnitX, CDlgNum::kIdUnitY, CDlgNum::kIdUnitWidth, CDlgNum::kIdUnitHeight};

// The unit's name, by the dialog's unit index (0 inch .. 5 pixel).
constexpr int kUnitNames[] = {
    text::kTextMenuSettingUnitInch, text::kTextMenuSettingUnitCm,    text::kTextMenuSettingUnitMm,
    text::kTextMenuSettingUnitPica, text::kTextMenuSettingUnitPoint, text::kTextMenuSettingUnitPixel,
};

// The dial's own coordinates on a device context for as long as it lives:
// the square's top-left corner is the origin and its side is 1000 units, so
// the dial's arithmetic never depends on the dialog's size in pixels. The
// previous mapping comes back afterwards, so painting around it is unchanged.
class DialSpace {
public:
    // The order matters: extents are ignored in a fixed mode such as MM_TEXT, so the mode is set
    // first, and MM_ISOTROPIC needs its window extent before its viewport extent. Each call
    // returns the previous setting, which is kept for the destructor.
    DialSpace(platform::CDC* dc, const RECT& square) : m_dc(dc) {
        m_mode = dc->SetMapMode(MM_ISOTROPIC);
        m_origin = dc->SetViewportOrg(square.left, square.top);
        m_window = dc->SetWindowExt(frame_dialog::kDialExtent, frame_dialog::kDialExtent);
        m_viewport = dc->SetViewportExt(square.right - square.left, square.bottom - square.top);
    }
    // The mode goes back first, so the saved extents are applied under the mode they belong to.
    ~DialSpace() {
        m_dc->SetMapMode(m_mode);
        m_dc->SetWindowExt(m_window.cx, m_window.cy);
        m_dc->SetViewportExt(m_viewport.cx, m_viewport.cy);
        m_dc->SetViewportOrg(m_origin.x, m_origin.y);
    }
    // A copy would put the old mapping back twice, the first time while the other object still
    // relies on the dial's mapping.
    DialSpace(const DialSpace&) = delete;
    DialSpace& operator=(const DialSpace&) = delete;

    // Converts through the mapping now set on the device context, so the result is in dial units
    // only while this object lives.
    POINT from_client(POINT client) const {
        m_dc->DPtoLP(&client);
        return client;
    }

private:
    platform::CDC* m_dc;
    int m_mode = 0;
    platform::CPoint m_origin;
    platform::CSize m_window;
    platform::CSize m_viewport;
};

// Two decimals are kept, so 7.5 becomes "7.50" and 45.678 becomes "45.68". A number too long for
// the buffer is cut by snprintf, not written past its end.
std::string angle_text(float degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.2f", static_cast<double>(degrees));
    return text;
}

bool placed(POINT p) { return p.x != 0 || p.y != 0; }

// Equal start and end select nothing and just place the caret. It is needed after a text is
// replaced, which puts the caret back at the start.
void caret_to_end(HWND edit) {
    const int end = platform::GetWindowTextLengthA(edit);
    platform::SendMessageA(edit, EM_SETSEL, end, end);
}

}  // namespace

// Kept for the opener alone: no method here copies it into m_locked or updates it on OK, so the
// opener passes it through SetLocked and stores it with remember_lock.
bool CDlgNum::s_remembered_lock = true;

CDlgNum::CDlgNum(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

// Defined here because the header only declares CWndTools, and unique_ptr needs the complete type
// to delete the button.
CDlgNum::~CDlgNum() = default;

void CDlgNum::SetBounds(RECT minimum, RECT bounds) {
    m_minimum = minimum;
    m_bounds = bounds;
}

BOOL CDlgNum::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    // m_unit indexes kUnitNames, so an unknown unit falls back to 0, inch, before any text is
    // made.
    if (m_unit < 0 || m_unit > 5)
        m_unit = 0;
    m_square = frame_dialog::dial_square(dialogs::child_client_rect(this, kIdDial));

    m_lock_button = std::make_unique<CWndTools>();
    // The pictures are set before the button has a window, so this first call finds no handle and
    // skips the repaint.
    set_lock_pictures();
    m_lock_button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, dialogs::child_client_rect(this, kIdLockPlace),
                          this, kIdLock);

    // m_initialised is still false here, so the updates these writes cause neither draw on the
    // dial nor recompute a side. The first WM_PAINT places the line from m_angle instead.
    m_angle = frame_dialog::opening_angle(m_angle);
    write_angle(m_angle);
    show_length(kIdX, m_frame.left);
    show_length(kIdY, m_frame.top);
    // The rectangle holds edges but the fields show sizes: left 1200 and right 3600 give a width
    // of 2400, which is 2 inches.
    show_length(kIdWidth, m_frame.right - m_frame.left);
    show_length(kIdHeight, m_frame.bottom - m_frame.top);
    set_texts();
    if (!m_angle_enabled)
        platform::EnableWindow(platform::GetDlgItem(GetSafeHwnd(), kIdAngle), FALSE);
    m_initialised = true;
    return TRUE;
}

void CDlgNum::set_texts() {
    const CLocalizer localizer;
    std::string text;
    // When the lookup fails the caption is left as it was.
    if (localizer.Lookup(text::kTextScanFrameSetting, text))
        SetWindowText(text.c_str());
    dialogs::set_texts_by_key(this, kTextControls, sizeof kTextControls / sizeof kTextControls[0]);
    std::string unit_name;
    localizer.Lookup(kUnitNames[m_unit], unit_name);
    for (const int id : kUnitLabels)
        platform::SetDlgItemTextA(GetSafeHwnd(), id, unit_name.c_str());
}

void CDlgNum::set_lock_pictures() {
    // The button shows the lock as it is, and while pressed what a click
    // will make of it.
    m_lock_button->SetBitmapId(m_locked ? kLockedBitmap : kUnlockedBitmap);
    m_lock_button->SetHoverBitmapId(m_locked ? kLockedBitmap : kUnlockedBitmap);
    m_lock_button->SetPressedBitmapId(m_locked ? kUnlockedBitmap : kLockedBitmap);
    if (m_lock_button->GetSafeHwnd() != nullptr)
        m_lock_button->Invalidate();
}

void CDlgNum::show_length(int id, int length_1200) {
    platform::SetDlgItemTextA(GetSafeHwnd(), id, frame_dialog::length_text(length_1200, m_unit, m_dpi).c_str());
}

// The extra character is the terminating zero: 19 characters ask for 20 bytes. A buffer that
// starts empty makes a field without text read as 0 once atof has it.
std::string CDlgNum::read_text(int id, int characters) const {
    char text[kCheckedCharacters + 1] = "";
    platform::GetDlgItemTextA(GetSafeHwnd(), id, text, characters + 1);
    return text;
}

// Writing the text back raises another EN_UPDATE inside this call. That nested pass ends as soon
// as the filter reports no change. A text that needs no change is not rewritten, so the caret
// stays where the user put it.
std::string CDlgNum::filter_field(int id) {
    frame_dialog::FilteredText kept = frame_dialog::filter_number(read_text(id, kTypedCharacters));
    if (kept.changed) {
        const HWND edit = platform::GetDlgItem(GetSafeHwnd(), id);
        platform::SetWindowTextA(edit, kept.text.c_str());
        caret_to_end(edit);
    }
    return kept.text;
}

void CDlgNum::write_angle(float degrees) {
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdAngle, angle_text(degrees).c_str());
}

// EN_UPDATE arrives before the edit redraws itself, so a character the filter drops does not flash
// up first. OK and Cancel have ids of their own here and must be passed on to OnOK and OnCancel by
// hand.
BOOL CDlgNum::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kIdX:
    case kIdY:
        // Whatever the edit reports, its text stays a number.
        filter_field(id);
        return TRUE;
    case kIdAngle:
        if (code == EN_UPDATE)
            on_angle_update();
        return TRUE;
    case kIdWidth:
    case kIdHeight:
        if (code == EN_UPDATE)
            on_side_update(id);
        return TRUE;
    case kIdLock:
        if (code == BN_CLICKED)
            toggle_lock();
        return TRUE;
    case kIdOk:
        if (code == BN_CLICKED)
            OnOK();
        return TRUE;
    case kIdCancel:
        if (code == BN_CLICKED)
            OnCancel();
        return TRUE;
    default:
        return platform::CDialog::OnCommand(wParam, lParam);
    }
}

// Unlike on_side_update, this does not test whether the edit was modified: turn_to writes the
// angle by program and relies on this handler to move the line. When a wrapped value is written,
// the nested update sets the dial to the rounded text first, then the outer call sets it to the
// unrounded value.
void CDlgNum::on_angle_update() {
    // OnInitDialog's own writes are not the user's.
    if (!m_initialised)
        return;
    float value = static_cast<float>(std::atof(filter_field(kIdAngle).c_str()));
    if (frame_dialog::wrap_typed_angle(&value)) {
        write_angle(value);
        // The user goes on typing where the text ends.
        caret_to_end(platform::GetDlgItem(GetSafeHwnd(), kIdAngle));
    }
    SetDialAngle(value);
}

// If the filter rewrites the text, the nested update finds the edit unmodified and returns, while
// this outer call goes on to the other side.
void CDlgNum::on_side_update(int id) {
    if (!m_initialised)
        return;
    // A text the dialog wrote leaves the edit unmodified, so the coupled
    // side does not answer back.
    const HWND edit = platform::GetDlgItem(GetSafeHwnd(), id);
    if (edit == nullptr || platform::SendMessageA(edit, EM_GETMODIFY, 0, 0) == 0)
        return;
    filter_field(id);
    if (m_locked)
        keep_proportion(id);
}

// The ratio comes from m_frame, not from the other field, so rounding in the texts does not build
// up as the user types. With a frame of 2400 by 1200, a typed width passes 2400 then 1200, and a
// typed height passes 1200 then 2400. The result is already in the user's unit and needs no
// conversion.
void CDlgNum::keep_proportion(int typed_id) {
    const bool width_typed = typed_id == kIdWidth;
    const int frame_width = m_frame.right - m_frame.left;
    const int frame_height = m_frame.bottom - m_frame.top;
    const float typed = static_cast<float>(std::atof(read_text(typed_id, kTypedCharacters).c_str()));
    float other = 0.0f;
    const bool kept = width_typed ? frame_dialog::locked_side(typed, frame_width, frame_height, &other)
                                  : frame_dialog::locked_side(typed, frame_height, frame_width, &other);
    if (!kept)
        return;
    platform::SetDlgItemTextA(GetSafeHwnd(), width_typed ? kIdHeight : kIdWidth, FormatUnitValue(other, m_unit).c_str());
}

void CDlgNum::toggle_lock() {
    m_locked = !m_locked;
    set_lock_pictures();
    // Locking takes the width as typed and makes the height follow; unlocking leaves both texts
    // alone.
    if (m_locked)
        keep_proportion(kIdWidth);
}

// R2_NOTXORPEN with a black pen inverts the pixels under the line, so a second identical call
// restores them. The point must therefore be exactly the one drawn before, which is why callers
// keep it in dial units.
void CDlgNum::DrawDialLine(platform::CDC* dc, const RECT& square, POINT point) {
    const DialSpace space(dc, square);
    const POINT centre = space.from_client(frame_dialog::dial_centre(square));
    platform::CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HGDIOBJ old_pen = dc->SelectObject(&pen);
    const int old_mode = dc->SetROP2(R2_NOTXORPEN);
    dc->MoveTo(centre.x, centre.y);
    dc->LineTo(point.x, point.y);
    dc->SetROP2(old_mode);
    // The pen is taken out of the device context before its destructor runs at the end of the
    // function.
    dc->SelectObject(old_pen);
}

// Erases the line at m_dial_point, if one was placed, then draws the new one and remembers it.
// Skipping any of the three would leave a stale line on the dial.
void CDlgNum::SetDialAngle(float degrees) {
    m_angle = degrees;
    platform::CClientDC dc(this);
    POINT centre{};
    {
        const DialSpace space(&dc, m_square);
        centre = space.from_client(frame_dialog::dial_centre(m_square));
    }
    const POINT point = frame_dialog::dial_point(centre, degrees);
    if (placed(m_dial_point))
        DrawDialLine(&dc, m_square, m_dial_point);
    DrawDialLine(&dc, m_square, point);
    m_dial_point = point;
}

// Takes the angle from the pointer's direction seen from the centre, both in dial units. The inner
// block gives the mapping back before DrawDialLine sets up its own.
bool CDlgNum::turn_to(POINT client) {
    platform::CClientDC dc(this);
    POINT pointer{}, centre{};
    {
        const DialSpace space(&dc, m_square);
        pointer = space.from_client(client);
        centre = space.from_client(frame_dialog::dial_centre(m_square));
    }
    // No direction at the centre itself.
    if (pointer.x == centre.x && pointer.y == centre.y)
        return false;
    const frame_dialog::DialTurn turn = frame_dialog::angle_from_point(pointer, centre);
    if (placed(m_dial_point))
        DrawDialLine(&dc, m_square, m_dial_point);
    DrawDialLine(&dc, m_square, turn.point);
    // Must be stored before write_angle: the update that call raises enters SetDialAngle, which
    // erases the line found in m_dial_point.
    m_dial_point = turn.point;
    m_angle = turn.angle;
    // Its update moves the line on to the angle as the edit rounds it.
    write_angle(m_angle);
    return true;
}

void CDlgNum::on_paint() {
    platform::CPaintDC dc(this);
    platform::CPen pen;
    pen.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    const HGDIOBJ old_pen = dc.SelectObject(&pen);
    // The ellipse is filled as well as outlined, so it covers any line drawn earlier. The line has
    // to come after it and be drawn exactly once.
    dc.Ellipse(m_square.left, m_square.top, m_square.right, m_square.bottom);
    dc.SelectObject(old_pen);
    if (!placed(m_dial_point)) {
        POINT centre{};
        {
            const DialSpace space(&dc, m_square);
            centre = space.from_client(frame_dialog::dial_centre(m_square));
        }
        m_dial_point = frame_dialog::dial_point(centre, m_angle);
    }
    DrawDialLine(&dc, m_square, m_dial_point);
}

// The whole square counts, corners outside the circle included. The mouse is captured so that
// moves and the release still arrive when the pointer leaves the dialog.
void CDlgNum::on_left_down(POINT client) {
    if (!m_angle_enabled)
        return;
    m_dragging = false;
    if (!platform::PtInRect(&m_square, client))
        return;
    m_dragging = true;
    turn_to(client);
    platform::SetCapture(GetSafeHwnd());
}

void CDlgNum::on_mouse_move(POINT client) {
    // Held down, the line follows the pointer even outside the dial.
    if (m_dragging)
        turn_to(client);
}

void CDlgNum::on_left_up() {
    // Capture held by another window is left alone.
    if (platform::GetCapture() == GetSafeHwnd())
        platform::ReleaseCapture();
    m_dragging = false;
}

// Painting is finished here, as CPaintDC has validated the window; mouse messages still go on to
// the base class.
LRESULT CDlgNum::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        on_paint();
        return 0;
    case WM_LBUTTONDOWN:
        on_left_down(dialogs::point_of(lParam));
        break;
    case WM_MOUSEMOVE:
        on_mouse_move(dialogs::point_of(lParam));
        break;
    case WM_LBUTTONUP:
        on_left_up();
        break;
    default:
        break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

// Works from the texts as they stand, read at full length, not from anything stored while typing.
// The rectangle is built in a local, so a refusal leaves m_frame, and with it the lock's ratio,
// unchanged.
void CDlgNum::OnOK() {
    const auto entered = [this](int id) {
        return frame_dialog::to_1200(static_cast<float>(std::atof(read_text(id, kCheckedCharacters).c_str())), m_unit,
                                     m_dpi);
    };
    const frame_dialog::FrameEntry entry{entered(kIdX), entered(kIdY), entered(kIdWidth), entered(kIdHeight)};
    // A frame that may not turn is taken straight, whatever the edit holds.
    float angle =
        m_angle_enabled ? static_cast<float>(std::atof(read_text(kIdAngle, kCheckedCharacters).c_str())) : 0.0f;
    // Typing already wrapped it; a text set otherwise is held to the same
    // turn, so the frame is never turned by a number beyond a float's range.
    frame_dialog::wrap_typed_angle(&angle);
    // The minimum is handed over as a size, so where its rectangle lies has no effect.
    const frame_dialog::FrameLimits limits{m_bounds,
                                           SIZE{m_minimum.right - m_minimum.left, m_minimum.bottom - m_minimum.top}};
    RECT frame{};
    const int refusal = frame_dialog::check_frame(entry, angle, limits, &frame);
    if (refusal != 0) {
        ShowWarning(refusal);
        return;
    }
    m_frame = frame;
    m_angle = angle;
    platform::CDialog::OnOK();
}
