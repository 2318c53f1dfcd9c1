// The job list window in the control window: made at an enable with a user
// interface, filled with the job list, driven by the control window's job
// commands, its clicks choosing the current job, and gone at a disable.
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "open_control_window.h"
#include "source/views/wnd_job.h"
#include "source/views/wnd_list.h"
#include "source/views/wnd_thumb.h"

namespace twain_test {
namespace {

class JobListWindowSetup : public OpenControlWindow {
protected:
    void pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
            platform::TranslateMessage(&m);
            platform::DispatchMessageA(&m);
        }
    }
};

TEST_F(JobListWindowSetup, EnableMakesTheJobListWindowThatTheControlWindowDrives) {
    platform::reset_input_state();
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    auto* window = dynamic_cast<CWndJob*>(Control().GetChildWindows().job_list);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSafeHwnd(), Control().GetJobListWindowHandle());
    ASSERT_EQ(window->item_list()->GetCount(), Jobs().GetCount());
    EXPECT_TRUE(window->AreThumbnailsReady());

    // A new frame is a new job, shown as a selected item.
    ASSERT_EQ(Control().OnFrameRectCommand(32800, RECT{1200, 1200, 2400, 2400}), 1);
    ASSERT_EQ(Jobs().GetCount(), 2);
    CWndList& list = *window->item_list();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSelection(), 1);
    EXPECT_EQ(list.GetItem(1)->GetJob(), Jobs().GetJob(1));
    EXPECT_EQ(list.GetItem(1)->GetNumber(), 2);

    // A click on the first item makes its job the current one.
    RECT r;
    list.GetItem(0)->GetWindowRect(&r);
    platform::inject_left_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pump();
    EXPECT_EQ(Jobs().GetCurrent(), Jobs().GetJob(0));
    EXPECT_EQ(list.GetSelection(), 0);

    // A disable hides the window; it stays, with its items, until unload.
    const HWND shown = window->GetSafeHwnd();
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Control().GetJobListWindowHandle(), shown);
    EXPECT_FALSE(platform::IsWindowVisible(shown));
    EXPECT_EQ(window->item_list()->GetCount(), Jobs().GetCount());
    platform::reset_input_state();
}

// A job-list file replaces or joins the jobs: the items follow, and none
// is left showing a job the file replaced.
TEST_F(JobListWindowSetup, LoadedJobListsReplaceOrJoinTheItems) {
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    auto* window = dynamic_cast<CWndJob*>(Control().GetChildWindows().job_list);
    ASSERT_NE(window, nullptr);
    m_folder->write_scratch_file("two.twn",
                                 "[JobListInfo]\nJobCount=2\n"
                                 "[JobSection0]\nJobVersion=1.0\nBrightness=1\n"
                                 "[JobSection1]\nJobVersion=1.0\nBrightness=2\n");
    const std::string file = m_folder->scratch_path() + "two.twn";
    auto items_match_jobs = [&] {
        CWndList& list = *window->item_list();
        if (list.GetCount() != Jobs().GetCount())
            return false;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->GetJob() != Jobs().GetJob(i) || list.GetItem(i)->GetNumber() != i + 1)
                return false;
        return true;
    };
    const int before = Jobs().GetCount();
    Control().LoadJobList(file, FALSE);
    EXPECT_EQ(Jobs().GetCount(), before + 2);
    EXPECT_TRUE(items_match_jobs());
    Control().LoadJobList(file, TRUE);
    EXPECT_EQ(Jobs().GetCount(), 2);
    EXPECT_TRUE(items_match_jobs());
    window->RebuildThumbnails();
    window->RefreshAllJobs(TRUE);
    // A file without jobs leaves list and items alone.
    Control().LoadJobList(m_folder->scratch_path() + "missing.twn", TRUE);
    EXPECT_TRUE(items_match_jobs());
}

}  // namespace
}  // namespace twain_test
