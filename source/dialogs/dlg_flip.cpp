/*
 * Lets the user pick an orientation by clicking one of eight thumbnails. Opening takes the current
 * job and the preview from the control window, fixes the cell squares and, when there is both a
 * job and a preview, prepares a renderer. Painting draws cell 0 into a memory bitmap, reads its
 * pixels back and derives the other cells from them, then puts the frames on top. A click changes
 * only the selected index and the two frames concerned, and the opener reads that index back as a
 * command id.
 */
#include "source/dialogs/dlg_flip.h"

#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/rect_ops.h"
#include "platform/ui/window.h"
#include "platform/win/memory.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/dialog_buttons.h"
#include "source/dialogs/panel_support.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/tone/q_memory.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/os_platform.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/views/view_easy.h"

namespace {

// The platform code of 16-bit Windows with the 32-bit extension, whose
// memory contexts the renderer cannot draw into.
constexpr int kPlatformWin32s = 0;

// A null image and an empty one both count as no preview, which leads to the sample picture.
bool has_preview(const CImageBuffer* image) { return image != nullptr && !image->IsEmpty(); }

}  // namespace

CDlgFlip::CDlgFlip(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

CDlgFlip::~CDlgFlip() = default;

int CDlgFlip::display_dpi() const { return m_renderer != nullptr ? m_renderer->GetBaseDisplayDpi() : 0; }

BOOL CDlgFlip::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    ControlWindowCallsBase* calls = ControlWindowCalls();
    // May be null; the later steps then fall back to the Normal orientation and the sample
    // picture.
    m_job = calls != nullptr ? calls->GetCurrentJob() : nullptr;
    for (int i = 0; i < orientation::kCount; ++i) {
        const int place = orientation::orientations()[static_cast<size_t>(i)].cell;
        m_cells[static_cast<size_t>(i)] = orientation::square_at_top_left(dialogs::child_client_rect(this, place));
    }
    // The cells are known first, so a frame drawn here would land round one.
    SelectOrientation(m_job != nullptr ? m_job->GetFlipRotateId() : orientation::kNormal);

    // The flag and the renderer are cleared first and set together, so one never stands without
    // the other while the dialog is open.
    CImageBuffer* preview = calls != nullptr ? calls->GetPreviewImage() : nullptr;
    m_has_image = false;
    m_renderer.reset();
    if (m_job != nullptr && has_preview(preview)) {
        m_has_image = true;
        m_renderer = std::make_unique<CViewEasy>();
        m_renderer->UpdateDisplayDepth();
        m_renderer->SetBackgroundColor(platform::GetSysColor(COLOR_BTNFACE));
        m_renderer->SetImage(preview, 0);
        m_renderer->SetScanMode(m_job->GetScanMode());
        const RECT frame = m_job->GetScanRect();
        const RECT& normal = m_cells[0];
        // The resolution comes from the size of cell 0 and the scan rectangle, so the cells must
        // have been measured by now.
        m_renderer->SetDisplayDpi(
            orientation::fitting_dpi(normal.right - normal.left, normal.bottom - normal.top, frame));
        m_renderer->SetArea(frame.left, frame.top, frame.right, frame.bottom);
    }
    set_texts();
    centre_on_screen();
    return TRUE;
}

void CDlgFlip::set_texts() {
    const CLocalizer localizer;
    SetWindowText(localizer.GetText(text::kTextDlgRotateFlip).c_str());
    for (const orientation::Orientation& o : orientation::orientations())
        platform::SetDlgItemTextA(GetSafeHwnd(), o.label, localizer.GetText(o.text).c_str());
    dialogs::set_button_texts(GetSafeHwnd());
}

void CDlgFlip::centre_on_screen() {
    RECT window{};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Half the space left over goes on each side: a window 400 wide on a full-screen width of 1920
    // gets its left edge at 760. The size is passed back unchanged.
    MoveWindow((platform::GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2,
               (platform::GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2, width, height, TRUE);
}

void CDlgFlip::OnDestroy() {
    // From here display_dpi() gives 0; the selected index is untouched, so the orientation can
    // still be read after the window has gone.
    m_renderer.reset();
    platform::CDialog::OnDestroy();
}

// Before the window is visible only the index is stored, and the first paint draws its frame. Once
// visible, the frame has to be moved by hand, as no repaint is requested. Command 6874, for
// example, selects index 3.
void CDlgFlip::SelectOrientation(int command) {
    const int index = orientation::index_of(command);
    if (GetSafeHwnd() != nullptr && IsWindowVisible()) {
        move_selection(index);
        return;
    }
    m_selected = index;
}

// Erases the old frame before drawing the new one. The order matters when the index is already
// selected: the red frame is drawn last and so remains.
void CDlgFlip::move_selection(int index) {
    platform::CClientDC dc(this);
    draw_cell_frame(dc, m_selected, false);
    m_selected = index;
    draw_cell_frame(dc, m_selected, true);
}

// A click outside all the squares leaves the selection as it is. PtInRect leaves out the right and
// bottom edges, so a point at c.right misses the cell.
void CDlgFlip::select_cell_at(POINT point) {
    for (int i = 0; i < orientation::kCount; ++i) {
        if (platform::PtInRect(&m_cells[static_cast<size_t>(i)], point)) {
            move_selection(i);
            return;
        }
    }
}

void CDlgFlip::draw_cell_frame(platform::CDC& dc, int index, bool selected) const {
    const RECT& c = m_cells[static_cast<size_t>(index)];
    platform::CPen pen;
    pen.CreatePen(PS_SOLID, 2, selected ? kSelectedFrame : platform::GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ old_pen = dc.SelectObject(&pen);
    // Rectangle fills its inside with the current brush; the null brush leaves the thumbnail
    // visible.
    const HGDIOBJ old_brush = dc.SelectStockObject(NULL_BRUSH);
    // Further out on the right, where the square leaves the place's spare
    // width: the frame never covers the thumbnail.
    dc.Rectangle(c.left - 2, c.top - 2, c.right + 6, c.bottom + 2);
    // The old objects go back before the pen leaves scope, because GDI does not delete a pen that
    // is still selected into a device context.
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

void CDlgFlip::on_paint() {
    // Constructing the paint context also validates the update region; without it Windows would
    // keep sending WM_PAINT.
    platform::CPaintDC dc(this);
    paint_thumbnails(dc);
    for (int i = 0; i < orientation::kCount; ++i)
        draw_cell_frame(dc, i, i == m_selected);
}

// Leaves the Normal picture in the memory context on every path, since the caller reads the pixels
// for the other cells from there. The caller must already have selected a bitmap of width by
// height into it.
void CDlgFlip::render_normal(platform::CDC& paint, platform::CDC& memory, int width, int height) {
    if (!m_has_image || m_renderer == nullptr || m_job == nullptr) {
        DrawBitmapResource(&memory, 0, 0, width, height, kSampleBitmap, TRUE);
        return;
    }
    const platform::CRect frame(m_job->GetScanRect());
    // The job's tone settings and angle apply; the orientation is what the
    // other cells add.
    if (GetOsPlatform() != kPlatformWin32s) {
        // The target starts at 0,0 because the memory bitmap holds just the one cell, not the
        // whole client area.
        m_renderer->RenderToDc(&memory, m_job, platform::CRect(0, 0, width, height), frame, m_job->GetRotation(),
                               orientation::kNormal);
        return;
    }
    const RECT& normal = m_cells[0];
    // Here the picture is drawn straight into cell 0 of the window and then copied back into the
    // memory context.
    m_renderer->RenderToDc(&paint, m_job, platform::CRect(normal), frame, m_job->GetRotation(), orientation::kNormal);
    memory.BitBlt(0, 0, width, height, &paint, normal.left, normal.top, SRCCOPY);
}

// Renders once and moves pixels seven times, so the cost of rendering does not grow with the
// cells. An empty cell or a failed bitmap ends it early, and on_paint still draws the frames.
void CDlgFlip::paint_thumbnails(platform::CDC& dc) {
    const RECT& normal = m_cells[0];
    const int width = normal.right - normal.left;
    const int side = normal.bottom - normal.top;
    if (width <= 0 || side <= 0)
        return;
    platform::CDC memory;
    platform::CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, width, side))
        return;
    const HGDIOBJ old_bitmap = memory.SelectObject(&bitmap);
    render_normal(dc, memory, width, side);

    // One size serves both buffers: each holds a header followed directly by the pixels of one
    // cell.
    const size_t bytes = orientation::PackedPicture::bytes(width, side);
    QMemory normal_picture(static_cast<DWORD>(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    QMemory moved_picture(static_cast<DWORD>(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    auto* from = static_cast<uint8_t*>(normal_picture.GetData());
    auto* to = static_cast<uint8_t*>(moved_picture.GetData());
    if (from != nullptr && to != nullptr) {
        orientation::PackedPicture::write_header(from, width, side);
        orientation::PackedPicture::read_pixels(memory, from, width, side);
        // The target needs the same header, as the drawing below takes the picture's format from
        // it; move_pixels is then left to fill the pixels.
        std::memcpy(to, from, sizeof(BITMAPINFOHEADER));
    }
    // Cell 0 is drawn even when a buffer could not be had; only the seven moved cells depend on
    // them.
    dc.StretchBlt(normal.left, normal.top, width, side, &memory, 0, 0, width, side, SRCCOPY);
    // Deselected before the early return below, so the bitmap is free of the context on both ways
    // out.
    memory.SelectObject(old_bitmap);
    if (from == nullptr || to == nullptr)
        return;
    const auto* info = reinterpret_cast<const platform::BITMAPINFO*>(to);
    for (int i = 1; i < orientation::kCount; ++i) {
        // Each cell starts from the untouched Normal pixels, not from the cell before. The target
        // buffer is reused, so a cell has to be drawn before the next is moved.
        orientation::move_pixels(from, to, side, i);
        const RECT& c = m_cells[static_cast<size_t>(i)];
        // Copies pixel for pixel without scaling, so a moved cell relies on having the size of
        // cell 0.
        platform::SetDIBitsToDevice(dc.GetSafeHdc(), c.left, c.top, static_cast<DWORD>(c.right - c.left),
                                    static_cast<DWORD>(c.bottom - c.top), 0, 0, 0, static_cast<UINT>(side),
                                    to + sizeof(BITMAPINFOHEADER), info, DIB_RGB_COLORS);
    }
}

BOOL CDlgFlip::OnCommand(WPARAM wParam, LPARAM lParam) {
    // BN_CLICKED is 0, so the commands Windows sends for Enter and Escape pass this test as well
    // as real button clicks.
    if (HIWORD(wParam) == BN_CLICKED && dialogs::press_button(*this, LOWORD(wParam), m_help_topic))
        return TRUE;
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgFlip::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        on_paint();
        return 0;
    case WM_LBUTTONDOWN:
        select_cell_at(dialogs::point_of(lParam));
        return 0;
    default:
        return platform::CDialog::WindowProc(msg, wParam, lParam);
    }
}
