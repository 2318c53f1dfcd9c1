/*
 * Runs the preview frame window, from building its child controls to keeping them in step with the
 * current job. Creation goes through OnCreate to create_children, which places the controls from a
 * dialog template and stops at the first failure. Button clicks arrive in OnCommand and, apart
 * from the resolution button, are passed to the control window. The control window reaches the
 * view through ViewCalls, while the view's own reports come back through ZoomReports. The pressed
 * tool and the line art flag are shared by all frames and reset whenever a new frame builds its
 * children.
 */
#include "source/views/wnd_prev.h"

#include <cstdio>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/win/responder.h"
#include "source/control/control_window_calls.h"
#include "source/control/popup_menu_button.h"
#include "source/dialogs/dlg_pv_dpi.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/twain/widgets/tool_button.h"
#include "source/twain/widgets/tool_tip.h"
#include "source/views/button_face.h"
#include "source/views/shared_tooltip.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/preview_reports.h"
#include "source/views/wnd_info.h"
#include "source/views/view_prev.h"
#include "source/views/wnd_scale.h"

namespace {

constexpr int kNoScanner = 1;
constexpr int kSliderMin = 1;
constexpr int kSliderMax = 50;
// Slider position times this gives the view's zoom, so positions 1 to 50 stand for zooms 100 to
// 5000.
constexpr int kZoomPerStep = 100;
constexpr int kRotateTool = 6826;
constexpr int kHighlightPicker = 6824;
constexpr int kShadowPicker = 6825;
constexpr UINT kBeepDefault = 0xFFFFFFFFu;
constexpr int kIpmOpen = 1000;
constexpr int kIpmClose = 1010;
// The value of BN_DOUBLECLICKED, found in the high word of WM_COMMAND's wParam.
constexpr int kCodeDoubleClicked = 5;
constexpr UINT kOrientationDisabledBitmap = 202;
constexpr UINT kInvertDisabledBitmap = 278;

// The preview resolution dialog, opened at dpi; on OK its value held to
// the dialog's own limits.
int run_preview_dpi_dialog(platform::CWnd* parent, int dpi, int* chosen) {
    CDlgPvDpi dialog(parent);
    dialog.SetDpi(dpi);
    // The value is handed back whatever the answer, so the caller has to check for IDOK before
    // using it.
    const int answer = static_cast<int>(dialog.DoModal());
    *chosen = dialog.GetDpi();
    return answer;
}

// Shared by every preview window for the program's life.
int g_pressed_tool = -1;  // none pressed yet
// The line art state SelectTool last applied to the rotate tool. It starts false to match a
// freshly created, enabled button.
bool g_tools_line_art = false;
// The resolution button calls the dialog through this pointer, so set_preview_dpi_dialog can put
// another function in its place.
CWndPrev::PreviewDpiDialog g_preview_dpi_dialog = run_preview_dpi_dialog;

ControlWindowCallsBase* calls() { return ControlWindowCalls(); }

// Null both without a control window and without a job; callers treat the two cases alike.
CJob* current_job() {
    ControlWindowCallsBase* c = calls();
    return c != nullptr ? c->GetCurrentJob() : nullptr;
}

QPreferences* preferences() {
    ControlWindowCallsBase* c = calls();
    return c != nullptr ? c->GetPreferences() : nullptr;
}

}  // namespace

// One button of a table: its id, tooltip key, picture ids (normal,
// pressed, hover, disabled; all 0 for a text button) and caption key.
struct CWndPrev::ButtonRow {
    int id;
    int tooltip;
    UINT normal, pressed, hover, disabled;
    int caption;
};

namespace {

// In the order SelectTool counts them: 6820, then 6821 to 6826.
const CWndPrev::ButtonRow* tool_rows(size_t* count);

}  // namespace

// The view as the control window reaches it.
class CWndPrev::ViewCalls : public PreviewViewCalls {
public:
    // Holds a plain reference, so the view object has to outlive this adapter.
    explicit ViewCalls(CViewPrev& view) : m_view(view) {}
    void SetImage(CImageBuffer* image) override { m_view.SetImage(image, 0); }
    void SetReferenceImage(CImageBuffer* image) override { m_view.SetReferenceImage(image, 0); }
    void SetArea(const RECT& a) override { m_view.SetArea(a.left, a.top, a.right, a.bottom); }
    void EnableFrameTimer(BOOL enable) override { m_view.EnableFrameTimer(enable); }
    void DrawFrame(const RECT& frame, float degrees) override { m_view.DrawFrame(frame, degrees); }
    void RedrawSelectionBox() override { m_view.RedrawSelectionBox(); }
    void ShowRulers(BOOL show) override { m_view.ShowRulers(show); }
    void SetUnit(int unit_command, int dpi) override { m_view.SetUnit(unit_command, dpi); }
    // The current job's frame is the one to repaint.
    void InvalidateFrame() override {
        // The job is looked up on each call, so a change of current job needs no notice here.
        // Without a job nothing is repainted.
        CJob* job = current_job();
        if (job != nullptr)
            m_view.InvalidateFrame(job->GetScanRect());
    }
    void InvalidateFrameOutline(const RECT& frame, float degrees, int margin) override {
        // The view takes margin before degrees, the reverse of this interface. Passing them
        // straight through would still compile, because int and float convert to each other
        // silently.
        m_view.InvalidateFrameOutline(frame, margin, degrees);
    }
    void InvalidateAllFrames() override { m_view.InvalidateAllFrames(); }
    void SetSecondLensArea(const RECT& area) override { m_view.SetSecondLensArea(area); }
    void SetHolderSwitch(int free_frames) override { m_view.SetHolderSwitch(free_frames); }
    void Redraw() override { m_view.Redraw(); }
    void Refresh(BOOL force) override { m_view.Refresh(force); }
    void RedrawDocRect(const RECT& rect) override { m_view.RedrawDocRect(platform::CRect(rect)); }
    void SetScanMode(ViewScanMode mode) override {
        // The view expects a command number for the mode. Whatever is neither line art nor grey
        // becomes 32826.
        m_view.SetScanMode(mode == ViewScanMode::LineArt ? 32831 : mode == ViewScanMode::Grey ? 32830 : 32826);
    }
    void ZoomTo100() override { m_view.ZoomTo100(); }

private:
    CViewPrev& m_view;
};

// The view's reports: the zoom goes to this window's slider, the rest to the
// information window while it exists.
class CWndPrev::ZoomReports : public PreviewReports {
public:
    explicit ZoomReports(CWndPrev& frame) : m_frame(frame) {}
    void SetCursorPosition(double x, double y, BOOL whole) override {
        if (CWndInfo* info = info_window())
            info->SetCursorPosition(static_cast<float>(x), static_cast<float>(y), whole);
    }
    void SetPickerValues(const BYTE before[3], const BYTE after[3]) override {
        if (CWndInfo* info = info_window())
            info->SetPickerValues(before, after);
    }
    // Without an information window the size is 0 x 0, so the caller must be ready for an empty
    // magnifier.
    SIZE GetMagnifierSize() override {
        CWndInfo* info = info_window();
        return info != nullptr ? info->GetMagnifierSize() : SIZE{0, 0};
    }
    void SetMagnifierPixels(const COLORREF* pixels, int width, int height) override {
        if (CWndInfo* info = info_window())
            info->SetMagnifierPixels(pixels, width, height);
    }
    void SetZoomSlider(int zoom) override { m_frame.SetZoomSlider(zoom); }

private:
    // Looked up afresh for each report and not stored, since the window can come and go while this
    // object lives. An object whose window has not been created, or is already destroyed, counts
    // as absent.
    static CWndInfo* info_window() {
        ControlWindowCallsBase* calls = ControlWindowCalls();
        CWndInfo* info = calls != nullptr ? calls->GetInfoWindow() : nullptr;
        return info != nullptr && info->GetSafeHwnd() != nullptr ? info : nullptr;
    }

    CWndPrev& m_frame;
};

namespace {

// g_pressed_tool is an index into this table, so the row order has to agree with
// views::tool_button_index. Each id also needs an item in the dialog template, or create_buttons
// fails.
const CWndPrev::ButtonRow kTools[] = {
    {6820, text::kTextTipMenuFrame, 223, 169, 170, 224, 0},
    {6821, text::kTextTipToolNewFrame, 213, 211, 212, 214, 0},
    {6822, text::kTextTipToolZoom, 227, 225, 226, 228, 0},
    {6823, text::kTextTipToolHand, 205, 203, 204, 206, 0},
    {6824, text::kTextTipToolHighlight, 209, 207, 208, 210, 0},
    {6825, text::kTextTipToolShadow, 221, 219, 220, 222, 0},
    {6826, text::kTextTipRotateTool, 217, 215, 216, 218, 0},
};

// The orientation and invert rows hold starting pictures. UpdateTransformButtons later swaps their
// normal, hover and pressed pictures but leaves the disabled one as set here.
const CWndPrev::ButtonRow kTransforms[] = {
    {6870, text::kTextTipToolFlipRotate, 201, 183, 184, kOrientationDisabledBitmap, 0},
    {6880, text::kTextTipToolInvert, 277, 235, 277, kInvertDisabledBitmap, 0},
    {6881, text::kTextTipEnhance, 166, 164, 165, 167, 0},
};

// A normal picture id of 0 sends these rows down the text branch of create_buttons, where the
// caption key is used.
const CWndPrev::ButtonRow kCommands[] = {
    {6930, text::kTextTipButtonPreview, 0, 0, 0, 0, text::kTextDlgButtonPreview},
    {6931, text::kTextTipProof, 0, 0, 0, 0, text::kTextButtonProof},
    {6932, text::kTextTipButtonScan, 0, 0, 0, 0, text::kTextDlgButtonScan},
    {32799, text::kTextTipButtonExit, 0, 0, 0, 0, text::kTextDlgButtonExit},
};

// Position decides the control id: caption i goes to the button with id kFirstMenuBarId + i.
// create_menu_bar indexes the captions up to kMenuBarCount, which therefore must not exceed these
// six.
const int kMenuBarCaptions[] = {text::kTextMenuSettings, text::kTextMenuFrame,      text::kTextMenuInfo,
                                text::kTextImageMenu,    text::kTextShortcutWindow, text::kTextMenuInfoHelp};

const CWndPrev::ButtonRow* tool_rows(size_t* count) {
    *count = sizeof kTools / sizeof kTools[0];
    return kTools;
}

}  // namespace

CWndPrev::CWndPrev() = default;

// Stores the parent and title for later; the window itself comes from CreatePreviewFrame.
CWndPrev::CWndPrev(platform::CWnd* parent, std::string title) : m_parent(parent), m_title(std::move(title)) {}

CWndPrev::~CWndPrev() {
    // The children go before the frame, whose destruction would otherwise
    // leave their objects bound to dead windows.
    auto destroy = [](platform::CWnd* child) {
        // A child whose window is already gone, for instance because the frame's window was
        // destroyed first, is skipped.
        if (child != nullptr && child->GetSafeHwnd() != nullptr)
            child->DestroyWindow();
    };
    destroy(m_scale.get());
    destroy(m_resolution_button.get());
    destroy(m_view.get());
    destroy(m_zoom_slider.get());
    for (auto* group : {&m_tools, &m_transforms, &m_commands})
        for (auto& each : *group) destroy(each.get());
    for (auto& each : m_menu_bar) destroy(each.get());
    m_view_calls.reset();
    // The global report pointer must be cleared before m_zoom_reports is freed, or the view would
    // report to a dead object. It is left alone when it points to some other receiver.
    if (m_zoom_reports != nullptr && GetPreviewReports() == m_zoom_reports.get())
        SetPreviewReports(nullptr);
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Passing null brings back the built-in dialog.
void CWndPrev::set_preview_dpi_dialog(PreviewDpiDialog dialog) {
    g_preview_dpi_dialog = dialog != nullptr ? dialog : run_preview_dpi_dialog;
}

void CWndPrev::reset_remembered_tool() {
    g_pressed_tool = -1;
    g_tools_line_art = false;
}

// WM_CREATE is handled inside Create, so on success the children already exist when this returns.
// Without a given class name a plain one is registered.
BOOL CWndPrev::CreatePreviewFrame(const RECT& rect, DWORD style, LPCSTR window_class) {
    const LPCSTR class_name = window_class != nullptr ? window_class : platform::AfxRegisterWndClass(0);
    return Create(class_name, m_title.c_str(), style, rect, m_parent);
}

// Searches the tool, transform and command buttons by control id. The resolution button and the
// menu bar are outside these groups, so their ids give null, as do unknown ones.
CWndTools* CWndPrev::button(int id) const {
    for (const auto* group : {&m_tools, &m_transforms, &m_commands})
        for (const auto& each : *group)
            if (each->GetDlgCtrlID() == id)
                return each.get();
    return nullptr;
}

QWndPopupMenu* CWndPrev::menu_bar_button(int index) const {
    return index >= 0 && index < static_cast<int>(m_menu_bar.size()) ? m_menu_bar[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

// Null until create_children has made the view, so callers have to test the result.
PreviewViewCalls* CWndPrev::GetView() { return m_view_calls.get(); }
ScalePanelCalls* CWndPrev::GetScalePanel() { return m_scale.get(); }

int CWndPrev::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes Windows destroy the new window, so a frame with missing
    // children is not left standing.
    return create_children() ? 0 : -1;
}

bool CWndPrev::create_menu_bar() {
    ControlWindowCallsBase* c = calls();
    const HFONT font = c != nullptr ? c->GetFont() : nullptr;
    CLocalizer texts;
    std::vector<std::string> captions;
    std::vector<int> widths;
    {
        platform::CClientDC dc(this);
        // Captions are measured in the font the buttons will use, as the widths decide where each
        // button sits. Without a font the DC's default one is measured.
        HGDIOBJ old = font != nullptr ? dc.SelectObject(font) : nullptr;
        for (int caption : kMenuBarCaptions) {
            captions.push_back(views::without_mnemonics(texts.GetText(caption)));
            widths.push_back(dc.GetTextExtent(captions.back()).cx);
        }
        // The font belongs to the control window, so it is selected out again before the DC goes.
        if (old != nullptr)
            dc.SelectObject(old);
    }
    const std::vector<RECT> places = views::menu_bar_rects(widths);
    const LPCSTR button_class = platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    for (int i = 0; i < kMenuBarCount; ++i) {
        auto item = std::make_unique<QWndPopupMenu>(true, CScannerModel().GetOpticalResolution(FALSE));
        item->SetFont(font, FALSE);
        if (!item->CreateEx(0, button_class, captions[static_cast<size_t>(i)].c_str(), WS_CHILD | WS_VISIBLE,
                            places[static_cast<size_t>(i)], this, static_cast<UINT>(kFirstMenuBarId + i)))
            return false;
        m_menu_bar.push_back(std::move(item));
    }
    return true;
}

// Builds one button per row and appends it to the given group. On failure it returns at once, and
// the buttons made so far stay in the group, where the destructor finds them.
bool CWndPrev::create_buttons(const CDlgTemplate& layout, const ButtonRow* rows, size_t count,
                              std::vector<std::unique_ptr<CWndTools>>& into) {
    ControlWindowCallsBase* c = calls();
    const HFONT font = c != nullptr ? c->GetFont() : nullptr;
    CLocalizer texts;
    for (size_t i = 0; i < count; ++i) {
        const ButtonRow& row = rows[i];
        platform::CRect place;
        // The template supplies the position; a row whose id is missing there ends the whole
        // creation.
        if (!layout.FindItemRect(row.id, &place))
            return false;
        auto made = std::make_unique<CWndTools>();
        const bool picture = row.normal != 0;
        BOOL created = FALSE;
        if (picture) {
            // The picture ids are set before Create, so the button has them by the time it is
            // first drawn.
            made->SetBitmapId(row.normal);
            made->SetPressedBitmapId(row.pressed);
            made->SetHoverBitmapId(row.hover);
            made->SetInactiveBitmapId(row.disabled);
            created = made->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, this, static_cast<UINT>(row.id));
        } else {
            created = made->Create(texts.GetText(row.caption).c_str(), WS_CHILD | WS_VISIBLE, place, this,
                                   static_cast<UINT>(row.id));
            // Just the text buttons need the font, since picture buttons have an empty caption.
            if (created && font != nullptr)
                made->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
        if (!created)
            return false;
        views::add_shared_tooltip(*made, row.tooltip);
        // Added last, so button() finds a tool, transform or command button only once its window
        // exists.
        into.push_back(std::move(made));
    }
    return true;
}

bool CWndPrev::create_children() {
    // A new window's tool buttons all start released and enabled, so what
    // an earlier window pressed says nothing about them.
    reset_remembered_tool();
    CDlgTemplate layout;
    if (!layout.LoadById(kTemplateId))
        return false;
    if (!create_menu_bar())
        return false;

    ControlWindowCallsBase* c = calls();
    // Kept for WM_GETMINMAXINFO, where it limits how small the user can drag the frame.
    if (c != nullptr)
        m_min_track = c->GetDefaultWindowSize();

    platform::CRect panel;
    if (!layout.FindItemRect(kScalePanelId, &panel))
        return false;
    m_scale = std::make_unique<CWndScale>();
    if (!m_scale->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, panel, this,
                         kScalePanelId))
        return false;
    QPreferences* prefs = preferences();
    if (prefs != nullptr)
        m_scale->SetUnitCommand(prefs->GetScaleUnit());

    if (!create_buttons(layout, kTools, sizeof kTools / sizeof kTools[0], m_tools) ||
        !create_buttons(layout, kTransforms, sizeof kTransforms / sizeof kTransforms[0], m_transforms) ||
        !create_buttons(layout, kCommands, sizeof kCommands / sizeof kCommands[0], m_commands))
        return false;

    platform::CRect client;
    GetClientRect(&client);
    platform::CRect view_place;
    if (!layout.FindItemRect(kViewId, &view_place))
        return false;
    m_view_origin = POINT{view_place.left, view_place.top};
    // The template gives just the top left corner. The view then runs to the client's right edge
    // and down to the bottom strip.
    const RECT view_rect{view_place.left, view_place.top, client.right, client.bottom - kBottomStrip};
    m_view = std::make_unique<CViewPrev>();
    // Windows sends double click messages only to window classes with CS_DBLCLKS, so the view's
    // class asks for it.
    if (!m_view->Create(platform::AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
                        WS_CLIPCHILDREN, view_rect, this, kViewId))
        return false;
    m_view->SetBackgroundColor(0x00FFFFFF);
    m_view->UpdateDisplayDepth();
    // Made after the view's window, so whoever gets a non-null GetView() can use the view behind
    // it.
    m_view_calls = std::make_unique<ViewCalls>(*m_view);

    const HFONT font = c != nullptr ? c->GetFont() : nullptr;
    m_resolution_button = std::make_unique<CWndTools>();
    // The button is 60 pixels wide, from 50 to 110, and the slider starts 6 pixels further right
    // at 116.
    const RECT resolution_rect{50, client.bottom - kBottomStrip, 110, client.bottom};
    if (!m_resolution_button->Create("", WS_CHILD | WS_VISIBLE, resolution_rect, this, kResolutionButtonId))
        return false;
    if (font != nullptr)
        m_resolution_button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    views::add_shared_tooltip(*m_resolution_button, text::kTextTipPreviewDpi);
    SetResolutionText(prefs != nullptr ? prefs->GetPreviewDpi() : 0);

    m_zoom_slider = std::make_unique<platform::CSliderCtrl>();
    const RECT slider_rect{116, client.bottom - kBottomStrip, client.right, client.bottom};
    if (!m_zoom_slider->Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, slider_rect, this, kZoomSliderId))
        return false;
    m_zoom_slider->SetRange(kSliderMin, kSliderMax, FALSE);
    m_zoom_slider->SetPageSize(1);
    // Position 1 corresponds to zoom 100, the low end of the range.
    m_zoom_slider->SetPos(1);
    views::add_shared_tooltip(*m_zoom_slider, text::kTextTipViewDpi);
    // A receiver that is already registered is kept. In that case this frame makes no ZoomReports,
    // and its slider does not follow the view's zoom through one.
    if (GetPreviewReports() == nullptr) {
        m_zoom_reports = std::make_unique<ZoomReports>(*this);
        SetPreviewReports(m_zoom_reports.get());
    }

    // paint uses only the top of each rectangle and draws the line across the full client width.
    for (int i = 0; i < 2; ++i) {
        platform::CRect separator;
        layout.FindItemRect(i == 0 ? kFirstSeparatorId : kSecondSeparatorId, &separator);
        m_separators[i] = separator;
    }
    // OnSize returns early while the frame is hidden. The children then keep the rectangles they
    // were created with until a WM_SIZE arrives with the frame visible.
    OnSize(client.Width(), client.Height());
    return true;
}

LRESULT CWndPrev::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            views::fill_button_face(*this, wParam);
            return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
        case WM_SIZE: {
            // The base class handles the new size first; the children are arranged after it.
            const LRESULT result = platform::CFrameWnd::WindowProc(msg, wParam, lParam);
            OnSize(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return result;
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<platform::MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{m_min_track.cx, m_min_track.cy};
            return 0;
        }
        case WM_HSCROLL:
            // A slider passes its own window handle in lParam, which tells its messages from those
            // of other scrolling controls.
            if (m_zoom_slider != nullptr && reinterpret_cast<HWND>(lParam) == m_zoom_slider->GetSafeHwnd())
                on_zoom_slider();
            return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
        // Closing takes the same route as the Exit button. The message is not passed on, because
        // the default handling would destroy the window without asking the control window.
        case WM_CLOSE: {
            ControlWindowCallsBase* c = calls();
            if (c != nullptr)
                c->DispatchCommand(kExitCommand);
            return 0;
        }
        case WM_PALETTECHANGED:
        case WM_QUERYNEWPALETTE:
            // Palette messages go to top-level windows, so the frame hands them to the view and
            // returns the view's answer.
            if (m_view != nullptr && m_view->GetSafeHwnd() != nullptr)
                return m_view->SendMessage(msg, wParam, lParam);
            return 0;
        default:
            return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
    }
}

void CWndPrev::paint() {
    platform::CPaintDC dc(this);
    platform::CRect client;
    GetClientRect(&client);
    for (const RECT& separator : m_separators)
        DrawEtchedLine(&dc, client.left, separator.top, client.right, separator.top, FALSE);
}

void CWndPrev::OnSize(int cx, int cy) {
    if (!IsWindowVisible() || m_view == nullptr || m_view->GetSafeHwnd() == nullptr)
        return;
    // A fallback for when there is no resolution button; otherwise the button's real height
    // decides where the strip begins.
    int strip_top = cy - kBottomStrip;
    if (m_resolution_button != nullptr && m_resolution_button->GetSafeHwnd() != nullptr) {
        platform::CRect r;
        m_resolution_button->GetWindowRect(&r);
        ScreenToClient(&r);
        // With a client height of 600 and a button 24 high the strip starts at 576, which is also
        // where the view ends.
        strip_top = cy - r.Height();
        m_resolution_button->MoveWindow(r.left, strip_top, r.Width(), r.Height());
    }
    if (m_zoom_slider != nullptr && m_zoom_slider->GetSafeHwnd() != nullptr) {
        platform::CRect r;
        m_zoom_slider->GetWindowRect(&r);
        ScreenToClient(&r);
        // The slider keeps its left edge and height and stretches to the right: at left 116 in a
        // client 800 wide it becomes 684 wide.
        m_zoom_slider->MoveWindow(r.left, cy - r.Height(), cx - r.left, r.Height());
    }
    m_view->MoveWindow(m_view_origin.x, m_view_origin.y, cx - m_view_origin.x, strip_top - m_view_origin.y);
}

void CWndPrev::on_zoom_slider() {
    if (m_view == nullptr || m_zoom_slider == nullptr)
        return;
    const int zoom = m_zoom_slider->GetPos() * kZoomPerStep;
    // A drag sends several scroll messages, some with an unchanged position. This test avoids
    // setting the same zoom again.
    if (zoom == m_view->GetZoom())
        return;
    CJob* job = current_job();
    platform::CPoint centre;
    // Zooming is centred on the job's scan rectangle: (100, 100) to (300, 200) gives the point
    // (200, 150).
    if (job != nullptr)
        centre = platform::CRect(job->GetScanRect()).CenterPoint();
    m_view->SetZoom(zoom, centre.x, centre.y, 1);
}

void CWndPrev::SetZoomSlider(int zoom) {
    if (m_zoom_slider == nullptr || m_zoom_slider->GetSafeHwnd() == nullptr)
        return;
    // Integer division drops the remainder, so zoom 250 shows as position 2. Setting the position
    // from code sends no WM_HSCROLL, so this does not come back as a new zoom.
    m_zoom_slider->SetPos(zoom / kZoomPerStep);
}

BOOL CWndPrev::OnCommand(WPARAM wParam, LPARAM lParam) {
    // One click of a double click already gave the command.
    if (HIWORD(wParam) == kCodeDoubleClicked)
        return TRUE;
    // A notification that climbed from a grandchild (the panel's fields, an
    // open dialog's controls) is no command of this window's.
    const HWND from = reinterpret_cast<HWND>(lParam);
    // Menu and accelerator commands carry no window handle and pass this test.
    if (from != nullptr && platform::GetParent(from) != GetSafeHwnd())
        return FALSE;
    const UINT id = LOWORD(wParam);
    // The one command handled by the frame itself. Other ids go to the control window, whose
    // answer becomes the result.
    if (id == kResolutionButtonId)
        return on_resolution_button();
    ControlWindowCallsBase* c = calls();
    return c != nullptr ? c->DispatchCommand(id) : FALSE;
}

// Asks for a new preview resolution and starts a preview with it. An open scanner is required;
// without one the error dialog is shown and nothing changes.
BOOL CWndPrev::on_resolution_button() {
    ControlWindowCallsBase* c = calls();
    if (c == nullptr)
        return FALSE;
    if (!c->ScannerOpen()) {
        c->SetErrorCode(kNoScanner);
        QVgError dialog(this);
        dialog.SetErrorCode(kNoScanner);
        dialog.DoModal();
        return FALSE;
    }
    QPreferences* prefs = c->GetPreferences();
    const int old_dpi = prefs != nullptr ? prefs->GetPreviewDpi() : 0;
    // Starting from the old value means that a dialog function which leaves it untouched triggers
    // no new preview.
    int chosen = old_dpi;
    if (g_preview_dpi_dialog(this, old_dpi, &chosen) != IDOK)
        return TRUE;
    c->EnableAll(1);
    // The new value has to be in the preferences before the preview command is sent.
    SetPreviewDpi(chosen);
    if (chosen != old_dpi)
        c->DispatchCommand(kPreviewCommand);
    // The new value stays only if a preview is running afterwards. Going from 75 to 150, the
    // preferences and the button return to 75 when no preview has started.
    if (!c->PreviewRunning())
        SetPreviewDpi(old_dpi);
    return TRUE;
}

void CWndPrev::SetPreviewDpi(int dpi) {
    QPreferences* prefs = preferences();
    if (prefs != nullptr)
        prefs->SetPreviewDpi(dpi);
    // The caption changes even when there are no preferences to store the value in.
    SetResolutionText(dpi);
}

void CWndPrev::SetResolutionText(int dpi) {
    if (m_resolution_button == nullptr || m_resolution_button->GetSafeHwnd() == nullptr)
        return;
    char text[64];
    // snprintf cuts a long translation to fit the buffer. The temporary localizer and string live
    // until the call ends, so the pointer stays valid.
    std::snprintf(text, sizeof text, "%d %s", dpi, CLocalizer().GetText(text::kTextPopResolutionDpi).c_str());
    m_resolution_button->SetWindowText(text);
}

void CWndPrev::repaint(CWndTools* button) {
    if (button == nullptr || button->GetSafeHwnd() == nullptr)
        return;
    button->Invalidate(TRUE);
    // Paints at once instead of waiting for the message queue to run empty.
    button->UpdateWindow();
}

// An id that button() does not find is ignored, so callers need not check that the button exists.
void CWndPrev::enable_button(int id, bool enable) {
    CWndTools* b = button(id);
    if (b == nullptr || b->GetSafeHwnd() == nullptr)
        return;
    b->Enable(enable ? TRUE : FALSE);
    repaint(b);
}

void CWndPrev::SelectTool(int tool_command) {
    const int index = views::tool_button_index(tool_command);
    CJob* job = current_job();
    const bool line_art = job != nullptr && job->IsLineArtMode();
    // Checked before the early return below, because the scan mode can change while the same tool
    // stays selected.
    if (line_art != g_tools_line_art) {
        g_tools_line_art = line_art;
        enable_button(kRotateTool, !line_art);
    }
    if (index == g_pressed_tool)
        return;
    size_t count = 0;
    const ButtonRow* rows = tool_rows(&count);
    // At -1 no tool has been pressed yet and there is nothing to release. Going from index 1 to
    // index 3 releases 6821 and presses 6823.
    if (g_pressed_tool >= 0 && static_cast<size_t>(g_pressed_tool) < count) {
        CWndTools* previous = button(rows[g_pressed_tool].id);
        if (previous != nullptr)
            previous->Release();
    }
    CWndTools* pressed = button(rows[index].id);
    if (pressed != nullptr)
        pressed->Press();
    g_pressed_tool = index;
}

void CWndPrev::UpdateTransformButtons() {
    CJob* job = current_job();
    if (job == nullptr)
        return;
    const bool inverted = job->GetImageInvert() != 0;
    CWndTools* invert = button(kInvertButtonId);
    // The shown state is recorded only when there is a button to change, so the flag keeps
    // matching the pictures on screen.
    if (inverted != m_shown_inverted && invert != nullptr) {
        m_shown_inverted = inverted;
        const views::ButtonPictures p = views::invert_pictures(inverted);
        invert->SetBitmapId(p.normal);
        invert->SetHoverBitmapId(p.hover);
        invert->SetPressedBitmapId(p.pressed);
        repaint(invert);
    }
    const bool line_art = job->IsLineArtMode() != 0;
    // In line art the orientation button is disabled below, so its other pictures can wait until
    // the mode changes back.
    if (!line_art) {
        CWndTools* orientation = button(kOrientationButtonId);
        if (orientation != nullptr) {
            const views::ButtonPictures p = views::orientation_pictures(job->GetFlipRotateId());
            orientation->SetBitmapId(p.normal);
            orientation->SetHoverBitmapId(p.hover);
            orientation->SetPressedBitmapId(p.pressed);
        }
    }
    // Besides setting the state, enable_button repaints, which is what brings the new orientation
    // pictures to the screen.
    for (int id : {kOrientationButtonId, kHighlightPicker, kShadowPicker, kRotateTool})
        enable_button(id, !line_art);
    ControlWindowCallsBase* c = calls();
    // Enhance has a second condition: the control window must also be in full control mode.
    enable_button(kEnhanceButtonId, !line_art && c != nullptr && c->IsFullControlMode());
}

// Gathers the conditions for Proof, lets views::proof_allowed judge them and applies the result to
// the button.
void CWndPrev::UpdateProofButton() {
    ControlWindowCallsBase* c = calls();
    CWndTools* proof = button(kProofCommand);
    if (c == nullptr || proof == nullptr)
        return;
    CImageBuffer* preview = c->GetPreviewImage(0);
    CJob* job = c->GetCurrentJob();
    QPreferences* prefs = c->GetPreferences();
    views::ProofConditions conditions;
    conditions.preview_present = preview != nullptr && !preview->IsEmpty();
    conditions.scan_running = c->ScanRunning() != 0;
    conditions.scanner_open = c->ScannerOpen() != 0;
    conditions.line_art = job != nullptr && job->IsLineArtMode();
    conditions.network_install = prefs != nullptr && prefs->IsNetworkInstall();
    bool allowed = views::proof_allowed(conditions);
    if (allowed && c->IsIpmMode()) {
        // The low 16 bits of the reply hold the result, and zero means it opened: 0x00010000
        // passes, 0x00000001 fails. The library is opened here just as a test and closed again at
        // once.
        if ((c->IpmLibCommand(kIpmOpen) & 0xFFFF) == 0) {
            c->IpmLibCommand(kIpmClose);
        } else {
            // Said once, when Proof goes from usable to not.
            if (proof->IsWindowEnabled()) {
                // This relies on the button's state from before this update, so enable_button has
                // to come after it. While Proof stays disabled, further updates are silent.
                platform::MessageBeep(kBeepDefault);
                platform::MessageBoxA(GetSafeHwnd(), "Can not load IPMLIB.DLL", "Error", MB_OK);
            }
            allowed = false;
        }
    }
    enable_button(kProofCommand, allowed);
}

// Proof is switched here without consulting the conditions in UpdateProofButton, so whichever of
// the two runs last decides its state.
void CWndPrev::EnableCommandButtons(BOOL enable) {
    for (int id : {kPreviewCommand, kProofCommand, kScanCommand, kExitCommand})
        enable_button(id, enable != 0);
}

// Exit is left as it is, unlike in EnableCommandButtons, which switches it together with the
// others.
void CWndPrev::DisableCommandButtons() {
    for (int id : {kPreviewCommand, kScanCommand, kProofCommand})
        enable_button(id, false);
}
