// Stand-ins of the adjustment and scan-setting dialogs that record what the
// control window put into each run and answer as the test scripted: the
// answer, and the values a user chose before pressing it. A run nobody
// scripted answers Cancel.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/control/setting_dialog_calls.h"
#include "source/jobs/job.h"

namespace twain_test {

template <typename Values>
class ScriptedDialog {
public:
    using Choice = std::function<void(Values&)>;
    // The next run: choose changes the values as the user would, then the
    // dialog ends with answer.
    void Answer(int answer, Choice choose = {}) { m_script.push_back({answer, std::move(choose)}); }
    int Run(platform::CWnd* parent, Values& values) {
        given.push_back(values);
        parents.push_back(parent);
        if (m_script.empty())
            return IDCANCEL;
        Step step = std::move(m_script.front());
        m_script.pop_front();
        if (step.choose)
            step.choose(values);
        return step.answer;
    }
    bool Scripted() const { return !m_script.empty(); }

    // Each run's values as the control window put them in, and its parent.
    std::vector<Values> given;
    std::vector<platform::CWnd*> parents;

private:
    struct Step {
        int answer;
        Choice choose;
    };
    std::deque<Step> m_script;
};

// For the dialogs that only show something.
struct NoValues {};

class RecordingSettingDialogs : public SettingDialogCalls {
public:
    ScriptedDialog<DescreenDialogValues> descreen;
    ScriptedDialog<ResolutionDialogValues> resolution;
    ScriptedDialog<UnsharpMaskDialogValues> unsharp_mask;
    ScriptedDialog<RotateFlipDialogValues> rotate_flip;
    ScriptedDialog<FrameDialogValues> new_frame;
    ScriptedDialog<PreviewSizeDialogValues> preview_size;
    ScriptedDialog<ScanModeDialogValues> scan_mode;
    ScriptedDialog<ScannerInfoDialogValues> scanner_info;
    ScriptedDialog<OutputFileDialogValues> output_file;
    ScriptedDialog<NoValues> job_info;
    ScriptedDialog<NoValues> jobs_reset;
    ScriptedDialog<int> no_frame;  // the holder kind
    ScriptedDialog<EnhancementDialogValues> enhancement;  // runs without a parent
    // The jobs the job information dialog was given, and the job each was
    // copied from, by address.
    std::vector<std::unique_ptr<CJob>> job_info_jobs;
    std::vector<const CJob*> job_info_addresses;
    // How many dialogs ran, of every kind.
    size_t total_runs() const {
        return descreen.given.size() + resolution.given.size() + unsharp_mask.given.size() +
               rotate_flip.given.size() + new_frame.given.size() + preview_size.given.size() +
               scan_mode.given.size() + scanner_info.given.size() + output_file.given.size() +
               job_info.given.size() + jobs_reset.given.size() + no_frame.given.size() +
               enhancement.given.size();
    }
    // The show switches; a real dialog's starts on.
    bool jobs_reset_shown = true;
    bool no_frame_shown = true;

    int RunCustomDescreen(platform::CWnd* parent, DescreenDialogValues& values) override {
        return descreen.Run(parent, values);
    }
    int RunCustomResolution(platform::CWnd* parent, ResolutionDialogValues& values) override {
        return resolution.Run(parent, values);
    }
    int RunUnsharpMask(platform::CWnd* parent, UnsharpMaskDialogValues& values) override {
        return unsharp_mask.Run(parent, values);
    }
    int RunRotateFlip(platform::CWnd* parent, RotateFlipDialogValues& values) override {
        return rotate_flip.Run(parent, values);
    }
    int RunJobInfo(platform::CWnd* parent, const CJob& job) override {
        job_info_jobs.push_back(std::make_unique<CJob>(job));
        job_info_addresses.push_back(&job);
        NoValues none;
        return job_info.Run(parent, none);
    }
    int RunNewFrame(platform::CWnd* parent, FrameDialogValues& values) override {
        return new_frame.Run(parent, values);
    }
    int RunPreviewSize(platform::CWnd* parent, PreviewSizeDialogValues& values) override {
        return preview_size.Run(parent, values);
    }
    int RunScanMode(platform::CWnd* parent, ScanModeDialogValues& values) override {
        return scan_mode.Run(parent, values);
    }
    int RunScannerInfo(platform::CWnd* parent, const ScannerInfoDialogValues& values) override {
        ScannerInfoDialogValues copy = values;
        return scanner_info.Run(parent, copy);
    }
    int RunOutputFile(platform::CWnd* parent, OutputFileDialogValues& values) override {
        return output_file.Run(parent, values);
    }
    int RunEnhancement(EnhancementDialogValues& values) override { return enhancement.Run(nullptr, values); }
    bool IsJobsResetMessageShown() override { return jobs_reset_shown; }
    int RunJobsResetMessage(platform::CWnd* parent) override {
        NoValues none;
        return jobs_reset.Run(parent, none);
    }
    bool IsNoFrameWarningShown() override { return no_frame_shown; }
    int RunNoFrameWarning(platform::CWnd* parent, int holder_kind) override {
        return no_frame.Run(parent, holder_kind);
    }
};

}  // namespace twain_test
