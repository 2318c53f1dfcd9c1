// CWndJob: the job list window, one of the data source's four top-level
// windows. It shows every job as a numbered thumbnail in a scrolling item
// list, the job count, the selected job's output path, Multiple or Batch
// Scan, Scan To File and the duplicate, rename, delete and information
// buttons. It decides nothing: every command goes to the control window,
// which keeps the items in step with the job list through the calls below.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/control_wrappers.h"
#include "platform/win/types.h"
#include "source/control/child_window_calls.h"

class CJob;
class CJobList;
class CWndList;
class CWndThumb;
class CWndTools;

class CWndJob : public platform::CFrameWnd, public JobListWindowCalls {
public:
    static constexpr UINT kTemplateId = 353;
    static constexpr int kListId = 20200;
    static constexpr int kJobNameId = 20202;
    static constexpr int kTotalId = 20208;
    static constexpr int kScanToFileId = 7046;
    static constexpr int kMultipleScanId = 6970;
    static constexpr int kBatchScanId = 6971;
    static constexpr int kDupId = 32801;
    static constexpr int kRenameId = 32802;
    static constexpr int kInfoId = 32803;
    static constexpr int kDeleteId = 32804;

    CWndJob();
    ~CWndJob() override;

    // JobListWindowCalls.
    void SetScanType(int scan_type) override;
    void AddJob(CJob& job) override;
    void AddAllJobs(CJobList& jobs) override;
    void RemoveJob(CJob& job) override;
    void RemoveAllJobs() override;
    // The control window names the job by its place in the job list.
    void SelectJob(int index) override;
    void SelectJob(CJob& job);
    void RefreshJob(CJob& job, BOOL show_path, BOOL erase) override;
    void RefreshAllJobs(BOOL erase) override;
    void SetScanToFile(BOOL on) override;
    void EnableDeleteButton(BOOL enable) override;
    void EnableRenameButton(BOOL enable) override;
    void RebuildThumbnails() override;
    // Every item's thumbnail has been made once since the last change.
    BOOL AreThumbnailsReady() const override { return m_thumbnails_ready; }

    void SetPathText(const std::string& text);
    void UpdateJobCount(int count);
    // The item showing the job; null for none.
    CWndThumb* FindItem(const CJob& job) const;

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The parts, for the windows' own checks; null before creation.
    CWndList* item_list() const { return m_list.get(); }
    platform::CWnd* control(int id) const;
    const RECT* separator_rects() const { return m_separator_rects; }

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool create_controls();
    void on_paint();
    void destroy_controls();

    RECT m_separator_rects[4]{};
    int m_radio_count = 2;
    std::unique_ptr<platform::CButton> m_radios[2];
    std::unique_ptr<platform::CButton> m_scan_to_file;
    int m_tool_count = 4;
    std::unique_ptr<CWndTools> m_tools[4];
    std::unique_ptr<platform::CStatic> m_job_name;
    std::unique_ptr<platform::CStatic> m_total;
    std::unique_ptr<CWndList> m_list;
    // Asked by the control window; no item reads it.
    BOOL m_thumbnails_ready = FALSE;
};
