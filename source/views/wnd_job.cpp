/*
 * Builds the job window's controls by hand at the places a dialog template gives, and keeps them
 * in step with the jobs. A job comes in through AddJob, which wraps it in a CWndThumb owned by the
 * list; later calls find that item again by the job's address and repaint it. User commands run
 * the other way, through OnCmdMsg to the control window. The controls exist only between OnCreate
 * and OnDestroy, so the setters test their pointers first. An item's number is its place in the
 * list plus one, and selection relies on that.
 */
#include "source/views/wnd_job.h"

#include <cstdio>

#include "interfaces/scan_job.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "source/control/control_window_calls.h"
#include "source/jobs/job.h"
#include "source/jobs/job_context.h"
#include "source/jobs/job_list.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/twain/widgets/tool_button.h"
#include "source/twain/widgets/tool_tip.h"
#include "source/views/button_face.h"
#include "source/views/shared_tooltip.h"
#include "source/views/job_item_text.h"
#include "source/views/wnd_list.h"
#include "source/views/wnd_thumb.h"

namespace {

// The template keeps the check box's place under this id, while the control itself is created with
// kScanToFileId, the id its command carries.
constexpr int kScanToFilePlace = 20209;
// Looked up for their rectangles only; no control is made for them, and on_paint draws the lines.
constexpr int kSeparatorIds[] = {20013, 20014, 20015, 20016};

// One tool button. The id finds its place in the template and is also its command id. Row i makes
// m_tools[i], and EnableRenameButton and EnableDeleteButton reach theirs by the fixed indexes 1
// and 2, so a change of the row order must change them too.
struct ToolRow {
    int id;
    UINT normal_bitmap;
    UINT disabled_bitmap;
    int tooltip;
};
// In the order they are made.
constexpr ToolRow kToolRows[] = {
    {CWndJob::kDupId, 243, 244, text::kTextTipJobDup},
    {CWndJob::kRenameId, 255, 256, text::kTextTipJobRename},
    {CWndJob::kDeleteId, 239, 240, text::kTextTipJobDelete},
    {CWndJob::kInfoId, 250, 251, text::kTextTipJobInfo},
};

// Asked afresh on each call. It locks the Scan To File box in create_controls and picks the form
// of the job name in RefreshJob.
bool dururazi_host() { return jobs::current_environment().dururazi_host; }

}  // namespace

CWndJob::CWndJob() = default;

// The window has to go while this is still a CWndJob: once the base destructor runs, virtual calls
// no longer reach this class's OnDestroy. The second clean-up serves an object whose window was
// never made, and resetting empty pointers does nothing.
CWndJob::~CWndJob() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    destroy_controls();
}

int CWndJob::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes the window's creation fail, so no job window is left with only some of
    // its controls.
    return create_controls() ? 0 : -1;
}

// Stops at the first control that cannot be made and returns false. Controls made up to then stay
// in their members until destroy_controls frees them.
bool CWndJob::create_controls() {
    CDlgTemplate layout;
    if (!layout.LoadById(kTemplateId))
        return false;
    auto place = [&](int id) {
        platform::CRect r;
        layout.FindItemRect(id, &r);
        return r;
    };
    CLocalizer texts;
    ControlWindowCallsBase* calls = ControlWindowCalls();
    HFONT font = calls != nullptr ? calls->GetFont() : nullptr;
    // A control keeps its default font when there is none to give. WM_SETFONT passes no ownership,
    // so the font must outlive the controls that use it.
    auto with_font = [&](platform::CWnd& control) {
        if (font != nullptr)
            control.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };

    // The order fixes the indexes: SetScanType and control() take m_radios[0] as Multiple and
    // m_radios[1] as Batch.
    const struct {
        int id;
        int caption;
        int tooltip;
    } radios[] = {{kMultipleScanId, text::kTextDlgJobMultiple, text::kTextTipMultipleScan},
                  {kBatchScanId, text::kTextDlgJobBatch, text::kTextTipBatchScan}};
    for (int i = 0; i < m_radio_count; ++i) {
        m_radios[i] = std::make_unique<platform::CButton>();
        if (!m_radios[i]->Create(texts.GetText(radios[i].caption).c_str(), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON,
                                 place(radios[i].id), this, static_cast<UINT>(radios[i].id)))
            return false;
        with_font(*m_radios[i]);
        views::add_shared_tooltip(*m_radios[i], radios[i].tooltip);
    }
    m_scan_to_file = std::make_unique<platform::CButton>();
    if (!m_scan_to_file->Create(texts.GetText(text::kTextDlgJobScanToFile).c_str(),
                                WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, place(kScanToFilePlace), this, kScanToFileId))
        return false;
    with_font(*m_scan_to_file);
    m_job_name = std::make_unique<platform::CStatic>();
    m_total = std::make_unique<platform::CStatic>();
    if (!m_job_name->Create("", WS_CHILD | WS_VISIBLE, place(kJobNameId), this, kJobNameId) ||
        !m_total->Create("", WS_CHILD | WS_VISIBLE, place(kTotalId), this, kTotalId))
        return false;
    with_font(*m_job_name);
    with_font(*m_total);
    for (int i = 0; i < m_tool_count; ++i) {
        const ToolRow& row = kToolRows[i];
        m_tools[i] = std::make_unique<CWndTools>();
        m_tools[i]->SetBitmapId(row.normal_bitmap);
        m_tools[i]->SetInactiveBitmapId(row.disabled_bitmap);
        if (!m_tools[i]->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place(row.id), this,
                                static_cast<UINT>(row.id)))
            return false;
        views::add_shared_tooltip(*m_tools[i], row.tooltip);
    }
    // WS_CLIPCHILDREN keeps the list's background erasing off the item windows inside it.
    m_list = std::make_unique<CWndList>(this, kListId, place(kListId));
    const LPCSTR list_class = platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    if (!m_list->Create(list_class, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place(kListId), this, kListId))
        return false;

    // The separation program's host always takes files.
    if (dururazi_host()) {
        m_scan_to_file->SetCheck(BST_CHECKED);
        m_scan_to_file->EnableWindow(FALSE);
    }
    // Starting states only; later changes come through the two setters. Delete needs at least two
    // jobs: with one it starts disabled, with two enabled.
    EnableRenameButton(FALSE);
    CJobList* jobs = calls != nullptr ? calls->GetJobList() : nullptr;
    EnableDeleteButton(jobs != nullptr && jobs->GetCount() >= 2);
    for (int i = 0; i < 4; ++i)
        m_separator_rects[i] = place(kSeparatorIds[i]);
    return true;
}

void CWndJob::destroy_controls() {
    // The list first: its items hold jobs, the other controls nothing.
    m_list.reset();
    for (auto& tool : m_tools) tool.reset();
    for (auto& radio : m_radios) radio.reset();
    m_scan_to_file.reset();
    m_job_name.reset();
    m_total.reset();
}

// Freeing the controls here as well as in the destructor lets the object outlive its window with
// all control pointers null, which the other methods read as no window.
void CWndJob::OnDestroy() {
    platform::CFrameWnd::OnDestroy();
    destroy_controls();
}

// Tool buttons are matched through kToolRows, whose index is shared with m_tools. An unknown id
// gives null, as does a known one before creation.
platform::CWnd* CWndJob::control(int id) const {
    switch (id) {
    case kMultipleScanId: return m_radios[0].get();
    case kBatchScanId: return m_radios[1].get();
    case kScanToFileId: return m_scan_to_file.get();
    case kJobNameId: return m_job_name.get();
    case kTotalId: return m_total.get();
    case kListId: return m_list.get();
    default: break;
    }
    for (int i = 0; i < m_tool_count; ++i) {
        if (kToolRows[i].id == id)
            return m_tools[i].get();
    }
    return nullptr;
}

// Any value other than kBatchScanId selects Multiple. Both buttons are set because a check set by
// code does not clear the other button of the group, as a user's click does.
void CWndJob::SetScanType(int scan_type) {
    if (m_radios[0] == nullptr || m_radios[1] == nullptr)
        return;
    const bool batch = scan_type == kBatchScanId;
    m_radios[1]->SetCheck(batch ? BST_CHECKED : BST_UNCHECKED);
    m_radios[0]->SetCheck(batch ? BST_UNCHECKED : BST_CHECKED);
}

// Compares addresses, not names, so two jobs with the same name stay apart.
CWndThumb* CWndJob::FindItem(const CJob& job) const {
    if (m_list == nullptr)
        return nullptr;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        CWndThumb* item = m_list->GetItem(i);
        if (item != nullptr && item->GetJob() == &job)
            return item;
    }
    return nullptr;
}

// Makes the item's window as a child of the list, then hands the object over. If the window cannot
// be made, the job gets no item and the count stays as it was.
void CWndJob::AddJob(CJob& job) {
    if (m_list == nullptr)
        return;
    RECT square = m_list->GetItemArea();
    // The item is as wide as the area is high: an area 400 wide and 90 high gives a 90 by 90 item.
    // The list takes its slot size from the first item added.
    square.right = square.left + (square.bottom - square.top);
    auto item = std::make_unique<CWndThumb>();
    const LPCSTR item_class = platform::AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    if (!item->Create(item_class, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, square, m_list.get(), 0))
        return;
    item->SetJob(&job);
    // Numbers start at 1 and are set before the item joins: with two items present, the new one
    // gets 3.
    item->SetNumber(m_list->GetCount() + 1);
    // From here the list owns the item and deletes it.
    m_list->Add(item.release());
    m_thumbnails_ready = FALSE;
    UpdateJobCount(m_list->GetCount());
}

// Appends without clearing, so jobs already shown would appear twice unless RemoveAllJobs ran
// first. The current job is selected last, since SelectJob needs its item to exist.
void CWndJob::AddAllJobs(CJobList& jobs) {
    for (int i = 0; i < jobs.GetCount(); ++i)
        AddJob(*jobs.GetJob(i));
    if (jobs.GetCurrent() != nullptr)
        SelectJob(*jobs.GetCurrent());
}

// Deletes the item, not the job. The job is used only to find the item, and the item pointer is
// dead after Remove.
void CWndJob::RemoveJob(CJob& job) {
    CWndThumb* item = FindItem(job);
    if (item != nullptr) {
        m_list->Remove(item);
        // Closes the gap in the numbers: after number 2 of 1, 2, 3 goes, the old 3 becomes 2.
        // SelectJob turns a number back into an index, so a stale one would select the wrong item.
        for (int i = 0; i < m_list->GetCount(); ++i) {
            CWndThumb* each = m_list->GetItem(i);
            each->SetNumber(i + 1);
            if (each->GetJob() != nullptr)
                RefreshJob(*each->GetJob(), FALSE, FALSE);
        }
    }
    UpdateJobCount(m_list != nullptr ? m_list->GetCount() : 0);
}

void CWndJob::RemoveAllJobs() {
    if (m_list != nullptr)
        m_list->RemoveAll();
    m_thumbnails_ready = FALSE;
}

void CWndJob::SelectJob(int index) {
    CWndThumb* item = m_list != nullptr ? m_list->GetItem(index) : nullptr;
    if (item != nullptr && item->GetJob() != nullptr)
        SelectJob(*item->GetJob());
}

// EnsureVisible both selects the item and scrolls to it; number 3 stands at index 2. The refresh
// then puts this job's path in the path line.
void CWndJob::SelectJob(CJob& job) {
    CWndThumb* item = FindItem(job);
    if (item == nullptr)
        return;
    m_list->EnsureVisible(item->GetNumber() - 1);
    RefreshJob(job, TRUE, FALSE);
}

// Repaints the job's item at once instead of waiting for the next paint message. With show_path
// the path line is rewritten too, and it is emptied for a job that does not scan to file. The
// preview step at the end runs even for a job without an item.
void CWndJob::RefreshJob(CJob& job, BOOL show_path, BOOL erase) {
    CWndThumb* item = FindItem(job);
    if (item != nullptr) {
        item->Invalidate(erase);
        item->UpdateWindow();
        if (show_path) {
            if (job.IsScanToFile())
                SetPathText(views::job_path_text(job.GetJobPath(), job.GetJobName(dururazi_host() ? FALSE : TRUE), true));
            else if (m_job_name != nullptr)
                m_job_name->SetWindowText("");
        }
        UpdateJobCount(m_list->GetCount());
        SetScanToFile(job.IsScanToFile());
    }
    // A job made before the preview draws its item from the current job's
    // preview. The pointers stay the current job's: no job frees them.
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CJob* current = calls != nullptr ? calls->GetCurrentJob() : nullptr;
    ScanJob* record = job.GetScanJob();
    ScanJob* current_record = current != nullptr ? current->GetScanJob() : nullptr;
    // Path and data are taken together, and only by a record that has no path yet. For the current
    // job itself the two path tests cannot both hold, so it never copies from itself.
    if (record != nullptr && current_record != nullptr && record->RawFilePath == nullptr &&
        current_record->RawFilePath != nullptr) {
        record->RawFilePath = current_record->RawFilePath;
        record->Data = current_record->Data;
    }
}

// Only the selected job may write the path line; otherwise the last job refreshed would leave its
// path there. With no selection (-1) the line stays unchanged.
void CWndJob::RefreshAllJobs(BOOL erase) {
    if (m_list == nullptr)
        return;
    const int selection = m_list->GetSelection();
    for (int i = 0; i < m_list->GetCount(); ++i) {
        CWndThumb* item = m_list->GetItem(i);
        if (item != nullptr && item->GetJob() != nullptr)
            RefreshJob(*item->GetJob(), i == selection ? TRUE : FALSE, erase);
    }
}

// Setting the check by code sends no click notification, so this does not come back as a command.
void CWndJob::SetScanToFile(BOOL on) {
    if (m_scan_to_file != nullptr)
        m_scan_to_file->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

void CWndJob::EnableDeleteButton(BOOL enable) {
    if (m_tools[2] != nullptr)
        m_tools[2]->EnableWindow(enable ? TRUE : FALSE);
}

void CWndJob::EnableRenameButton(BOOL enable) {
    if (m_tools[1] != nullptr)
        m_tools[1]->EnableWindow(enable ? TRUE : FALSE);
}

// The status window only informs: if it cannot be created, the thumbnails are still rendered. The
// flag is set after the last item, and AddJob clears it again.
void CWndJob::RebuildThumbnails() {
    if (m_list == nullptr)
        return;
    CDlgStatu status(this);
    status.SetNoAbort(TRUE);
    if (status.Create(CDlgStatu::IDD)) {
        status.Show(TRUE);
        status.SetMessageId(text::kTextMsgScanStatusProcessing);
    }
    for (int i = 0; i < m_list->GetCount(); ++i)
        m_list->GetItem(i)->RenderThumbnail();
    if (status.GetSafeHwnd() != nullptr)
        status.DestroyWindow();
    m_thumbnails_ready = TRUE;
}

// Shortens the text to the label's width. The device context belongs to this window, so the
// label's font must be selected into it or the width would be measured in another font. The
// earlier font goes back before the context is released.
void CWndJob::SetPathText(const std::string& text) {
    if (m_job_name == nullptr)
        return;
    platform::CRect client;
    m_job_name->GetClientRect(&client);
    platform::CClientDC dc(this);
    HFONT font = reinterpret_cast<HFONT>(m_job_name->SendMessage(WM_GETFONT));
    HGDIOBJ old = font != nullptr ? dc.SelectObject(font) : nullptr;
    const std::string shown = ShortenPath(text, &dc, client.Width());
    if (old != nullptr)
        dc.SelectObject(old);
    m_job_name->SetWindowText(shown.c_str());
}

void CWndJob::UpdateJobCount(int count) {
    if (m_total == nullptr)
        return;
    // A longer text is cut at 159 characters, leaving room for the closing null.
    char text[160];
    std::snprintf(text, sizeof text, "%s %d", CLocalizer().GetText(text::kTextDlgJobTotalJobs).c_str(), count);
    m_total->SetWindowText(text);
}

BOOL CWndJob::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // A query about a handler runs nothing.
    if (handlerInfo != nullptr)
        return platform::CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
    ControlWindowCallsBase* calls = ControlWindowCalls();
    // Sent by the list's on_click, which has already changed the selection, so GetSelection gives
    // the new place. The command counts as handled even when there is nothing to pass on.
    if (id == static_cast<UINT>(kListId)) {
        const int selection = m_list != nullptr ? m_list->GetSelection() : -1;
        if (selection >= 0 && calls != nullptr)
            calls->OnValueCommand(id, selection);
        return TRUE;
    }
    return calls != nullptr ? calls->DispatchCommand(id) : FALSE;
}

void CWndJob::on_paint() {
    platform::CPaintDC dc(this);
    // Vertical 20014, horizontal 20013, vertical 20015, horizontal 20016.
    const int order[] = {1, 0, 2, 3};
    for (int index : order) {
        const RECT& r = m_separator_rects[index];
        // Entries 1 and 2 run down the left edge of their rectangle, entries 0 and 3 along its top
        // edge; the other dimension is ignored.
        const bool vertical = index == 1 || index == 2;
        DrawEtchedLine(&dc, r.left, r.top, vertical ? r.left : r.right, vertical ? r.bottom : r.top,
                       vertical ? TRUE : FALSE);
    }
}

LRESULT CWndJob::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return views::erase_with_button_face(*this, wParam);
    case WM_PAINT:
        on_paint();
        return 0;
    // Returning 0 without calling the base class matters: the default handling of WM_CLOSE would
    // destroy this window at once.
    case WM_CLOSE: {
        // Closing the job list ends the session, which the control window runs.
        ControlWindowCallsBase* calls = ControlWindowCalls();
        if (calls != nullptr)
            calls->DispatchCommand(32799);
        return 0;
    }
    default:
        return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
    }
}
