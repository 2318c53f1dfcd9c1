/*
 * Stands in for the program around the preview view: it receives the view's commands and reports,
 * writes them down as text and applies a small part of their effect to its own jobs and
 * preferences. Commands go to one list and reports to another, so a test can compare order and
 * arguments within each. Some commands call back into the view, which happens once a test has set
 * the view pointer. The object registers itself while it lives, so it has to exist before the view
 * sends anything.
 */
#include "preview_stand_in.h"

#include <cstdio>
#include <memory>

#include "source/views/view_prev.h"

namespace views_test {

std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

namespace {

// %g drops trailing zeros and keeps six significant digits, so 2.0 is logged as 2 and 12.7 as
// 12.7. Expected strings in tests must be written that way.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// The preferences are set before registering, so the first call that arrives already finds a tool
// and a unit.
PreviewStandIn::PreviewStandIn() {
    preferences.SetToolMode(6820);
    preferences.SetViewUnit(1031);
    SetControlWindowCalls(this);
    SetPreviewReports(this);
}

// Clears both registrations so that no pointer to this object outlives it.
PreviewStandIn::~PreviewStandIn() {
    SetPreviewReports(nullptr);
    SetControlWindowCalls(nullptr);
}

// The first job is a new one; later ones copy the current job and so inherit its other settings,
// with rectangle and angle replaced. The list keeps ownership, and the caller gets a plain
// pointer.
CJob* PreviewStandIn::add_job(const RECT& rect, float angle) {
    CJob* job = jobs.GetCurrent() != nullptr ? jobs.AddCopyOfCurrent() : jobs.Add(std::make_unique<CJob>());
    job->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
    job->SetRotation(angle);
    return job;
}

// Ids 32851 to 32853 index the three flags from 0; the range check keeps other ids out of the
// array.
BOOL PreviewStandIn::IsWindowShown(UINT command) {
    if (command < 32851 || command > 32853)
        return FALSE;
    return shown_windows[command - 32851] ? TRUE : FALSE;
}

// Logs first and reports success for unknown ids too. A unit change is stored before the view is
// told, so the view finds the new unit if it reads the preferences.
BOOL PreviewStandIn::DispatchCommand(UINT id) {
    log.push_back("dispatch " + std::to_string(id));
    if (id >= 6820 && id <= 6826)
        preferences.SetToolMode(static_cast<int>(id));
    if (id >= 1031 && id <= 1036) {
        preferences.SetViewUnit(static_cast<int>(id));
        if (view != nullptr)
            view->SetUnit(static_cast<int>(id), 100);
    }
    return TRUE;
}

BOOL PreviewStandIn::OnValueCommand(UINT id, int value) {
    log.push_back("value " + std::to_string(id) + " " + std::to_string(value));
    // The id itself is stored here; the value appears in the log alone.
    if (id == 32788)
        preferences.SetPreviewSizeId(32788);
    if (id == 20200)
        jobs.SetCurrentByIndex(value);
    return TRUE;
}

// The entry is logged even when there is no current job and the command is refused.
BOOL PreviewStandIn::OnFrameRectCommand(UINT id, const RECT& rect) {
    log.push_back("rect " + std::to_string(id) + " " + rect_text(rect));
    CJob* job = jobs.GetCurrent();
    if (job == nullptr)
        return FALSE;
    switch (id) {
    case 6226:
        job->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
        return TRUE;
    // Unlike 6226, this one also draws. The first call runs while the job still holds its old
    // rectangle, and DrawFrame then gets the new one; swapping the steps would change what the
    // view can read from the job.
    case 6227:
        if (view != nullptr)
            view->RedrawSelectionBox();
        job->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
        if (view != nullptr)
            view->DrawFrame(rect, job->GetRotation());
        return TRUE;
    case 32800: {
        CJob* added = jobs.AddCopyOfCurrent();
        added->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
        // The copy carries the current job's angle, so it is reset for the new upright frame.
        added->SetRotation(0.0f);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL PreviewStandIn::OnFrameAngleCommand(UINT id, float degrees) {
    log.push_back("angle " + std::to_string(id) + " " + number(degrees));
    CJob* job = jobs.GetCurrent();
    if (job == nullptr)
        return FALSE;
    if (id == 6228) {
        job->SetRotation(degrees);
        return TRUE;
    }
    // Same order as for 6227: the view is called before the angle changes, then draws with the new
    // one. 6228 stores the angle without drawing.
    if (id == 6229) {
        if (view != nullptr)
            view->RedrawSelectionBox();
        job->SetRotation(degrees);
        if (view != nullptr)
            view->DrawFrame(job->GetScanRect(), degrees);
        return TRUE;
    }
    return FALSE;
}

// The data must point to at least five ints, which are read for the log before the id or the job
// is checked.
BOOL PreviewStandIn::OnDataCommand(UINT id, void* data) {
    const int* v = static_cast<const int*>(data);
    log.push_back("data " + std::to_string(id) + " " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
                  std::to_string(v[2]) + "," + std::to_string(v[3]) + "," + std::to_string(v[4]));
    CJob* job = jobs.GetCurrent();
    if (job == nullptr || (id != 20001 && id != 20002))
        return FALSE;
    // A highlight stays above its shadow, a shadow below its highlight.
    QChannel values(v[0], v[1], v[2], v[3], v[4]);
    // The stored opposite end stays fixed and the incoming value gives way, slot by slot. With a
    // shadow of 40, an incoming highlight of 40 or less becomes 41; with a highlight of 200, an
    // incoming shadow of 200 or more becomes 199.
    const QChannel other = id == 20001 ? job->GetShadows() : job->GetHighlights();
    for (int i = 0; i < QChannel::kSlots; ++i) {
        if (id == 20001 && *values.At(i) <= *other.At(i))
            *values.At(i) = *other.At(i) + 1;
        if (id == 20002 && *values.At(i) >= *other.At(i))
            *values.At(i) = *other.At(i) - 1;
    }
    if (id == 20001)
        job->SetHighlights(values);
    else
        job->SetShadows(values);
    return TRUE;
}

// Keeps the handle so a test can tell which menu was passed; the menu itself is left unchanged.
void PreviewStandIn::TranslateMenu(HMENU menu) {
    last_translated = menu;
    log.push_back("translate");
}

void PreviewStandIn::SetCursorPosition(double x, double y, BOOL whole) {
    reports.push_back("cursor " + number(x) + "," + number(y) + (whole ? " whole" : ""));
}

// std::to_string turns each byte into digits; appending the bytes directly would add raw
// characters.
void PreviewStandIn::SetPickerValues(const BYTE before[3], const BYTE after[3]) {
    reports.push_back("picker " + std::to_string(before[0]) + "," + std::to_string(before[1]) + "," +
                      std::to_string(before[2]) + " " + std::to_string(after[0]) + "," +
                      std::to_string(after[1]) + "," + std::to_string(after[2]));
}

// The colours are not read, so a report such as "magnifier 7x5" proves the size and nothing about
// the pixels.
void PreviewStandIn::SetMagnifierPixels(const COLORREF*, int width, int height) {
    reports.push_back("magnifier " + std::to_string(width) + "x" + std::to_string(height));
}

void PreviewStandIn::SetZoomSlider(int zoom) {
    reports.push_back("zoom " + std::to_string(zoom));
}

}  // namespace views_test
