// The proof window's life: creation with its three buttons, the build of
// the proof from the preview, its rendering and painting, Enhance and
// Close. The image steps of the build are in proof_build.cpp, the engine's
// and the separation library's share in proof_engine.cpp.
#include "source/views/wnd_proof.h"

#include <cstring>

#include "platform/ui/cursors.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/window.h"
#include "source/control/control_window_calls.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_button.h"
#include "source/views/button_face.h"
#include "source/views/job_tones.h"
#include "source/views/view_easy.h"

#include "interfaces/scan_job.h"

namespace {

// The mode the view is given while the control window is in IPM mode, whatever the job's own scan
// mode is.
constexpr int kRgbMode = 32826;

// The Enhance button's pictures: normal, pressed, disabled; hover shows
// the normal one.
constexpr UINT kEnhanceNormal = 166;
constexpr UINT kEnhancePressed = 164;
constexpr UINT kEnhanceDisabled = 165;

// Asked for afresh at each use and not kept in a member. The result can be null, so the callers
// test it before they use it.
ControlWindowCallsBase* calls() { return ControlWindowCalls(); }

}  // namespace

CWndProof::CWndProof()
    : m_save_as(std::make_unique<CWndTools>()),
      m_close(std::make_unique<CWndTools>()),
      m_enhance(std::make_unique<CWndTools>()) {}

// Does not go through CloseProof: deleting the window neither enables the other windows nor sends
// kClosedCommand.
CWndProof::~CWndProof() {
    // The view and the buttons are children: they go before the window.
    m_view.reset();
    m_save_as.reset();
    m_close.reset();
    m_enhance.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The window starts with an empty rectangle, because its size depends on the picture: layout_view
// moves it to its place once the proof has been built. The buttons are made inside Create, through
// OnCreate, so a button that fails also makes this return FALSE.
BOOL CWndProof::CreateProof(platform::CWnd* parent) {
    const LPCSTR window_class = platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    const std::string title = CLocalizer().GetText(text::kTextProofWindow);
    const RECT empty{0, 0, 0, 0};
    if (!Create(window_class, title.c_str(), WS_POPUP | WS_VISIBLE | WS_CAPTION, empty, parent))
        return FALSE;
    SetIcon(platform::LoadIconA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kIconId)), TRUE);
    return TRUE;
}

// Returning -1 makes Windows give up the creation, which CreateProof then sees as a failed Create.
int CWndProof::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CFrameWnd::OnCreate(cs) == -1)
        return -1;
    return create_buttons() ? 0 : -1;
}

// Save As and Close are plain push buttons at fixed places. Enhance is owner-drawn from its
// bitmaps, and layout_view may move it later. The first button that cannot be made ends the work
// with false.
bool CWndProof::create_buttons() {
    ControlWindowCallsBase* c = calls();
    const HFONT font = c != nullptr ? c->GetFont() : nullptr;
    CLocalizer texts;
    struct TextButton {
        CWndTools* button;
        int id;
        int caption;
        RECT rect;
    };
    const TextButton text_buttons[] = {
        {m_save_as.get(), kSaveAsId, text::kTextDlgButtonSave, {10, 6, 88, 32}},
        {m_close.get(), kCloseId, text::kTextButtonClose, {92, 6, 170, 32}},
    };
    for (const TextButton& b : text_buttons) {
        if (!b.button->Create(texts.GetText(b.caption).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, b.rect, this,
                              static_cast<UINT>(b.id)))
            return false;
        // Without a control window, or when it has no font, the button keeps its default font.
        // FALSE asks for no redraw.
        if (font != nullptr)
            b.button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    m_enhance->SetBitmapId(kEnhanceNormal);
    m_enhance->SetPressedBitmapId(kEnhancePressed);
    m_enhance->SetInactiveBitmapId(kEnhanceDisabled);
    m_enhance->SetHoverBitmapId(kEnhanceNormal);
    const RECT enhance{200, 6, 239, 32};
    return m_enhance->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, enhance, this, kEnhanceId) != FALSE;
}

CWndTools* CWndProof::button(int id) const {
    switch (id) {
    case kSaveAsId: return m_save_as.get();
    case kCloseId: return m_close.get();
    case kEnhanceId: return m_enhance.get();
    default: return nullptr;
    }
}

// Null before the view is made and again after CloseProof has let it go.
CImageBuffer* CWndProof::displayed_image() const { return m_view != nullptr ? m_view->GetImage() : nullptr; }

// A FALSE return means CloseProof has already run: the window is hidden, the pictures are gone and
// the deletion has been asked for, so the caller must not close it a second way.
BOOL CWndProof::RunProof() {
    SetFocus();
    if (!BuildProof()) {
        CloseProof();
        return FALSE;
    }
    // The build may have shown a status window or a message in the meantime, so the focus is taken
    // back before the painting.
    SetFocus();
    Invalidate(TRUE);
    UpdateWindow();
    return TRUE;
}

// The size from the links counts only when both sides are above zero; otherwise the system's
// screen size is used.
SIZE CWndProof::screen_size() const {
    if (m_links.screen.cx > 0 && m_links.screen.cy > 0)
        return m_links.screen;
    return SIZE{platform::GetSystemMetrics(SM_CXSCREEN), platform::GetSystemMetrics(SM_CYSCREEN)};
}

// Order matters here: the output scale comes first, then the proof image, its engine or
// orientation step, the copy for display, and last the view that shows it. FALSE at any step
// leaves the clearing up to RunProof, which calls CloseProof. The view exists only from the last
// step on, so an earlier failure leaves nothing to paint.
BOOL CWndProof::BuildProof() {
    ControlWindowCallsBase* c = calls();
    CJob* job = c != nullptr ? c->GetCurrentJob() : nullptr;
    if (job == nullptr || m_source == nullptr)
        return FALSE;
    // From here on the control window is known to exist, since without it the job would be null.
    // The frame's size is in 1/1200 inch, as the opener gave it.
    const SIZE frame{m_frame.right - m_frame.left, m_frame.bottom - m_frame.top};
    m_scale = views::proof_output_scale(job->GetScaleInfo(), frame, job->GetResolutionDpi());

    std::unique_ptr<CImageBuffer> proof = BuildProofImage();
    if (proof == nullptr)
        return FALSE;
    const bool ipm = c->IsIpmMode() != FALSE;
    if (ipm) {
        const int mode = job->GetScanMode();
        // CMYK proofs come from the separation program: there is no RGB
        // picture of them to save.
        if (mode == 32827 || mode == 32833 || mode == 32834)
            m_save_as->EnableWindow(FALSE);
        apply_ipm_preset(*proof, *job);
        // Takes the pointer's address, so the engine step can put another image in the proof's
        // place. In IPM mode orient is not called here; otherwise it is, unless the orientation is
        // 6871, the member's default, which needs no turn.
        if (!ProofThroughEngine(&proof))
            return FALSE;
    } else if (m_orientation != 6871) {
        proof = orient(std::move(proof));
        if (proof == nullptr)
            return FALSE;
    }
    // m_proof stays without the tones that RenderProof applies, so that Enhance can start again
    // from it. m_output only points into it and must be cleared whenever m_proof is let go.
    m_proof = std::move(proof);
    m_output = m_proof.get();

    std::unique_ptr<CImageBuffer> displayed = make_displayed(*m_proof);
    if (displayed == nullptr) {
        m_output = nullptr;
        m_proof.reset();
        return FALSE;
    }
    m_view = std::make_unique<CViewEasy>();
    // The buffer is released to the view, and this window does not delete it. The plain pointer is
    // kept only to measure the picture in layout_view.
    CImageBuffer* shown = displayed.release();
    m_view->SetImage(shown, 1);
    if (!layout_view(shown, *job))
        return FALSE;
    if (!c->IsFullControlMode())
        m_enhance->ShowWindow(SW_HIDE);
    return TRUE;
}

// Sets the view's mode, resolution and area, fits the window round the picture and renders. The
// view gets its resolution and area before it is asked for the size it will really show, and
// RenderProof comes last because it asks the view for device positions and display bits.
bool CWndProof::layout_view(CImageBuffer* displayed, const CJob& job) {
    ControlWindowCallsBase* c = calls();
    const bool ipm = c != nullptr && c->IsIpmMode() != FALSE;
    m_display_area = views::proof_display_area(displayed->GetBytesPerLine(), displayed->GetLines(),
                                               displayed->GetXDpi(), displayed->GetYDpi(), m_scale,
                                               job.IsRotated90() != FALSE);
    const RECT fitted = views::proof_image_rect(m_display_area, screen_size());
    m_view->SetScanMode(ipm ? kRgbMode : job.GetScanMode());
    const int dpi = views::proof_display_dpi(fitted, m_display_area);
    if (dpi <= 0)
        return false;
    m_view->SetDisplayDpi(dpi);
    m_view->SetArea(m_display_area.left, m_display_area.top, m_display_area.right, m_display_area.bottom);
    platform::CRect shown;
    m_view->GetDisplayAreaRect(&shown);
    // Only the top left corner of the fitted rectangle is kept; width and height come from the
    // view, so that frame and pixels agree. A fit of 10,40 to 410,640 with a view showing 398 by
    // 597 gives 10,40 to 408,637.
    const RECT image{fitted.left, fitted.top, fitted.left + shown.Width(), fitted.top + shown.Height()};

    views::ProofFrameMetrics metrics;
    metrics.screen = screen_size();
    metrics.caption = platform::GetSystemMetrics(SM_CYCAPTION);
    metrics.dialog_frame = platform::GetSystemMetrics(SM_CYDLGFRAME);
    const views::ProofWindowFit fit = views::fit_proof_window(image, metrics);
    m_image_rect = fit.image;
    // Enhance leaves the place create_buttons gave it only when the fit asks for it.
    if (fit.move_enhance)
        m_enhance->MoveWindow(&fit.enhance, TRUE);

    // The view only renders: a window of no size that paints nothing and
    // covers none of the buttons or the picture.
    const RECT nowhere{0, 0, 0, 0};
    if (!m_view->Create(platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), "", WS_CHILD | WS_VISIBLE, nowhere,
                        this, 0))
        return false;
    m_view->UpdateDisplayDepth();
    UpdateControls();
    MoveWindow(&fit.window, TRUE);
    RenderProof();
    return true;
}

// In IPM mode the library's processing happens here; otherwise this is a plain copy, and
// RenderProof adds the job's tones. Both start from the image passed in and leave it unchanged.
// Null means failure.
std::unique_ptr<CImageBuffer> CWndProof::make_displayed(const CImageBuffer& image) {
    ControlWindowCallsBase* c = calls();
    if (c != nullptr && c->IsIpmMode())
        return ProcessWithIpm(image);
    return CopyForDisplay(image);
}

std::unique_ptr<CImageBuffer> CWndProof::CopyForDisplay(const CImageBuffer& image) {
    platform::CWaitCursor busy;
    auto copy = std::make_unique<CImageBuffer>();
    int failure = 0;
    if (!copy->CopyFrom(image, &failure)) {
        // A failed copy that names no reason of its own is reported as a lack of memory.
        ShowWarning(failure != 0 ? failure : text::kTextMemoryLow);
        return nullptr;
    }
    return copy;
}

// Turns the displayed image into m_display_bits, the pixels on_paint draws. Outside IPM mode the
// job's tones go onto a scratch copy first. If that copy fails, the untoned image is rendered
// instead, so the proof still appears.
void CWndProof::RenderProof() {
    CDlgStatu status(this);
    status.SetNoAbort(TRUE);
    if (status.Create(CDlgStatu::IDD)) {
        status.Show(TRUE);
        status.SetMessageId(text::kTextMsgScanStatusProcessing);
    }
    // Emptied first: on_paint draws nothing while there are no bits, so a render that stops early
    // cannot leave an old picture on show.
    m_display_bits.clear();
    ControlWindowCallsBase* c = calls();
    CImageBuffer* displayed = displayed_image();
    CJob* job = c != nullptr ? c->GetCurrentJob() : nullptr;
    CImageBuffer* source = displayed;
    if (displayed != nullptr && !displayed->IsEmpty() && c != nullptr && !c->IsIpmMode() && job != nullptr &&
        job->GetScanJob() != nullptr) {
        // The job's tone settings go onto a copy of the proof's own size,
        // never into the preview's display buffer, which may be smaller.
        m_scratch = std::make_unique<CImageBuffer>();
        if (m_scratch->CopyFrom(*displayed)) {
            CImageBuffer::Lock pixels(m_scratch->GetHandle());
            if (pixels.data() != nullptr) {
                ScanJob& record = *job->GetScanJob();
                // Set, the library would first read the preview back over
                // the proof.
                record.RedrawFlag = 0;
                // The proof is the frame already: all of it is processed.
                views::apply_job_tones(*c, record, pixels.data(), m_scratch->GetPixelWidth(), m_scratch->GetLines(),
                                       m_scratch->GetBytesPerLine(), views::ToneArea::kWholeImage);
                record.RedrawFlag = 1;
            }
            // The copy is used even when its pixels could not be locked; it then shows the image
            // without the tones.
            source = m_scratch.get();
        }
    }
    if (source != nullptr && m_view != nullptr) {
        RECT bounds{};
        source->GetBoundsRect(&bounds);
        platform::CPoint top_left(bounds.left, bounds.top);
        platform::CPoint bottom_right(bounds.right, bounds.bottom);
        // Both corners of the image are turned into device pixels, and their distance gives the
        // size of the bitmap to render.
        m_view->DocToDevice(&top_left);
        m_view->DocToDevice(&bottom_right);
        const int width = bottom_right.x - top_left.x;
        const int height = bottom_right.y - top_left.y;
        const int bits = m_view->GetDisplayBits();
        // Bytes in one row, rounded up to a multiple of four as Windows bitmaps require. A width
        // of 101 at 24 bits takes 303 bytes and becomes 304; at 1 bit it takes 13 and becomes 16.
        size_t row = bits == 1 ? static_cast<size_t>(width + 7) / 8 : static_cast<size_t>(width) * bits / 8;
        row = (row + 3) / 4 * 4;
        if (width > 0 && height > 0) {
            m_display_bits.assign(row * static_cast<size_t>(height), 0);
            m_view->UpdateDisplayScale();
            m_view->RenderBits(m_display_bits.data(),
                               platform::CRect(top_left.x, top_left.y, bottom_right.x, bottom_right.y), source);
        }
    }
    if (c != nullptr)
        c->ReprocessPreview(FALSE);
    if (status.GetSafeHwnd() != nullptr)
        status.DestroyWindow();
}

void CWndProof::on_paint() {
    // Made before the test below, because its BeginPaint validates the window. Returning without
    // it would bring WM_PAINT back again and again.
    platform::CPaintDC dc(this);
    if (m_view == nullptr || m_display_bits.empty())
        return;
    HGDIOBJ old_pen = dc.SelectStockObject(BLACK_PEN);
    HGDIOBJ old_brush = dc.SelectStockObject(WHITE_BRUSH);
    // The black outline lies one pixel outside the picture. Rectangle leaves out its right and
    // bottom edge: for a picture from 10 to 110 it is given 9 and 111 and draws at 9 and 110,
    // while the picture fills 10 to 109.
    dc.Rectangle(m_image_rect.left - 1, m_image_rect.top - 1, m_image_rect.right + 1, m_image_rect.bottom + 1);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    m_view->DrawPrepared(&dc, platform::CRect(m_image_rect), platform::CPoint(0, 0), m_display_bits.data());
}

// The control window runs the command while this window is disabled, so that it takes no clicks
// meanwhile. When something changed, the display copy is made again from m_proof and not from the
// last display copy, so repeated changes do not pile up.
void CWndProof::OnEnhance() {
    ControlWindowCallsBase* c = calls();
    if (c == nullptr)
        return;
    EnableWindow(FALSE);
    const BOOL changed = c->DispatchCommand(kEnhanceId);
    EnableWindow(TRUE);
    SetFocus();
    // CloseProof empties both pointers, so they are tested after the dispatch and not before it.
    if (!changed || m_proof == nullptr || m_view == nullptr)
        return;
    std::unique_ptr<CImageBuffer> displayed = make_displayed(*m_proof);
    // When no new copy can be made, the view keeps its earlier image and is rendered again with
    // that.
    if (displayed != nullptr)
        m_view->SetImage(displayed.release(), 1);
    RenderProof();
    UpdateControls();
    Invalidate(TRUE);
    UpdateWindow();
    BringWindowToTop();
}

// Reached from the Close button, from WM_CLOSE and from a failed build; m_closed makes a second
// call do nothing. The window itself is only hidden, and its deletion is left to the control
// window.
void CWndProof::CloseProof() {
    if (m_closed)
        return;
    m_closed = true;
    ControlWindowCallsBase* c = calls();
    // Done before this window hides: if its owner were still disabled then, Windows could hand the
    // activation to another program.
    if (c != nullptr)
        c->EnableAll(TRUE);
    // The buttons stay until the window goes: Close's own click is still
    // being handled when this runs.
    if (GetSafeHwnd() != nullptr)
        ShowWindow(SW_HIDE);
    m_view.reset();
    m_scratch.reset();
    m_output = nullptr;
    m_proof.reset();
    m_display_bits.clear();
    // clear keeps the vector's memory, so this asks for it to be given back.
    m_display_bits.shrink_to_fit();
    if (c != nullptr)
        c->DispatchCommand(kClosedCommand);
}

BOOL CWndProof::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // With handlerInfo set, the framework only asks whether a handler exists. The command must not
    // run then, so the question goes to the base class.
    if (handlerInfo != nullptr)
        return platform::CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    switch (id) {
    case kSaveAsId:
        OnSaveAs();
        return TRUE;
    case kCloseId:
        CloseProof();
        return TRUE;
    case kEnhanceId:
        OnEnhance();
        return TRUE;
    default:
        return platform::CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }
}

LRESULT CWndProof::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return views::erase_with_button_face(*this, wParam);
    case WM_PAINT:
        on_paint();
        return 0;
    case WM_CLOSE:
        // Not passed on, because the default handling would destroy the window at once, while
        // CloseProof leaves that to the control window.
        CloseProof();
        return 0;
    default:
        return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
    }
}
