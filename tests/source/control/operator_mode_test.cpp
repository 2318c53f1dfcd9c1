// The jobs an operator mode sets up: at open for a saved separation mode,
// on a mode change, and the frame job whose preset the display tables use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "open_control_window.h"
#include "source/control/deferred_module_calls.h"
#include "source/control/ipm_link.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

// Records each preset asked for; a "preset" marks the job's red highlight so
// the test can tell which job received it.
class PresetModules : public DeferredModuleCalls {
public:
    struct Load {
        // Kept for identity only: the tests compare this address and never follow it, since the
        // job may be a copy that does not outlast the call.
        CJob* job;
        int warn;
    };
    // In call order, which the tests rely on when they index it. Nothing here empties it, so a
    // test that runs several rounds clears it itself.
    std::vector<Load> loads;
    int LoadIpmPreset(CJob& job, int warn) override {
        loads.push_back({&job, warn});
        // The value comes first and the index second, so the mark lands at index 0, where the
        // tests read it back with GetHighlight(0).
        job.SetHighlight(kPresetHighlight, 0);
        return 1;
    }
    int installs = 0;
    int InstallIpmFromCd() override {
        ++installs;
        return 1;
    }
    static constexpr int kPresetHighlight = 201;
};

class OperatorModeOpen : public SourceFixture {
protected:
    // The files have to exist before Load and Open, which start the source with the saved operator
    // type and the program path in place.
    void Prepare(int operator_type, bool installed) {
        m_folder->write_user_file("Tessaro50.ini", "[Setting]\nControlVersion=1.000000\nOperatorType=" +
                                                      std::to_string(operator_type) + "\n");
        ASSERT_TRUE(m_folder->write_scratch_file("IPM.EXE", "program"));
        // IPM.EXE is written in both cases; only the path put into win.ini decides whether the
        // program counts as installed.
        const std::string program = m_folder->scratch_path() + (installed ? "IPM.EXE" : "MISSING.EXE");
        ASSERT_TRUE(m_folder->write_user_file("win.ini", "[dururazi]\nipm_path=" + program + "\n"));
        RegisterFakes();
        Load();
        ASSERT_NE(GetControlWindow(), nullptr);
        // This sits between Load, which makes the control window, and Open, whose preset loads are
        // the ones counted. Set any later, the recorder would miss them.
        GetControlWindow()->SetDeferredModules(&m_modules);
        ASSERT_EQ(Open(), TWRC_SUCCESS);
    }
    void TearDown() override {
        // A finished round has already unloaded the source, so there may be no window left. After
        // a failed assertion there can be one, and it must drop its pointer to m_modules before
        // the fixture goes away.
        if (GetControlWindow() != nullptr)
            GetControlWindow()->SetDeferredModules(nullptr);
        SourceFixture::TearDown();
    }
    PresetModules m_modules;
};

// Each round is a full start and stop of the source. With 6941 saved and the program missing, the
// mode falls back to 6940 and just the quiet load of the new job remains, so one load is expected
// instead of two.
TEST_F(OperatorModeOpen, ASavedSeparationModeKeepsItsPresetsOnlyWithTheProgram) {
    struct Case {
        int saved;
        bool installed;
        int mode_after;
        size_t presets;
    };
    // The new job's own start asks quietly; the mode, once kept, with a warning.
    const Case cases[] = {
        {6941, true, 6941, 2},
        {6941, false, 6940, 1},
        {6940, true, 6940, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << (c.installed ? " installed" : " missing"));
        // The recorder outlives a round, and Open inside Prepare already adds loads, so the
        // clearing has to come first.
        m_modules.loads.clear();
        Prepare(c.saved, c.installed);
        // A failed ASSERT in Prepare returns from Prepare alone; without this check the round
        // would go on with a source that is not open.
        ASSERT_FALSE(HasFatalFailure());
        QVgVentoraControl& control = *GetControlWindow();
        EXPECT_EQ(control.GetOperatorType(), c.mode_after);
        ASSERT_EQ(m_modules.loads.size(), c.presets);
        for (size_t i = 0; i < m_modules.loads.size(); ++i) {
            EXPECT_EQ(m_modules.loads[i].job, control.GetCurrentJob());
            EXPECT_EQ(m_modules.loads[i].warn, i == 0 ? 0 : 1) << "load " << i;
        }
        if (c.mode_after == 6941)
            EXPECT_EQ(control.GetCurrentJob()->GetScanJob()->ColorMatch, 0);
        // Close and unload, so that the next Prepare loads the source afresh and meets the newly
        // written settings.
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_given);
        Unload();
    }
}

class OperatorModeJobs : public FullControlWindow {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Control().SetDeferredModules(&m_modules);
        // Opening gave one job; these two make the three that the tests' per-job tables and
        // indexes count on.
        Jobs().Add(std::make_unique<CJob>());
        Jobs().Add(std::make_unique<CJob>());
        ASSERT_EQ(Jobs().GetCount(), 3);
    }
    void TearDown() override {
        if (GetControlWindow() != nullptr)
            Control().SetDeferredModules(nullptr);
        FullControlWindow::TearDown();
    }
    PresetModules m_modules;
};

TEST_F(OperatorModeJobs, EachModeResetsEveryJobThenGivesItsOwnStart) {
    struct Case {
        int mode;
        int color_match;
        int scan_mode;     // of every job after; 0: the one it had
        size_t presets;    // one per job or none
        // -1 stands for any value but the preset's mark. As 6941 runs first and leaves 201 on
        // every job, the later modes pass only if they clear it.
        int red_highlight;
    };
    const Case cases[] = {
        {6941, 0, 0, 3, PresetModules::kPresetHighlight},
        {6942, 1, 32828, 0, -1},
        {6940, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        m_modules.loads.clear();
        std::vector<int> modes;
        for (int i = 0; i < Jobs().GetCount(); ++i) {
            CJob& job = *Jobs().GetJob(i);
            // The middle job differs, so the first and third share a scan mode and with it a
            // preset, which is what makes the third load a quiet one.
            job.SetScanMode(i == 1 ? 32830 : 32826);
            // 7 is none of the expected results, so a mode that left the field alone would be
            // caught. The gamma of 333 at index 2 does the same for the tone settings.
            job.GetScanJob()->ColorMatch = 7;
            job.SetGamma(333, 2);
            modes.push_back(job.GetScanMode());
        }
        Control().ApplyOperatorMode(c.mode);
        EXPECT_EQ(m_modules.loads.size(), c.presets);
        for (int i = 0; i < Jobs().GetCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "job " << i);
            CJob& job = *Jobs().GetJob(i);
            EXPECT_NE(job.GetGamma(2), 333) << "tone settings reset";
            EXPECT_EQ(job.GetScanJob()->ColorMatch, c.color_match);
            EXPECT_EQ(job.GetScanMode(), c.scan_mode != 0 ? c.scan_mode : modes[static_cast<size_t>(i)]);
            if (c.presets != 0) {
                // Loads are expected in list order, one per job, so load i belongs to job i.
                EXPECT_EQ(m_modules.loads[static_cast<size_t>(i)].job, &job);
                // The third job takes the first one's preset, whose absence
                // would already have been told.
                EXPECT_EQ(m_modules.loads[static_cast<size_t>(i)].warn, i == 2 ? 0 : 1);
            }
            if (c.red_highlight >= 0)
                EXPECT_EQ(job.GetHighlight(0), c.red_highlight);
            else
                EXPECT_NE(job.GetHighlight(0), PresetModules::kPresetHighlight);
        }
    }
}

TEST_F(OperatorModeJobs, TheFrameJobLoadsAPresetOncePerModeAndOriginal) {
    CJob& job = Job();
    job.SetScanMode(32826);
    job.SetOriginal(32811);
    const int job_highlight = job.GetHighlight(0);
    // Remembered to show that the frame job has a scan record of its own and that the given job
    // still holds this one at the end.
    ScanJob* const job_record = job.GetScanJob();

    struct Step {
        int scan_mode;
        int original;
        size_t loads_after;
    };
    // The counts are running totals. A load happens when scan mode or original differs from the
    // step before: the repeated first pair stays at 1, while the last step returns to that pair
    // after another one and loads again, making 4.
    const Step steps[] = {
        {32826, 32811, 1}, {32826, 32811, 1}, {32830, 32811, 2},
        {32830, 32813, 3}, {32830, 32813, 3}, {32826, 32811, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.scan_mode << " on " << s.original);
        job.SetScanMode(s.scan_mode);
        job.SetOriginal(s.original);
        CJob& frame = Control().LoadFrameJob(job);
        EXPECT_EQ(m_modules.loads.size(), s.loads_after);
        ASSERT_FALSE(m_modules.loads.empty());
        // On a step without a new load this is still the earlier entry, so the match also shows
        // that the same frame job object is handed out each time.
        EXPECT_EQ(m_modules.loads.back().job, &frame);
        EXPECT_EQ(m_modules.loads.back().warn, 0);
        EXPECT_EQ(frame.GetScanMode(), s.scan_mode);
        EXPECT_EQ(frame.GetOriginal(), s.original);
        EXPECT_EQ(frame.GetHighlight(0), PresetModules::kPresetHighlight);
        EXPECT_NE(frame.GetScanJob(), job_record);
    }
    // The preset's mark went to the frame job alone; the job it was made from is unchanged.
    EXPECT_EQ(job.GetHighlight(0), job_highlight);
    EXPECT_EQ(job.GetScanJob(), job_record);
}

TEST_F(OperatorModeJobs, ChoosingTheSeparationModeTellsOfTheCurrentJobsPresetFromACopy) {
    ASSERT_TRUE(m_folder->write_scratch_file("IPM.EXE", "program"));
    ASSERT_TRUE(m_folder->write_user_file("win.ini", "[dururazi]\nipm_path=" + m_folder->scratch_path() + "IPM.EXE\n"));
    ASSERT_TRUE(CIpmLink::IsInstalled());
    // The current job's preset is the third job's; the second one's is its own.
    const int modes[] = {32826, 32830, 32826};
    for (int i = 0; i < Jobs().GetCount(); ++i)
        Jobs().GetJob(i)->SetScanMode(modes[i]);
    CJob& current = Job();
    ASSERT_EQ(current.GetScanMode(), 32826);
    const int highlight = current.GetHighlight(0);

    EXPECT_EQ(platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, 6941, 0), 1);
    EXPECT_EQ(Control().GetOperatorType(), 6941);
    // One load for the copy, then one for each of the three jobs.
    ASSERT_EQ(m_modules.loads.size(), 4u);
    const PresetModules::Load& told = m_modules.loads[0];
    EXPECT_EQ(told.warn, 1);
    for (int i = 0; i < Jobs().GetCount(); ++i)
        EXPECT_NE(told.job, Jobs().GetJob(i)) << "the copy, not a job of the list";
    // -1 means no load was seen for that job. It matches neither expected value, so the check
    // below also proves that every job got its load.
    std::vector<int> warned(static_cast<size_t>(Jobs().GetCount()), -1);
    for (size_t n = 1; n < m_modules.loads.size(); ++n)
        for (int i = 0; i < Jobs().GetCount(); ++i)
            if (m_modules.loads[n].job == Jobs().GetJob(i))
                warned[static_cast<size_t>(i)] = m_modules.loads[n].warn;
    for (int i = 0; i < Jobs().GetCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "job " << i);
        // With the originals equal, jobs 0 and 2 share 32826 with the current job and load
        // quietly, as the copy has already warned for them; job 1 with 32830 still warns for
        // itself.
        const bool shares_current = modes[i] == current.GetScanMode() && Jobs().GetJob(i)->GetOriginal() == current.GetOriginal();
        EXPECT_EQ(warned[static_cast<size_t>(i)], shares_current ? 0 : 1);
    }
    // Whatever the copy took, the current job has its preset from its own load.
    EXPECT_NE(highlight, PresetModules::kPresetHighlight);
    EXPECT_EQ(current.GetHighlight(0), PresetModules::kPresetHighlight);
}

// No program path is written here. The command still counts as handled, but it ends at one
// installer call: the mode stays 6940 and no preset is asked for, even though the fake installer
// returns 1.
TEST_F(OperatorModeJobs, ChoosingTheSeparationModeWithoutTheProgramOffersItsInstallerOnly) {
    const LRESULT handled = platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, 6941, 0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(m_modules.installs, 1);
    EXPECT_EQ(Control().GetOperatorType(), 6940);
    EXPECT_TRUE(m_modules.loads.empty());
}

}  // namespace
}  // namespace twain_test
