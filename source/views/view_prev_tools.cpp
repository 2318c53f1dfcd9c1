// The preview view's tools: which cursor shows, and what the frame,
// new-frame, zoom, picker and rotate tools do with the left button. Every
// change of a frame goes to the control window as a command; the view only
// redraws its selection box. The arithmetic is in frame_tool_math.h.
#include "source/views/view_prev.h"

#include "platform/ui/input.h"
#include "source/control/control_window_calls.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/scan_frame.h"
#include "source/twain/shell/preferences.h"
#include "source/views/dash_walk.h"
#include "source/views/frame_cursors.h"
#include "source/views/frame_tool_math.h"

using platform::CPoint;
using platform::CRect;

namespace {

// Each one-pixel pick presets its result with this white and also passes it in the request, so the
// variable holds a defined colour before the image is read.
constexpr int kOutsideColour = 0x00FFFFFF;

// Handles 1 to 8 are the sizing grips. A preview rectangle hit with any other value does not take
// the cursor over from the frame.
bool is_edge_or_corner(int handle) {
    return handle >= 1 && handle <= 8;
}

// Sets the cursor at once as well as returning it. OnFrameMouseMove relies on that and drops the
// result.
HCURSOR load_cursor(int id) {
    // The standard arrows are the system's; the rest are the view's own.
    const HINSTANCE module = id >= views::kCursorCross ? nullptr : platform::AfxGetInstanceHandle();
    HCURSOR cursor = platform::LoadCursorA(module, MAKEINTRESOURCEA(id));
    platform::SetCursor(cursor);
    return cursor;
}

ControlWindowCallsBase* calls() {
    return ControlWindowCalls();
}

}  // namespace

// Tool and cursor ----------------------------------------------------------

int CViewPrev::GetToolMode() {
    // The tool is worked out afresh from the preferences' command at every call, so the mouse
    // handlers follow a change of tool without being told. Without preferences there is no tool.
    QPreferences* prefs = preferences();
    return prefs != nullptr ? views::tool_from_command(prefs->GetToolCommand()) : views::kNoTool;
}

// The rectangle is in document coordinates. On false neither output is written, so callers preset
// both and can go on with a zero frame.
bool CViewPrev::current_frame(RECT* rect, float* angle) const {
    const CJob* job = current_job();
    if (job == nullptr)
        return false;
    *rect = job->GetScanRect();
    *angle = job->GetRotation();
    return true;
}

int CViewPrev::GetHandleCursor(int handle) {
    return views::handle_cursor(handle);
}

int CViewPrev::GetRotatedHandleCursor(int handle) const {
    const CJob* job = current_job();
    return views::rotated_handle_cursor(handle, job != nullptr ? job->GetRotation() : 0.0f);
}

// Returns 0, a miss, while the preview rectangle may not be edited. It is converted to client
// coordinates before the test, so the tolerance is in screen pixels at every zoom.
int CViewPrev::preview_rect_hit(CPoint point) const {
    QPreferences* prefs = preferences();
    if (!m_preview_rect_editable || prefs == nullptr)
        return 0;
    CRect preview(prefs->GetPreviewRect());
    DocRectToClient(&preview);
    return HitTestHandles(preview, point, views::kHandleTolerance);
}

// For the frame tool the scan frame's own handles come first. The preview rectangle is considered
// when the frame is missed, and then just by its edges and corners.
HCURSOR CViewPrev::GetToolCursor() {
    const int tool = GetToolMode();
    set_tool_mode(tool);
    CPoint cursor;
    platform::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    RECT frame{};
    float angle = 0.0f;
    const bool has_frame = current_frame(&frame, &angle);
    CRect client_frame(frame);
    DocRectToClient(&client_frame);
    switch (tool) {
    case views::kFrameTool: {
        const int preview_hit = preview_rect_hit(cursor);
        // A turned frame needs CScanFrame's hit test, which takes the angle into account.
        // HitTestHandles below is given the upright rectangle alone.
        if (has_frame && angle != 0.0f) {
            CScanFrame turned;
            turned.Set(client_frame.left, client_frame.top, client_frame.right, client_frame.bottom, angle);
            const int hit = turned.HitTest(cursor.x, cursor.y, views::kHandleTolerance);
            if (hit == 0 && is_edge_or_corner(preview_hit))
                return load_cursor(GetHandleCursor(preview_hit));
            return load_cursor(hit != 0 ? GetRotatedHandleCursor(hit) : views::kCursorCross);
        }
        int hit = has_frame ? HitTestHandles(client_frame, cursor, views::kHandleTolerance) : 0;
        if (hit == 0 && is_edge_or_corner(preview_hit))
            hit = preview_hit;
        return load_cursor(GetHandleCursor(hit));
    }
    case views::kHighlightPicker:
        return load_cursor(views::kCursorHighlightPicker);
    case views::kShadowPicker:
        return load_cursor(views::kCursorShadowPicker);
    case views::kRotateTool: {
        int handle = m_rotated_handle;
        // During a drag the handle grabbed at the press keeps its cursor, even when the pointer
        // has left the handle. With no drag the handle under the pointer is looked up each time.
        if (m_rotated_drag == 0) {
            CScanFrame turned;
            turned.Set(client_frame.left, client_frame.top, client_frame.right, client_frame.bottom, angle);
            handle = turned.HitTest(cursor.x, cursor.y, views::kHandleTolerance);
        }
        return load_cursor(GetRotatedHandleCursor(handle));
    }
    default: {
        HCURSOR base = CZoomView::GetToolCursor();
        return base != nullptr ? base : load_cursor(32512);
    }
    }
}

// Dispatch -----------------------------------------------------------------

bool CViewPrev::rotated_hit(CPoint point) const {
    // False for an upright frame, whatever the point, so the frame tool then stays with its own
    // handlers.
    RECT frame{};
    float angle = 0.0f;
    if (!current_frame(&frame, &angle) || angle == 0.0f)
        return false;
    CRect client(frame);
    DocRectToClient(&client);
    CScanFrame turned;
    turned.Set(client.left, client.top, client.right, client.bottom, angle);
    return turned.HitTest(point.x, point.y, views::kHandleTolerance) != 0;
}

// Gives the down, move and up handlers that belong together. The caller decides what rotated
// means: a hit on the turned frame at the press, a running rotate drag afterwards. It matters for
// the frame tool alone.
const CViewPrev::ToolHandlers* CViewPrev::tool_handlers(int tool, bool rotated) {
    static const ToolHandlers kFrame{&CViewPrev::OnFrameButtonDown, &CViewPrev::OnFrameMouseMove,
                                     &CViewPrev::OnFrameButtonUp};
    static const ToolHandlers kNewFrame{&CViewPrev::OnNewFrameButtonDown, &CViewPrev::OnNewFrameMouseMove,
                                        &CViewPrev::OnNewFrameButtonUp};
    static const ToolHandlers kZoom{&CViewPrev::OnZoomButtonDown, &CViewPrev::OnZoomMouseMove,
                                    &CViewPrev::OnZoomButtonUp};
    static const ToolHandlers kPicker{&CViewPrev::OnPickerButtonDown, &CViewPrev::OnPickerMouseMove,
                                      &CViewPrev::OnPickerButtonUp};
    static const ToolHandlers kRotate{&CViewPrev::OnRotateButtonDown, &CViewPrev::OnRotateMouseMove,
                                      &CViewPrev::OnRotateButtonUp};
    switch (tool) {
    case views::kFrameTool:
        // A turned frame is moved, sized and turned by the rotate handlers.
        return rotated ? &kRotate : &kFrame;
    case views::kNewFrameTool:
        return &kNewFrame;
    case views::kZoomTool:
        return &kZoom;
    case views::kHighlightPicker:
    case views::kShadowPicker:
        return &kPicker;
    case views::kRotateTool:
        return &kRotate;
    default:
        return nullptr;  // the hand is the base's, and no tool does nothing
    }
}

void CViewPrev::OnLButtonDown(UINT flags, CPoint point) {
    const int tool = GetToolMode();
    set_tool_mode(tool);
    // The base runs before the view test, so it also sees presses outside the view rectangle,
    // which the tools ignore.
    CZoomView::OnLButtonDown(flags, point);
    CRect view;
    GetViewRect(&view);
    if (!view.PtInRect(point))
        return;
    if (const ToolHandlers* handlers = tool_handlers(tool, rotated_hit(point)))
        (this->*handlers->down)(flags, point);
}

void CViewPrev::OnMouseMove(UINT flags, CPoint point) {
    const int tool = GetToolMode();
    set_tool_mode(tool);
    report_cursor(point);
    CPoint document = point;
    ClientToDoc(&document);
    mark_rulers(document);
    // With no button drag under way, a move just updates the reported cursor position and the
    // ruler marks.
    if (!is_dragging())
        return;
    // Chosen by the drag flag and not by a new hit test: a drag begun on a turned frame must stay
    // with the rotate handlers when the pointer leaves the frame.
    if (const ToolHandlers* handlers = tool_handlers(tool, m_rotated_drag != 0))
        (this->*handlers->move)(flags, point);
    CZoomView::OnMouseMove(flags, point);
}

void CViewPrev::OnLButtonUp(UINT flags, CPoint point) {
    const int tool = GetToolMode();
    set_tool_mode(tool);
    CZoomView::OnLButtonUp(flags, point);
    // The rotate handler clears m_rotated_drag itself, so the flag must still be set when the
    // handlers are chosen here.
    if (const ToolHandlers* handlers = tool_handlers(tool, m_rotated_drag != 0))
        (this->*handlers->up)(flags, point);
    // Sent after the tool's own release handler, so the control window has had the final frame
    // rectangle, if there was one, before this command.
    if (tool == views::kNewFrameTool) {
        if (ControlWindowCallsBase* control = calls())
            control->DispatchCommand(6820);
    }
    // The aspect lock lasts for one drag at most; every release drops it, whichever tool is
    // active.
    m_aspect_lock = 0;
}

// Frame tool ---------------------------------------------------------------

void CViewPrev::clip_to_area() {
    // Captures the mouse and confines the pointer to the visible part of the area. Every path that
    // calls this needs a release that undoes both, as OnFrameButtonUp and OnNewFrameButtonUp do.
    platform::SetCapture(m_hWnd);
    CRect view;
    GetViewRect(&view);
    CRect area;
    GetArea(&area);
    DocRectToClient(&area);
    CRect clip;
    clip.IntersectRect(&view, &area);
    // The margin lets the pointer reach handles that lie on the very border. The conversion after
    // it is needed because ClipCursor takes screen coordinates.
    clip.InflateRect(views::kHandleTolerance, views::kHandleTolerance);
    ClientToScreen(&clip);
    platform::ClipCursor(&clip);
}

void CViewPrev::OnFrameButtonDown(UINT, CPoint point) {
    // Reset before the job test: without a job the handle stays at none and OnFrameMouseMove
    // ignores the drag. This method also runs in the middle of a drag, called by the move handlers
    // to grab a frame just made.
    m_drag_handle = views::kNoHandle;
    m_last = point;
    m_editing_preview_rect = 0;
    QPreferences* prefs = preferences();
    RECT frame{};
    float angle = 0.0f;
    if (!current_frame(&frame, &angle))
        return;
    views::GrabInput in;
    in.frame = frame;
    in.preview_rect = prefs != nullptr ? prefs->GetPreviewRect() : RECT{0, 0, 0, 0};
    in.preview_hit = preview_rect_hit(point);
    in.frame_rotated = angle != 0.0f;
    // The upright hit test has no meaning for a turned frame, so frame_hit then keeps its initial
    // value and grab_frame is told of the rotation instead.
    if (!in.frame_rotated) {
        CRect client(frame);
        DocRectToClient(&client);
        in.frame_hit = HitTestHandles(client, point, views::kHandleTolerance);
    }
    in.shift_or_alt = IsZoomOutKeyDown() != 0;
    in.aspect_lock = m_aspect_lock != 0;
    in.aspect_ratio = m_aspect_ratio;
    // grab_frame makes the whole decision; the lines below store it for the moves. The aspect lock
    // goes in and comes back, so a second grab in the same drag starts from the current lock.
    const views::FrameGrab grab = views::grab_frame(in);
    m_drag_handle = grab.drag_handle;
    m_editing_preview_rect = grab.editing_preview_rect ? 1 : 0;
    m_anchor = grab.anchor;
    m_aspect_lock = grab.aspect_lock ? 1 : 0;
    m_aspect_ratio = grab.aspect_ratio;
    clip_to_area();
    // The selection box timer rests while the box is dragged. OnFrameButtonUp starts it again.
    KillTimer(kSelectionBoxTimer);
}

void CViewPrev::OnFrameMouseMove(UINT, CPoint point) {
    if (!is_dragging() || m_drag_handle == views::kNoHandle)
        return;
    QPreferences* prefs = preferences();
    RECT frame{};
    float angle = 0.0f;
    if (!current_frame(&frame, &angle))
        return;
    views::MoveInput in;
    in.handle = m_drag_handle;
    // The rectangle being edited, read afresh on each move: the preview rectangle from the
    // preferences, or else the job's frame.
    in.base = m_editing_preview_rect != 0 && prefs != nullptr ? prefs->GetPreviewRect() : frame;
    CRect area;
    GetArea(&area);
    in.area = area;
    CPoint document = point;
    ClientToDoc(&document);
    in.point = document;
    in.anchor = m_anchor;
    in.aspect_lock = m_aspect_lock != 0;
    in.aspect_ratio = m_aspect_ratio;
    // For a new rectangle m_last is still the press point, because no path through this branch
    // reaches the update at the end. The rectangle therefore spans from the press to the pointer,
    // in whichever direction it was drawn.
    if (m_drag_handle == views::kNewRectHandle) {
        CRect dragged(views::normalised_rect(m_last, point));
        ClientRectToDoc(&dragged);
        in.dragged = dragged;
        in.downward = point.y >= m_last.y;
    } else if (m_drag_handle == views::kMoveHandle) {
        // Moved at display scale, so the frame follows the mouse pixel for
        // pixel whatever the scroll position.
        CRect moved(in.base);
        DocRectToDevice(&moved);
        // The shift is measured from the last accepted point. With m_last.x at 100 and the pointer
        // at 110, the rectangle moves 10 pixels right.
        moved.OffsetRect(point.x - m_last.x, point.y - m_last.y);
        DeviceRectToDoc(&moved);
        in.moved = moved;
    }
    const RECT proposed = views::propose_frame_rect(in);
    // Even handles are the corners. Their cursor depends on which side of the anchor the pointer
    // is: with the anchor at x 300, a pointer at 500 gives +200 and one at 250 gives -50, so
    // crossing the anchor can change the arrow.
    if (m_drag_handle >= 2 && m_drag_handle <= 8 && m_drag_handle % 2 == 0)
        load_cursor(views::corner_drag_cursor(document.x - m_anchor.x, document.y - m_anchor.y));
    // A refused rectangle leaves m_last alone too. If a move from 110 to 120 is refused and the
    // pointer returns to 115, the next shift is 5 and the frame keeps its place under the pointer.
    if (!views::frame_rect_acceptable(proposed, in.area))
        return;
    ControlWindowCallsBase* control = calls();
    if (m_drag_handle == views::kNewRectHandle) {
        if (control != nullptr) {
            // The angle is zeroed before the rectangle is sent, so a newly drawn frame starts
            // upright.
            control->OnFrameAngleCommand(6228, 0.0f);
            control->OnFrameRectCommand(6226, proposed);
        }
        // The point now lies on a corner of the new frame: the rest of the
        // drag resizes it by that corner.
        OnFrameButtonDown(0, point);
        RedrawSelectionBox();
        return;
    }
    const RECT& base = in.base;
    const bool changed = proposed.left != base.left || proposed.top != base.top ||
                         proposed.right != base.right || proposed.bottom != base.bottom;
    if (changed) {
        // Preview rectangle edits are stored straight in the preferences. The control window hears
        // of them once, at the release.
        if (m_editing_preview_rect != 0) {
            platform::CClientDC dc(this);
            DrawPreviewRect(dc, base);
            DrawPreviewRect(dc, proposed);
            prefs->SetPreviewRect(proposed);
        } else {
            // The old place is invalidated first, then the box is drawn at the new one without
            // waiting for the timer.
            InvalidateSelectionBox();
            draw_selection_box_now(proposed, angle);
            if (control != nullptr)
                control->OnFrameRectCommand(6226, proposed);
        }
    }
    m_last = point;
}

void CViewPrev::OnFrameButtonUp(UINT, CPoint) {
    ControlWindowCallsBase* control = calls();
    RECT frame{};
    float angle = 0.0f;
    // Moves send 6226 and the release sends 6227, with the frame as the job holds it now. It goes
    // out even if nothing was moved.
    if (control != nullptr && current_frame(&frame, &angle))
        control->OnFrameRectCommand(6227, frame);
    m_drag_handle = views::kNoHandle;
    if (m_editing_preview_rect != 0 && control != nullptr)
        control->OnValueCommand(32788, 0);
    m_editing_preview_rect = 0;
    platform::ReleaseCapture();
    platform::ClipCursor(nullptr);
    SetTimer(kSelectionBoxTimer, kSelectionBoxPeriod);
}

// New-frame tool -----------------------------------------------------------

void CViewPrev::OnNewFrameButtonDown(UINT, CPoint point) {
    clip_to_area();
    m_last = point;
    // Zero means a job may still be made by this drag. It is set to 1 once one has been asked for,
    // and also where none may be made, so later moves go to the frame handler, which ignores them
    // while no handle is grabbed.
    m_new_frame_made = 0;
    m_editing_preview_rect = 0;
    const CJob* job = current_job();
    if (job == nullptr) {
        m_new_frame_made = 1;
        return;
    }
    CRect scan_area(job->GetScanArea());
    DocRectToClient(&scan_area);
    // Outside the area the original fits, a drag makes no job.
    if (!scan_area.PtInRect(point))
        m_new_frame_made = 1;
}

void CViewPrev::OnNewFrameMouseMove(UINT flags, CPoint point) {
    if (!is_dragging())
        return;
    if (m_new_frame_made != 0) {
        OnFrameMouseMove(flags, point);
        return;
    }
    CRect dragged(views::normalised_rect(m_last, point));
    ClientRectToDoc(&dragged);
    // Both sides must exceed the minimum; a side exactly equal to it is still too small. Until
    // then m_last stays at the press point, so a slow drag goes on growing the same rectangle.
    if (dragged.Width() <= views::kMinimumFrameSide || dragged.Height() <= views::kMinimumFrameSide)
        return;
    // Set before the command, so one drag asks for one new frame at most.
    m_new_frame_made = 1;
    if (ControlWindowCallsBase* control = calls())
        control->OnFrameRectCommand(32800, dragged);
    // Must follow the command, since it reads the current job's frame. It grabs that frame at the
    // pointer, and the rest of the drag sizes it.
    OnFrameButtonDown(flags, point);
}

void CViewPrev::OnNewFrameButtonUp(UINT flags, CPoint point) {
    if (m_new_frame_made != 0)
        OnFrameButtonUp(flags, point);
    // Needed for a drag too small to make a frame, which skips OnFrameButtonUp but has still
    // captured the mouse and confined the pointer.
    platform::ReleaseCapture();
    platform::ClipCursor(nullptr);
    SetTimer(kSelectionBoxTimer, kSelectionBoxPeriod);
}

// Zoom tool ----------------------------------------------------------------

void CViewPrev::OnZoomButtonDown(UINT, CPoint) {
    KillTimer(kSelectionBoxTimer);
    // An empty box means no outline has been drawn yet, so the first move has nothing to erase.
    m_zoom_box = RECT{0, 0, 0, 0};
}

void CViewPrev::OnZoomMouseMove(UINT, CPoint point) {
    if (!is_dragging())
        return;
    const CRect box(m_zoom_box);
    if (!box.IsRectEmpty())
        InvalidateFrameOutline(m_zoom_box, 1, 0.0f);
    CRect dragged(views::normalised_rect(m_last_point, point));
    ClientRectToDoc(&dragged);
    m_zoom_box = dragged;
    platform::CClientDC dc(this);
    // The invalidation above may have cut through the selection box;
    // drawing it at its recorded place puts it back.
    const views::SelectionBox recorded = m_box;
    DrawSelectionBox(dc, recorded.rect, recorded.angle);
    // Drawing may update the record of where the box is; the saved copy keeps it as it was before
    // this repair.
    m_box = recorded;
    DrawOtherFrame(dc, m_zoom_box, 0.0f);
}

void CViewPrev::OnZoomButtonUp(UINT, CPoint point) {
    InvalidateFrameOutline(m_zoom_box, 1, 0.0f);
    CRect box(m_zoom_box);
    // The box is kept in document coordinates and must be turned into client ones before SetZoom,
    // while the old scale still holds.
    DocRectToClient(&box);
    CRect view;
    GetViewRect(&view);
    const views::ZoomStep step = views::zoom_tool_release(box, point, view.Width(), view.Height(), GetZoom(),
                                                          IsZoomOutKeyDown() != 0);
    SetZoom(step.zoom, step.centre.x, step.centre.y, 0);
    m_zoom_box = RECT{0, 0, 0, 0};
    SetTimer(kSelectionBoxTimer, kSelectionBoxPeriod);
}

// Pickers ------------------------------------------------------------------

void CViewPrev::pick_at(CPoint point) {
    CImageBuffer* image = GetImage();
    if (image == nullptr || image->IsEmpty())
        return;
    CPoint document = point;
    ClientToDoc(&document);
    int read = kOutsideColour;
    // A failed pick keeps the previous colour and skips the refresh.
    if (!image->PickPixels(PixelPickRequest{document, &read, 1, 1, kOutsideColour}))
        return;
    m_picked_colour = static_cast<COLORREF>(read);
    Refresh(0);
}

void CViewPrev::OnPickerButtonDown(UINT flags, CPoint point) {
    CImageBuffer* image = GetImage();
    if (image != nullptr && !image->IsEmpty())
        OnPickerMouseMove(flags, point);
}

void CViewPrev::OnPickerMouseMove(UINT, CPoint point) {
    // The press handler calls this too, so a plain click can pick a colour without any mouse
    // movement.
    if (is_dragging())
        pick_at(point);
}

void CViewPrev::OnPickerButtonUp(UINT, CPoint point) {
    CImageBuffer* image = GetImage();
    if (image == nullptr || image->IsEmpty())
        return;
    CRect view;
    GetViewRect(&view);
    // Letting go outside the view sends nothing, which leaves the job's end points unchanged.
    if (!view.PtInRect(point))
        return;
    CPoint document = point;
    ClientToDoc(&document);
    int read = kOutsideColour;
    if (!image->PickPixels(PixelPickRequest{document, &read, 1, 1, kOutsideColour}))
        return;
    CJob* job = current_job();
    ControlWindowCallsBase* control = calls();
    if (job == nullptr || control == nullptr)
        return;
    // The active picker selects both the end points to start from and the command that carries the
    // result.
    const bool highlight = GetToolMode() == views::kHighlightPicker;
    const QChannel& current = highlight ? job->GetHighlights() : job->GetShadows();
    const QChannel picked = views::picked_end_points(current, m_picked_colour, job->IsColorMode() != 0);
    // A local array, so the pointer passed with the command is good just for the length of that
    // call.
    int values[QChannel::kSlots];
    for (int i = 0; i < QChannel::kSlots; ++i)
        values[i] = *picked.At(i);
    control->OnDataCommand(highlight ? 20001 : 20002, values);
}

// Rotate tool and turned frames --------------------------------------------

void CViewPrev::OnRotateButtonDown(UINT, CPoint point) {
    // From here until the release, this flag sends moves to the rotate handlers and holds the
    // cursor on the grabbed handle.
    m_rotated_drag = 1;
    RECT frame{};
    float angle = 0.0f;
    current_frame(&frame, &angle);
    CRect client(frame);
    DocRectToClient(&client);
    // The scratch frame is the drag's working copy, in client coordinates. Moves change it step by
    // step and do not read the job's frame again.
    m_scratch->Set(client.left, client.top, client.right, client.bottom, angle);
    m_rotated_handle = m_scratch->HitTest(point.x, point.y, views::kHandleTolerance);
    // Three kinds of drag come out of this: a handle sizes, a miss inside the upright rectangle
    // moves, and a miss outside it stays 0 and turns the frame.
    if (m_rotated_handle == 0 && client.PtInRect(point))
        m_rotated_handle = views::kMoveHandle;
    if (m_rotated_handle == 0 || m_rotated_handle == views::kMoveHandle)
        m_last = point;
    KillTimer(kSelectionBoxTimer);
    platform::SetCapture(m_hWnd);
}

void CViewPrev::OnRotateMouseMove(UINT, CPoint point) {
    if (!is_dragging() || m_rotated_drag == 0)
        return;
    // Each step is tried on a copy, so a refused one leaves both the scratch frame and m_last as
    // they were.
    CScanFrame copy(*m_scratch);
    POINT next_last = m_last;
    if (m_rotated_handle == 0) {
        copy.RotateByDrag(m_last.x, m_last.y, point.x, point.y);
        next_last = point;
    } else if (m_rotated_handle == views::kMoveHandle) {
        copy.Offset(point.x - m_last.x, point.y - m_last.y);
        next_last = point;
    } else {
        // A handle follows the pointer's absolute position, so m_last is not needed, unlike
        // turning and moving, which work from the last point.
        copy.DragHandle(m_rotated_handle, point.x, point.y);
    }
    // The bounding rectangle is tested, since the corners of a turned frame reach beyond its
    // upright rectangle.
    CRect bounds(copy.GetBoundingRect());
    ClientRectToDoc(&bounds);
    CRect area;
    GetArea(&area);
    if (!views::frame_rect_acceptable(bounds, area))
        return;
    CRect old_bounds(m_scratch->GetBoundingRect());
    // The old outline must be painted over at once. Left to a later paint, the update would also
    // wipe out the new outline drawn directly below.
    InvalidateRect(&old_bounds, FALSE);
    UpdateWindow();
    m_last = next_last;
    *m_scratch = copy;
    {
        platform::CClientDC dc(this);
        CPoint corners[4];
        m_scratch->GetCorners(corners);
        const POINT polygon[4] = {corners[0], corners[1], corners[2], corners[3]};
        const HDC hdc = dc.GetSafeHdc();
        // Uses the selection box's current phase, so the dashes start where that box's dashes do.
        views::walk_dashed_polygon(polygon, 4, m_box.phase,
                                   [hdc](int x, int y, COLORREF c) { platform::SetPixel(hdc, x, y, c); });
    }
    CRect unrotated(m_scratch->GetUnrotatedRect());
    ClientRectToDoc(&unrotated);
    bool widened = false;
    // A side below the minimum is extended right or down, with the left and top edges fixed. This
    // affects the rectangle sent; the scratch frame keeps its own size.
    if (unrotated.Width() < views::kMinimumFrameSide) {
        unrotated.right = unrotated.left + views::kMinimumFrameSide;
        widened = true;
    }
    if (unrotated.Height() < views::kMinimumFrameSide) {
        unrotated.bottom = unrotated.top + views::kMinimumFrameSide;
        widened = true;
    }
    if (widened) {
        InvalidateRect(&old_bounds, FALSE);
        UpdateWindow();
    }
    ControlWindowCallsBase* control = calls();
    if (control == nullptr)
        return;
    // Turning reports the angle and nothing else; moving and sizing report the upright rectangle,
    // in document coordinates.
    if (m_rotated_handle == 0)
        control->OnFrameAngleCommand(6228, m_scratch->GetAngle());
    else
        control->OnFrameRectCommand(6226, unrotated);
}

void CViewPrev::OnRotateButtonUp(UINT, CPoint) {
    m_rotated_drag = 0;
    // Turning alone has a closing command. After a move or a sizing, the last rectangle sent
    // during the drag stands.
    if (m_rotated_handle == 0) {
        if (ControlWindowCallsBase* control = calls())
            control->OnFrameAngleCommand(6229, m_scratch->GetAngle());
    }
    CRect bounds(m_scratch->GetBoundingRect());
    // Repaints the area of the outline that the moves drew straight onto the window.
    InvalidateRect(&bounds, FALSE);
    UpdateWindow();
    platform::ReleaseCapture();
    SetTimer(kSelectionBoxTimer, kSelectionBoxPeriod);
}
