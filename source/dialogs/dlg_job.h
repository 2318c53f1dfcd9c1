// CDlgJob: the read-only modal dialog on template 352 that sums up one scan
// job, its input and output figures and the corrections in force. It shows
// a private copy of the job, taken by SetJob, so nothing the dialog does can
// reach the job itself.
#pragma once

#include "platform/ui/dialog.h"
#include "source/jobs/job.h"

class CDlgJob : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 352;
    static constexpr int kIdName = 20520;
    static constexpr int kIdStatusLabel = 22102;
    static constexpr int kIdStatus = 20521;
    static constexpr int kIdInputOutput = 20522;
    static constexpr int kIdLevels = 20523;
    static constexpr int kIdCorrections = 20524;
    static constexpr int kIdBrightnessLabel = 22114;
    static constexpr int kIdOk = 22000;

    explicit CDlgJob(platform::CWnd* parent);

    // Before DoModal: the job's settings and its record's contents.
    void SetJob(const CJob& job);
    const CJob& job() const { return m_job; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CJob m_job;
};
