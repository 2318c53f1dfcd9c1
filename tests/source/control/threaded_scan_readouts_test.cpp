// A batch on the fake engine and the information window's readouts: after
// each item the engine finishes, the window is asked to match its readouts
// again, once per item, however many jobs the batch holds.
#include <memory>

#include "fake_engine.h"
#include "open_control_window.h"
#include "recording_child_windows.h"
#include "source/jobs/job.h"
#include "source/twain/shell/preferences.h"

namespace twain_test {
namespace {

class ScanReadouts : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        Control().SetOperatorType(QPreferences::kOperatorFullControl);
        reset_fake_engine();
    }
    void TearDown() override {
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        SourceFixture::TearDown();
    }
    // A small frame scanned to a file, so no host has to take the image.
    void ToFile(CJob& job) {
        job.SetScanRect(0, 0, 1212, 600);
        job.SetScanMode(job_ids::kModeRgb);
        job.SetScanToFile(1);
        job.SetJobPath(m_folder->scratch_path());
        job.BuildScanJob(0);
    }

    RecordingChildWindows m_windows;
};

TEST_F(ScanReadouts, EveryFinishedItemMatchesTheReadoutsAgain) {
    const int job_counts[] = {1, 3};
    for (const int jobs : job_counts) {
        SCOPED_TRACE(jobs);
        ToFile(Job());
        while (Jobs().GetCount() < jobs) {
            auto job = std::make_unique<CJob>();
            ToFile(*job);
            Jobs().Add(std::move(job));
        }
        Control().SetChildWindows(m_windows.windows());
        m_windows.log.clear();
        ASSERT_EQ(Control().StartScan(), 1);
        ASSERT_TRUE(join_fake_engine(5000));
        ASSERT_TRUE(Control().WaitForBatchEnd(5000));
        EXPECT_EQ(fake_engine_entry_count(), jobs);
        EXPECT_EQ(m_windows.count("SetupPickerMatching"), jobs);
        reset_fake_engine();
    }
}

}  // namespace
}  // namespace twain_test
