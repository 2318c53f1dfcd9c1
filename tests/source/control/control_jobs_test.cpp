// The control window's jobs: the job list and current job made at open,
// the saved job loaded and fitted to the scanner, the preview rectangle,
// the operator mode's job rules, job-list files and the commands of the job
// list and the Load Settings dialog.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/file_dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "source/control/ventora_control.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source_fixture.h"
#include "tests/file_dialog_steps.h"

namespace twain_test {
namespace {

// Control() dereferences the window pointer without a check, so each test calls OpenWith before it
// uses the control window.
class ControlJobs : public SourceFixture {
protected:
    // The settings file is written before Load and Open, because the tests expect its values to be
    // in force as soon as Open returns.
    void OpenWith(const std::string& ini) {
        m_folder->write_user_file("Tessaro50.ini", ini);
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
    }
    QVgVentoraControl& Control() { return *GetControlWindow(); }
};

// The saved frame is 3000 units wide and runs to 12000, past the right edge of the area. With 1200
// units to the inch, 8.5 inches give that edge as 10200. The frame must be moved back inside with
// its width kept, not cut off at the edge.
TEST_F(ControlJobs, OpenMakesOneCurrentJobLoadedAndFittedToTheScanner) {
    OpenWith("[Setting]\nControlVersion=1.000000\nOperatorType=6940\n"
             "[JobSection]\nJobVersion=1.000000\nBrightness=33\nOriginal=32810\n"
             "ScanRectLeft=9000\nScanRectTop=100\nScanRectRight=12000\nScanRectBottom=900\n"
             "CustomResDPICustom1=50\nCustomResDPICustom2=100\nCustomResDPICustom3=9000\n");
    ASSERT_NE(Control().GetJobList(), nullptr);
    // One section in the file and one job in the list: the saved job fills the job made at open
    // and does not add a second.
    EXPECT_EQ(Control().GetJobList()->GetCount(), 1);
    CJob* job = Control().GetCurrentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetBrightness(), 33);
    // No scanner area reported: the fixed 8.5 x 11.7 inch area.
    EXPECT_EQ(job->GetScanRect().right, 10200);
    // The width 12000 - 9000 = 3000 is kept, so the left side lands on 7200.
    EXPECT_EQ(job->GetScanRect().left, 10200 - 3000);
    // Index 2 is the third custom resolution. It was saved as 9000 and is expected to come back as
    // the limit, 4800.
    EXPECT_EQ(*job->GetCustomResDpi().At(2), 4 * 1200);
    // The job's rectangle has to carry the same resolution as the preview.
    EXPECT_EQ(job->GetScanJob()->RectDpi, Control().GetPreviewDpi());
    // The settings above hold no scale unit, so this is the value used when none is saved.
    EXPECT_EQ(Control().GetScaleUnit(), 32869);
}

TEST_F(ControlJobs, PreviewRectangleFollowsTheSizeId) {
    // Only the size id is given; the area is again 10200 wide. A 9921 wide sheet leaves 279 units
    // over, and integer division puts 139 of them on the left, so the sheet runs from 139 to
    // 10060.
    OpenWith("[Setting]\nControlVersion=1.000000\nPreviewSizeId=32785\n");
    const RECT rect = Control().GetPreviewRect();
    EXPECT_EQ(rect.left, (10200 - 9921) / 2);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, (10200 - 9921) / 2 + 9921);
    EXPECT_EQ(rect.bottom, 14031);
    // PreviewRectForSize is static and works from the area passed in, so the limits can be tried
    // without a scanner. Here the rectangle must end at the bottom of the area, 14040.
    const RECT legal = QVgVentoraControl::PreviewRectForSize(32784, RECT{0, 0, 10200, 14040});
    EXPECT_EQ(legal.bottom, 14040);
    // The area starts at 100 and not at 0, which shows that this id returns the area's own left
    // and right sides and not a width counted from zero.
    const RECT whole = QVgVentoraControl::PreviewRectForSize(32787, RECT{100, 0, 5000, 7000});
    EXPECT_EQ(whole.left, 100);
    EXPECT_EQ(whole.right, 5000);
}

TEST_F(ControlJobs, ASecondOpenStartsAFreshJobList) {
    OpenWith("[Setting]\nControlVersion=1.000000\n");
    // The extra job makes the list differ from a new one; without it, a count of 1 after the
    // second open would prove nothing.
    Control().GetJobList()->AddCopyOfCurrent();
    EXPECT_EQ(Control().GetJobList()->GetCount(), 2);
    // The source is closed but not unloaded, so the second Open runs in the same loaded module.
    // Control() is called again afterwards, and no pointer or reference from the first session is
    // kept.
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 1);
}

TEST_F(ControlJobs, OperatorModesAllowTheirOriginalsAndModes) {
    OpenWith("[Setting]\nControlVersion=1.000000\n");
    // The original and the scan mode in a row are two separate questions put to the same operator
    // mode. In the last row they get different answers: original 32820 is refused while scan mode
    // 32835 is allowed.
    const struct { int mode; int original; BOOL original_ok; int scan_mode; BOOL scan_ok; } cases[] = {
        {6942, 32812, TRUE, 32829, TRUE},  {6942, 32813, FALSE, 32830, FALSE},
        {6941, 6273, TRUE, 32827, TRUE},   {6941, 32822, FALSE, 32828, FALSE},
        {6940, 32817, TRUE, 6251, TRUE},   {6940, 32821, FALSE, 32828, FALSE},
        {6940, 32820, FALSE, 32835, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.original << " " << c.scan_mode);
        Control().SetOperatorType(c.mode);
        EXPECT_EQ(Control().IsOriginalAllowed(c.original), c.original_ok);
        EXPECT_EQ(Control().IsScanModeAllowed(c.scan_mode), c.scan_ok);
    }
    // Scan mode 32827 is allowed for operator mode 6941 in the table above. The host mode is the
    // only thing changed here, so the refusal comes from it.
    Control().SetOperatorType(6941);
    Control().SetIpmHostMode(1);
    EXPECT_FALSE(Control().IsScanModeAllowed(32827));
    Control().SetOperatorType(6942);
    // This job stands alone and is not in the job list; the two Fix calls work on whatever job
    // they are handed and return 1 when they had to change it.
    CJob job;
    job.SetOriginal(32813);
    // Original 32813 is refused in mode 6942, as the table shows, and is replaced by 32810.
    EXPECT_EQ(Control().FixOriginal(job), 1);
    EXPECT_EQ(job.GetOriginal(), 32810);
    // The setter takes a mode that the operator mode refuses. The rule is applied only by the
    // FixScanMode call that follows, which turns 32830 into 32826.
    ASSERT_EQ(job.SetScanMode(32830), 1);
    EXPECT_EQ(Control().FixScanMode(job), 1);
    EXPECT_EQ(job.GetScanMode(), 32826);
}

TEST_F(ControlJobs, FittingAFrameDropsTheRotationWhenItTouchesTheEdge) {
    OpenWith("[Setting]\nControlVersion=1.000000\n");
    CJob job;
    // A 1200 by 1200 frame well inside the area: the fit has nothing to change and returns 0, even
    // with a rotation set.
    job.SetScanRect(100, 100, 1300, 1300);
    job.SetRotation(10.0f);
    EXPECT_EQ(Control().FitJobFrame(job), 0);
    // The same size of frame, now reaching 500 units past the right edge at 10200. The rotation is
    // not set again, so the second fit works on what the first one left.
    job.SetScanRect(9500, 100, 10700, 1300);
    // The return value 1 reports a change: the right side comes back to 10200 and the rotation is
    // cleared.
    EXPECT_EQ(Control().FitJobFrame(job), 1);
    EXPECT_EQ(job.GetScanRect().right, 10200);
    EXPECT_EQ(job.GetRotation(), 0.0f);
}

TEST_F(ControlJobs, JobListFilesReplaceOrAppend) {
    OpenWith("[Setting]\nControlVersion=1.000000\nOperatorType=6940\n");
    m_folder->write_scratch_file("two.twn",
                                 "[JobListInfo]\nJobCount=2\n"
                                 "[JobSection0]\nJobVersion=1.0\nBrightness=1\nOriginal=32810\n"
                                 "[JobSection1]\nJobVersion=1.0\nBrightness=2\nOriginal=32812\n");
    const std::string file = m_folder->scratch_path() + "two.twn";
    // FALSE appends: the job made at open stays at index 0 and the two from the file follow it,
    // which makes 3.
    Control().LoadJobList(file, FALSE);
    ASSERT_EQ(Control().GetJobList()->GetCount(), 3);
    // Index 2 holds the file's second section. Its original was saved as 32812 and is expected as
    // 32810, so jobs from a list file are adjusted on loading too.
    EXPECT_EQ(Control().GetJobList()->GetJob(2)->GetOriginal(), 32810);
    // The last job loaded becomes the current one; brightness 2 belongs to the second section.
    EXPECT_EQ(Control().GetCurrentJob()->GetBrightness(), 2);
    // TRUE replaces: the three jobs go and only the two from the file remain, so index 0 is now
    // the file's first section.
    Control().LoadJobList(file, TRUE);
    ASSERT_EQ(Control().GetJobList()->GetCount(), 2);
    EXPECT_EQ(Control().GetJobList()->GetJob(0)->GetBrightness(), 1);
    // A file that cannot be found must not empty the list, even when replacing was asked for.
    Control().LoadJobList(m_folder->scratch_path() + "missing.twn", TRUE);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 2);
}

// The job list names each damaged or old section; the control window shows
// one warning per section, in file order.
TEST_F(ControlJobs, JobListSectionsThatCannotLoadAreWarnedOfInOrder) {
    OpenWith("[Setting]\nControlVersion=1.000000\nOperatorType=6940\n");
    // The expected box texts are looked up by id below, so the texts have to be loaded first.
    ASSERT_TRUE(CLocalizer().Load());
    m_folder->write_scratch_file("old.twn",
                                 "[JobListInfo]\nJobCount=3\n"
                                 "[JobSection0]\nJobVersion=0.5\nBrightness=1\n"
                                 "[JobSection1]\nJobVersion=1.0\nBrightness=2\n"
                                 "[JobSection2]\nBrightness=3\n");
    // Boxes shown while opening are dropped, so that the count below covers the load alone.
    platform::responder_clear();
    Control().LoadJobList(m_folder->scratch_path() + "old.twn", TRUE);
    // All three sections still give a job; the warnings do not shorten the list.
    EXPECT_EQ(Control().GetJobList()->GetCount(), 3);
    const auto boxes = responder_records(platform::responder_kind::kMessageBox);
    // Section 0 has version 0.5 and is out of date, section 1 loads without a word, and section 2
    // has no version and is invalid. The size is asserted before the boxes are indexed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, TextOrGenericError(text::kTextSettingOutOfDate));
    EXPECT_EQ(boxes[1].text, TextOrGenericError(text::kTextSettingInvalid));
}

// The Load Settings command as its window sends it: a cancelled dialog
// changes nothing; a confirmed one appends or loads over, as its choice says.
TEST_F(ControlJobs, LoadSettingsCommandAppendsOrLoadsOverAsTheDialogChooses) {
    OpenWith("[Setting]\nControlVersion=1.000000\nOperatorType=6940\n");
    m_folder->write_scratch_file("two.twn",
                                 "[JobListInfo]\nJobCount=2\n"
                                 "[JobSection0]\nJobVersion=1.0\nBrightness=1\n"
                                 "[JobSection1]\nJobVersion=1.0\nBrightness=2\n");
    struct Case {
        int answer;  // of the file dialog
        int choice;  // 0: unscripted
        int count;   // jobs afterwards
    };
    // The rows share one control window, so each count builds on the row before: 1 job stays 1
    // after the cancel, 1 + 2 = 3 when appending, then 2 when loading over. The last row leaves
    // the dialog's choice alone and also ends at 2, not 4, so loading over is the default.
    const Case cases[] = {{IDCANCEL, 0, 1}, {IDOK, 22321, 3}, {IDOK, 22320, 2}, {IDOK, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.choice);
        platform::responder_clear();
        platform::file_dialog_clear_paths();
        // The step holds a reference to this row, which is sound because the dialog runs inside
        // the SendMessageA call below, within the same pass of the loop.
        if (c.choice != 0)
            tests_support::file_dialog_step(
                [&c](HWND frame) { tests_support::click_template_control(frame, c.choice); });
        // The path is scripted for the cancelled row as well, so the unchanged count there is due
        // to the cancel and not to a missing file name.
        platform::file_dialog_script_path(m_folder->scratch_path() + "two.twn");
        platform::responder_script(platform::responder_kind::kFileDialog, c.answer);
        // The command counts as handled, and returns 1, after a cancel too.
        EXPECT_EQ(platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, 32771, 0), 1);
        EXPECT_EQ(Control().GetJobList()->GetCount(), c.count);
        const auto dialogs = responder_records(platform::responder_kind::kFileDialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].detail, "TWN");
    }
    EXPECT_EQ(Control().GetCurrentJob()->GetBrightness(), 2);
}

// A job picked in the job list becomes current; its scan to a file is
// switched on unless that would write over a file or another job's file,
// and a 256-colour job cannot be switched off.
TEST_F(ControlJobs, TheJobListPicksAJobAndSwitchesItsScanToAFile) {
    OpenWith("[Setting]\nControlVersion=1.000000\nOperatorType=6940\n");
    ASSERT_TRUE(CLocalizer().Load());
    CJobList& list = *Control().GetJobList();
    // Together with the job made at open this gives four jobs, at indexes 0 to 3.
    for (int i = 0; i < 3; ++i)
        list.Add(std::make_unique<CJob>());
    // Jobs 0 to 2 share one file name that does not exist yet, and job 3 gets the name of a file
    // written just below.
    for (int i = 0; i < 4; ++i) {
        list.GetJob(i)->SetJobPath(m_folder->scratch_path());
        list.GetJob(i)->SetJobName(i == 3 ? "Taken.tif" : "Same.tif");
    }
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before a command looks for it.
    std::ofstream(m_folder->scratch_path() + "Taken.tif") << "kept";
    // The index travels in the last message argument, while the toggle command carries none and
    // acts on the current job; a step therefore always picks first.
    auto pick = [&](int index) { return platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, 20200, index); };
    auto toggle = [&] { return platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, 7046, 0); };
    struct Step {
        int index;
        int warning;  // 0: none
        BOOL scan_to_file;
    };
    // The order matters, because each step starts from the switches the earlier ones left. Job 0
    // has the same file name as jobs 1 and 2 but is switched off, so it blocks neither: only a job
    // that is set to write the file counts.
    const Step steps[] = {
        {1, 0, 1},                            // switched on
        {2, text::kTextMsgJobNameExist, 0},   // job 1 writes that file
        {1, 0, 0},                            // switched off again
        {2, 0, 1},                            // now free
        {3, text::kTextMsgJobNameExist, 0},   // the file exists
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "job " << step.index);
        platform::responder_clear();
        EXPECT_EQ(pick(step.index), 1);
        ASSERT_EQ(Control().GetCurrentJob(), list.GetJob(step.index));
        EXPECT_EQ(toggle(), 1);
        EXPECT_EQ(list.GetJob(step.index)->IsScanToFile(), step.scan_to_file);
        const auto boxes = responder_records(platform::responder_kind::kMessageBox);
        ASSERT_EQ(boxes.size(), step.warning != 0 ? 1u : 0u);
        if (step.warning != 0)
            EXPECT_EQ(boxes[0].text, TextOrGenericError(step.warning));
    }
    // An index the list does not hold leaves the current job.
    EXPECT_EQ(pick(4), 1);
    // The list ends at index 3, so 4 is just past it and -1 just before it. Both commands still
    // return 1, and job 3, the last one picked by the steps, stays current.
    EXPECT_EQ(pick(-1), 1);
    EXPECT_EQ(Control().GetCurrentJob(), list.GetJob(3));

    CJob& palette = *list.GetJob(0);
    palette.SetScanMode(job_ids::kMode256Colors);
    // Set directly on the job, this skips the command's check of the file name, which job 2 is
    // using as well. The toggle that follows then tries to switch the job off.
    palette.SetScanToFile(1);
    platform::responder_clear();
    pick(0);
    toggle();
    EXPECT_TRUE(palette.IsScanToFile());
    // Exactly one box, with the text about scanning to a file only: the refusal comes from the
    // scan mode and not from the shared file name.
    const auto boxes = responder_records(platform::responder_kind::kMessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TextOrGenericError(text::kTextOnlyScanToFile));
}

}  // namespace
}  // namespace twain_test
