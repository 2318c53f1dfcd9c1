/*
 * Shows one job as a small window and keeps its picture as a packed DIB in global memory. OnCreate
 * lays out two labels and the picture area from a dialog template and makes a hidden renderer
 * child. RenderThumbnail draws the job directly and then stores a picture through BuildThumbnail;
 * on_paint draws the stored one, rebuilding it first for a selected item. A click is passed to the
 * parent, a double click becomes a command to the control window. The job is only pointed to, so
 * it must outlive its use here or be replaced through SetJob.
 */
#include "source/views/wnd_thumb.h"

#include <cstdio>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/win/memory.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/job_context.h"
#include "source/twain/text/localizer.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/views/button_face.h"
#include "source/views/job_item_text.h"
#include "source/views/view_easy.h"

namespace {

constexpr UINT kRenameCommand = 32802;
constexpr UINT kFrameInfoCommand = 32803;
constexpr int kProcessForJob = 4;

bool has_preview(const CImageBuffer* preview) { return preview != nullptr && !preview->IsEmpty(); }

CImageBuffer* preview_image() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    return calls != nullptr ? calls->GetPreviewImage() : nullptr;
}

}  // namespace

CWndThumb::CWndThumb() = default;

CWndThumb::~CWndThumb() {
    free_thumbnail();
    // The labels and the renderer are children: they go before this window.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

int CWndThumb::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CWnd::OnCreate(cs) == -1)
        return -1;
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    m_font.CreateFontIndirect(&face);

    platform::CRect inner;
    GetClientRect(&inner);
    // The margin comes off all four sides: a client area 100 wide leaves 92 for the template's
    // items.
    inner.DeflateRect(m_margin.cx, m_margin.cy);
    CDlgTemplate layout;
    platform::CRect number_rect, size_rect;
    // A template that fails to load does not stop creation; the picture rectangle then keeps its
    // initial value, and RenderThumbnail draws no picture into an empty one.
    if (layout.LoadById(kTemplateId)) {
        layout.MapItemRect(kNumberItem, &number_rect, &inner);
        layout.MapItemRect(kSizeItem, &size_rect, &inner);
        layout.MapItemRect(kPictureItem, &m_thumbnail_rect, &inner);
    }
    const DWORD label_style = WS_CHILD | WS_VISIBLE | SS_CENTER;
    if (!m_number_label.Create("", label_style, number_rect, this) ||
        !m_size_label.Create("", label_style, size_rect, this))
        return -1;
    for (platform::CStatic* label : {&m_number_label, &m_size_label})
        label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);

    m_renderer = std::make_unique<CViewEasy>();
    if (!m_renderer->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            m_thumbnail_rect, this, 0))
        return -1;
    m_renderer->ShowWindow(SW_HIDE);
    m_renderer->UpdateDisplayDepth();
    m_renderer->SetBackgroundColor(platform::GetSysColor(COLOR_BTNFACE));
    return 0;
}

void CWndThumb::OnDestroy() {
    platform::CWnd::OnDestroy();
    m_font.DeleteObject();
    // WM_DESTROY reaches a parent while its children still exist, so the renderer goes before the
    // system destroys the child windows. BuildThumbnail and on_paint test for the null pointer
    // this leaves.
    m_renderer.reset();
}

// Clears the handle after freeing it, so repeated calls do no harm.
void CWndThumb::free_thumbnail() {
    if (m_thumbnail != nullptr)
        platform::GlobalFree(m_thumbnail);
    m_thumbnail = nullptr;
}

// Without a window only the flag is kept, and the next paint picks it up.
void CWndThumb::SetSelected(int selected) {
    m_selected = selected;
    if (GetSafeHwnd() == nullptr)
        return;
    platform::CClientDC dc(this);
    draw_outline(dc);
}

void CWndThumb::draw_raised_frame(platform::CDC& dc) const {
    platform::CRect client;
    GetClientRect(&client);
    // Two pixels in, the frame stays clear of the one-pixel outline at the window's edge. White on
    // the top and left with black on the bottom and right looks raised; draw_sunken_frame swaps
    // the two.
    client.DeflateRect(2, 2);
    dc.Draw3dRect(client, RGB(255, 255, 255), RGB(0, 0, 0));
}

void CWndThumb::draw_sunken_frame(platform::CDC& dc) const {
    dc.Draw3dRect(m_thumbnail_rect, RGB(0, 0, 0), RGB(255, 255, 255));
}

void CWndThumb::draw_outline(platform::CDC& dc) const {
    platform::CRect client;
    GetClientRect(&client);
    platform::CPen pen;
    // An unselected item is outlined in the button face colour, which paints over a red outline
    // left from before.
    pen.CreatePen(PS_SOLID, 1, m_selected ? RGB(255, 0, 0) : platform::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old_pen = dc.SelectObject(&pen);
    // Rectangle fills its inside with the current brush; the null brush keeps the picture and
    // labels from being wiped out.
    HGDIOBJ old_brush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(client.left, client.top, client.right, client.bottom);
    // Both old objects go back before the local pen is destroyed, since GDI does not delete a pen
    // that is still selected.
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    draw_raised_frame(dc);
}

// Works on the image the renderer was last given, so SetImage has to come first; RenderThumbnail
// and on_paint both see to that.
int CWndThumb::BuildThumbnail() {
    if (control::IsPreviewRunning() || m_job == nullptr || m_renderer == nullptr) {
        free_thumbnail();
        return 1;
    }
    m_renderer->SetScanMode(m_job->GetScanMode());
    m_last_document_rect = views::thumbnail_document_rect(m_job->GetScanRect(), m_job->IsRotated90() != 0);
    free_thumbnail();
    // The window owns the returned handle, and free_thumbnail releases it with GlobalFree. A null
    // result is allowed: draw_thumbnail then draws nothing.
    m_thumbnail = m_renderer->BuildDisplayDib(m_thumbnail_rect, platform::CRect(m_last_document_rect),
                                              m_job->GetRotation(), m_job->GetFlipRotateId());
    return 1;
}

int CWndThumb::RenderThumbnail() {
    if (GetSafeHwnd() == nullptr)
        return 1;
    platform::CClientDC dc(this);
    draw_raised_frame(dc);
    if (m_job == nullptr)
        return 1;
    ControlWindowCallsBase* calls = ControlWindowCalls();
    // The image library keeps one preview state: it must follow this job
    // before its pictures are drawn with this job's settings.
    if (jobs::preview_file_written() && calls != nullptr)
        calls->ProcessImage(kProcessForJob, m_job->GetScanJob());
    // Fetched after ProcessImage, so the pointer and the emptiness test reflect the state that
    // call left behind.
    CImageBuffer* preview = preview_image();
    if (!has_preview(preview))
        free_thumbnail();
    if (m_thumbnail_rect.IsRectEmpty() || !has_preview(preview))
        return 1;
    m_renderer->SetImage(preview, 0);
    m_renderer->SetScanMode(m_job->GetScanMode());
    const RECT document = views::thumbnail_document_rect(m_job->GetScanRect(), m_job->IsRotated90() != 0);
    m_renderer->RenderToDc(&dc, m_job, m_thumbnail_rect, platform::CRect(document), m_job->GetRotation(),
                           m_job->GetFlipRotateId());
    // Drawn after the picture because the frame's lines lie inside the same rectangle and would be
    // covered.
    draw_sunken_frame(dc);
    return BuildThumbnail();
}

void CWndThumb::draw_thumbnail(platform::CDC& dc) const {
    if (m_thumbnail == nullptr)
        return;
    const auto* bytes = static_cast<const uint8_t*>(platform::GlobalLock(m_thumbnail));
    if (bytes == nullptr)
        return;
    const auto* info = reinterpret_cast<const platform::BITMAPINFO*>(bytes);
    // A packed DIB is header, colour table, then pixels. With 256 colours the table takes 256 * 4
    // = 1024 bytes, so the pixels begin at 40 + 1024 = 1064; with none they begin at 40. The count
    // must be filled in by whoever builds the DIB, as 0 is read here as no table.
    const size_t table = static_cast<size_t>(info->bmiHeader.biClrUsed) * sizeof(RGBQUAD);
    const uint8_t* bits = bytes + sizeof(BITMAPINFOHEADER) + table;
    // A negative height marks rows stored from the top down; only its size is wanted here, so -60
    // gives 60.
    const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    // Copies pixel for pixel without scaling, so the DIB has to be built for this rectangle, which
    // is the one BuildThumbnail passes.
    platform::SetDIBitsToDevice(dc.GetSafeHdc(), m_thumbnail_rect.left, m_thumbnail_rect.top,
                                static_cast<DWORD>(info->bmiHeader.biWidth), static_cast<DWORD>(height), 0, 0, 0,
                                static_cast<UINT>(m_thumbnail_rect.Height()), bits, info, DIB_RGB_COLORS);
    platform::GlobalUnlock(m_thumbnail);
}

void CWndThumb::set_label(platform::CStatic& label, const std::string& text) {
    std::string now;
    label.GetWindowText(now);
    // Written only when it changed: a label that is written repaints, and
    // this runs at every paint.
    if (now != text)
        label.SetWindowText(text.c_str());
}

void CWndThumb::on_paint() {
    platform::CPaintDC dc(this);
    // The longest int, -2147483648, needs 11 characters and a terminator, so 16 bytes are enough.
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_number);
    set_label(m_number_label, number);
    if (m_job != nullptr)
        set_label(m_size_label, m_job->GetSizeText());
    // Handed over again at every paint, so that the renderer does not go on using an image pointer
    // from an earlier preview.
    if (m_renderer != nullptr)
        m_renderer->SetImage(preview_image(), 0);
    draw_outline(dc);
    // The selected job's picture always follows its latest settings; while
    // a preview runs no stored picture is shown.
    if (m_selected || control::IsPreviewRunning())
        BuildThumbnail();
    draw_thumbnail(dc);
    draw_sunken_frame(dc);
}

LRESULT CWndThumb::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        on_paint();
        return 0;
    case WM_ERASEBKGND:
        return views::erase_with_button_face(*this, wParam);
    case WM_LBUTTONDOWN: {
        // Selection belongs to the list: it hears the click in its own
        // coordinates.
        platform::CWnd* parent = GetParent();
        if (parent != nullptr) {
            // Mouse coordinates are signed 16-bit values: 0xFFFB must become -5, not 65531. After
            // mapping, a click at (10, 5) in an item placed at (0, 120) reaches the parent as (10,
            // 125).
            POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            MapWindowPoints(parent, &point, 1);
            parent->SendMessage(WM_LBUTTONDOWN, wParam, static_cast<LPARAM>(MAKELONG(point.x, point.y)));
        }
        break;
    }
    case WM_LBUTTONDBLCLK: {
        // The command names no job. The first click of the pair has already gone to the parent as
        // a button press, which is where selection happens.
        ControlWindowCallsBase* calls = ControlWindowCalls();
        if (m_job != nullptr && calls != nullptr)
            calls->DispatchCommand(m_job->IsScanToFile() ? kRenameCommand : kFrameInfoCommand);
        break;
    }
    default:
        break;
    }
    return platform::CWnd::WindowProc(msg, wParam, lParam);
}
