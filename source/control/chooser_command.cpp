// The chooser command of the control window: the dialog picks the scanner,
// then every job is fitted to what the new scanner can do.
#include "source/control/ventora_control.h"

#include "platform/win/responder.h"
#include "source/control/chooser_dialog.h"
#include "source/control/chooser_search_status.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/engine_status_report.h"

// The control window as the chooser sees it: its chooser binding, its
// chosen-scanner record and its preferences file.
class ControlChooserHost : public ChooserHost {
public:
    explicit ControlChooserHost(QVgVentoraControl& control) : m_control(control) {}

    int GetScannerList(ScannerListFilter* filter, ScannerListRecord** list, int16_t* count) override {
        return m_control.m_chooser.GetScannerList(filter, list, count, 0);
    }
    int ReleaseScannerList(ScannerListRecord** list) override {
        return m_control.m_chooser.ReleaseScannerList(list);
    }
    ScannerListRecord& ChosenRecord() override { return m_control.m_chosen_scanner; }
    int OpenChosenScanner() override {
        CScannerModel model;
        model.SetChosenScanner(&m_control.m_chosen_scanner);
        model.SetScannerChosen(TRUE);
        int failure = 0;
        // The user learns why the scanner did not open; the chooser does
        // not try again.
        if (!model.OpenChosenScanner(&failure) && failure != 0)
            ShowEngineStatus(failure);
        m_control.m_scanner_open = model.IsOpen() != 0;
        return m_control.m_scanner_open ? 1 : 0;
    }
    void CloseScanner() override {
        CScannerModel model;
        model.CloseScanner();
        m_control.m_scanner_open = false;
    }
    void ShowScannerInformation(platform::CWnd* parent) override {
        m_control.m_modules->ShowScannerInformation(parent);
    }
    std::string PreferencesPath() override { return m_control.GetIniPath(FALSE); }
    std::string PreferencesSection() override { return m_control.GetSection(); }

private:
    QVgVentoraControl& m_control;
};

BOOL QVgVentoraControl::RunChooserDialog() {
    ChooserSearchStatus::show_and_remove(this);
    ControlChooserHost host(*this);
    QVgDlgChooser dialog(host, this);
    const BOOL confirmed = dialog.DoModal() == IDOK ? 1 : 0;
    FitAllJobFrames();
    UpdateAll(TRUE);
    EnableAll(TRUE);
    CScannerModel model;
    if (m_job_list != nullptr && !model.IsTransparencyReady()) {
        for (int i = 0; i < m_job_list->GetCount(); ++i)
            m_job_list->GetJob(i)->SetOriginal(job_ids::kFlatbed);
    }
    return confirmed;
}
