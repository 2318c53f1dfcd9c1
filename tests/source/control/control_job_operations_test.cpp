// The control window's job operations: a new original for all jobs, TIFF
// output in the separation mode, the preview rectangle and resolution kept
// to the scanner, the output size kept to the frame, and the settings files
// saved, loaded and reloaded from the defaults.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "open_control_window.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job_persistence.h"
#include "source/jobs/scanner_model.h"
#include "tests/file_dialog_steps.h"

namespace twain_test {
namespace {

class JobOperations : public FullControlWindow {
protected:
    LRESULT Command(UINT id) { return platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, id, 0); }
    // The next file dialog is confirmed with path after its choice was
    // clicked; a file already there is replaced.
    void ScriptFileDialog(const std::string& path, int choice) {
        platform::responder_clear();
        platform::file_dialog_clear_paths();
        tests_support::file_dialog_step(
            [choice](HWND frame) { tests_support::click_template_control(frame, choice); });
        platform::file_dialog_script_path(path);
        platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
        platform::responder_script(platform::responder_kind::kMessageBox, IDYES);
    }
};

TEST_F(JobOperations, ANewOriginalResetsEveryJobOfAListButNotALoneJob) {
    struct Case {
        int jobs;
        int operator_type;
        int brightness_after;  // of the first job
        int scale_unit_after;
        int auto_adjust_after;
    };
    const Case cases[] = {
        {1, 6940, 40, 32866, 1},
        {1, 6942, 40, 32866, 0},
        {3, 6940, 0, 32869, 1},
        {2, 6942, 0, 32869, 1},  // the defaults' own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jobs << " jobs in " << c.operator_type);
        Control().SetOperatorType(c.operator_type);
        Control().SetScaleUnit(32866);
        Jobs().DeleteAll();
        for (int i = 0; i < c.jobs; ++i) {
            CJob* job = Jobs().Add(std::make_unique<CJob>());
            job->SetBrightness(40);
            job->SetScanToFile(1);
            job->SetAutoAdjust(0);
            ASSERT_EQ(job->SetScanMode(32826), 1);
        }
        EXPECT_EQ(Control().ApplyOriginalToAllJobs(32811), 1);
        for (int i = 0; i < c.jobs; ++i) {
            const CJob& job = *Jobs().GetJob(i);
            EXPECT_EQ(job.GetOriginal(), 32811);
            EXPECT_TRUE(job.IsScanToFile());
            EXPECT_EQ(job.GetAutoAdjust(), c.auto_adjust_after);
        }
        EXPECT_EQ(Jobs().GetJob(0)->GetBrightness(), c.brightness_after);
        EXPECT_EQ(Control().GetScaleUnit(), c.scale_unit_after);
    }
}

TEST_F(JobOperations, TheSeparationModeWritesTiffUnderATifName) {
    struct Case {
        int operator_type;
        const char* name;
        int format;
        int changed;
        const char* name_after;
    };
    const Case cases[] = {
        {6941, "scan.jpg", 3, 1, "scan.tif"},
        {6941, "scan", 2, 1, "scan.tif"},          // no "." at all
        {6941, "a.b.bmp", 2, 1, "a.b.tif"},        // only the last extension
        {6941, "kept.tif", 1, 0, "kept.tif"},      // already TIFF
        {6940, "scan.jpg", 3, 0, "scan.jpg"},      // other modes leave it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operator_type << " " << c.name);
        Control().SetOperatorType(c.operator_type);
        CJob job;
        job.SetJobName(c.name);
        job.SetFileFormat(c.format, 0);
        EXPECT_EQ(Control().ForceTiffOutput(job), c.changed);
        EXPECT_EQ(job.GetJobName(TRUE), c.name_after);
        EXPECT_EQ(job.GetFileFormat(), c.changed != 0 ? 1 : c.format);
    }
}

TEST_F(JobOperations, ThePreviewResolutionGivesAboutTwelveMillionPixels) {
    ScannerCapabilities& caps = CScannerModel::state().capabilities;
    caps.MaxOpticalResX = 12;
    caps.MaxOpticalResY = 24;
    struct Case {
        RECT rect;
        int dpi;
    };
    const Case cases[] = {
        {{0, 0, 10200, 14040}, 300},   // 8.5 x 11.7 inch: 347, in hundreds
        {{0, 0, 1200, 1200}, 1200},    // 3464: beyond the optics
        {{0, 0, 0, 0}, 100},           // empty
        {{0, 0, 120000, 120000}, 100}, // 34: never below 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.right << " x " << c.rect.bottom);
        Control().SetPreviewRect(c.rect);
        EXPECT_EQ(Control().ComputePreviewDpi(), c.dpi);
        // A stored resolution is only ever lowered to it.
        Control().SetPreviewDpi(c.dpi + 50);
        EXPECT_EQ(Control().LimitPreviewDpi(), 1);
        EXPECT_EQ(Control().GetPreviewDpi(), c.dpi);
        Control().SetPreviewDpi(c.dpi - 50);
        EXPECT_EQ(Control().LimitPreviewDpi(), 0);
        EXPECT_EQ(Control().GetPreviewDpi(), c.dpi - 50);
    }
}

TEST_F(JobOperations, ThePreviewRectangleStaysInTheScanArea) {
    const RECT area = Control().GetCurrentJob()->GetScanArea();
    struct Case {
        int size_id;
        RECT rect;
        int changed;
        RECT after;
    };
    const Case cases[] = {
        {32785, {100, 100, 2000, 2000}, 0, {100, 100, 2000, 2000}},
        {32785, {area.right - 100, 0, area.right + 900, 1000}, 1, {area.right - 1000, 0, area.right, 1000}},
        {32787, {100, 100, 2000, 2000}, 1, area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size_id << " " << c.rect.left);
        Control().SetPreviewSizeId(c.size_id);
        Control().SetPreviewRect(c.rect);
        EXPECT_EQ(Control().SyncPreviewRect(), c.changed);
        const RECT after = Control().GetPreviewRect();
        EXPECT_EQ(after.left, c.after.left);
        EXPECT_EQ(after.top, c.after.top);
        EXPECT_EQ(after.right, c.after.right);
        EXPECT_EQ(after.bottom, c.after.bottom);
    }
}

TEST_F(JobOperations, ALockedOutputSizeKeepsTheFramesProportions) {
    struct Case {
        int locked;
        int unit;
        int height_master;
        RECT frame;
        int result;
        float width_after;
        float height_after;
    };
    // Each starts at 4 x 3 in inches (unit 0) or percent (6).
    const Case cases[] = {
        {0, 0, 0, {0, 0, 2400, 1200}, 0, 4.0f, 3.0f},
        {1, 0, 0, {0, 0, 2400, 1200}, 1, 4.0f, 2.0f},
        {1, 0, 1, {0, 0, 2400, 1200}, 1, 6.0f, 3.0f},
        {1, 6, 0, {0, 0, 2400, 1200}, 1, 4.0f, 4.0f},
        {1, 6, 1, {0, 0, 2400, 1200}, 1, 3.0f, 3.0f},
        {1, 0, 0, {500, 500, 500, 900}, 1, 4.0f, 3.0f},  // empty: left as it is
        {1, 0, 1, {500, 500, 900, 500}, 1, 4.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << " " << c.unit << " " << c.height_master << " "
                                        << c.frame.right);
        CJob job;
        CScaleInfo scale;
        scale.SetLocked(c.locked).SetUnit(c.unit).SetYMaster(c.height_master).SetWidth(4.0f).SetHeight(3.0f);
        job.SetScale(scale);
        job.SetScanRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        // SetScanRect may normalise: the test gives the frame as stored.
        EXPECT_EQ(Control().SyncScaleToFrame(job), c.result);
        EXPECT_FLOAT_EQ(job.GetScaleInfo().GetWidth(), c.width_after);
        EXPECT_FLOAT_EQ(job.GetScaleInfo().GetHeight(), c.height_after);
    }
}

// Another scan-to-file job writing the same file takes the name, whatever
// the letter case or a folder's closing separator; a job not written to a
// file takes nothing.
TEST_F(JobOperations, AnOutputNameIsTakenByAnotherJobsFileWhateverItsCase) {
    const std::string folder = m_folder->scratch_path();  // ends in a separator
    const std::string bare = folder.substr(0, folder.size() - 1);
    struct Case {
        std::string other_folder;
        const char* other_name;
        int other_to_file;
        BOOL taken;
    };
    const Case cases[] = {
        {folder, "Scan.tif", 1, 1},
        {folder, "SCAN.TIF", 1, 1},
        {bare, "scan.tif", 1, 1},          // no second separator is added
        {folder, "scan.tif", 0, 0},        // not written to a file
        {folder, "scan2.tif", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other_folder + " " + c.other_name);
        Jobs().DeleteAll();
        CJob* job = Jobs().Add(std::make_unique<CJob>());
        job->SetJobPath(folder);
        job->SetJobName("scan.tif");
        CJob* other = Jobs().Add(std::make_unique<CJob>());
        other->SetJobPath(c.other_folder);
        other->SetJobName(c.other_name);
        other->SetScanToFile(c.other_to_file);
        EXPECT_EQ(Control().IsOutputNameTaken(*job), c.taken);
        EXPECT_EQ(job->GetFullPath(), folder + "scan.tif");
    }
}

// Save all jobs or the current one through the save dialog's choice, then
// load the file with append (each job takes the current original) and
// with replace; a file without its count loads nothing and empties nothing.
TEST_F(JobOperations, JobListFilesSaveAndLoadThroughTheDialogs) {
    const std::string file = m_folder->scratch_path() + "jobs.twn";
    Jobs().GetJob(0)->SetBrightness(11);
    Jobs().Add(std::make_unique<CJob>())->SetBrightness(22);
    Jobs().Add(std::make_unique<CJob>())->SetBrightness(33);
    Jobs().SetCurrentByIndex(1);

    struct Step {
        UINT command;
        int choice;
        const char* file_text;  // null: keep the file the last step wrote
        int count_after;
        int last_brightness;
        int last_original;
    };
    const Step steps[] = {
        {32773, 22315, nullptr, 3, 33, 32810},   // all jobs into the file
        {32771, 22321, nullptr, 6, 33, 32811},   // appended: the current original
        {32773, 22314, nullptr, 6, 33, 32811},   // the current job alone
        // Loaded over: the saved job's transparency needs a ready unit.
        {32771, 22320, nullptr, 1, 33, 32810},
        {32771, 22320, "[JobSection0]\nJobVersion=1.0\nBrightness=9\n", 1, 33, 32810},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.command << " " << step.choice);
        // What an appended job takes.
        if (step.choice == 22321)
            Control().GetCurrentJob()->SetOriginal(32811);
        if (step.file_text != nullptr)
            std::ofstream(file, std::ios::trunc) << step.file_text;
        ScriptFileDialog(file, step.choice);
        std::vector<int> saved;  // the brightness of each job a save writes
        for (int i = 0; i < Jobs().GetCount(); ++i)
            saved.push_back(Jobs().GetJob(i)->GetBrightness());
        if (step.choice == 22314)
            saved = {Control().GetCurrentJob()->GetBrightness()};
        EXPECT_EQ(Command(step.command), 1);
        ASSERT_EQ(Jobs().GetCount(), step.count_after);
        const CJob& last = *Jobs().GetJob(Jobs().GetCount() - 1);
        EXPECT_EQ(last.GetBrightness(), step.last_brightness);
        if (step.command == 32771)
            EXPECT_EQ(last.GetOriginal(), step.last_original);
        const auto dialogs = responder_records(platform::responder_kind::kFileDialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].detail, "TWN");
        EXPECT_EQ(dialogs[0].style & OFN_NONETWORKBUTTON, static_cast<DWORD>(OFN_NONETWORKBUTTON));
        if (step.command != 32773)
            continue;
        // Saved: the count, then one section a job from JobSection0.
        EXPECT_EQ(ReadJobCount(file), static_cast<int>(saved.size()));
        for (size_t i = 0; i <= saved.size(); ++i) {
            const std::string section = "JobSection" + std::to_string(i);
            const int brightness =
                static_cast<int>(platform::GetPrivateProfileIntA(section.c_str(), "Brightness", -1, file.c_str()));
            EXPECT_EQ(brightness, i < saved.size() ? saved[i] : -1) << section;
        }
    }
}

TEST_F(JobOperations, DefaultSettingsReloadTheCurrentJobOrPrepareItAfresh) {
    m_folder->allow_shipped_changes("the defaults file is what the command reloads");
    struct Case {
        const char* text;
        int brightness;
        int scan_mode;
    };
    const Case cases[] = {
        {"[JobSection]\nJobVersion=1.0\nBrightness=17\nScanMode=32830\n", 17, 32830},
        // A mode Full Control does not allow is corrected.
        {"[JobSection]\nJobVersion=1.0\nBrightness=18\nScanMode=32829\n", 18, 32826},
        // An old section: the operator mode's defaults instead.
        {"[JobSection]\nJobVersion=0.5\nBrightness=19\n", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(m_folder->write_file("Tessaro50d.ini", c.text));
        Control().GetCurrentJob()->SetBrightness(50);
        platform::responder_clear();
        EXPECT_EQ(Command(32774), 1);
        EXPECT_EQ(Control().GetCurrentJob()->GetBrightness(), c.brightness);
        if (c.scan_mode > 0)
            EXPECT_EQ(Control().GetCurrentJob()->GetScanMode(), c.scan_mode);
    }
}

}  // namespace
}  // namespace twain_test
