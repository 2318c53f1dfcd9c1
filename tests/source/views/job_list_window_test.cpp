// The job list window with its item list and job items, headless: where the
// slots go, scrolling and selection by injected input, the commands and
// values sent to the control window, the texts, and the thumbnails.
#include "source/views/wnd_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "source/jobs/job.h"
#include "source/jobs/job_context.h"
#include "source/jobs/job_list.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/wnd_list.h"
#include "source/views/wnd_thumb.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace views_test {
namespace {

// The control window as the job list sees it: a job list, a preview, and
// the commands and values it is sent.
class JobListControl : public RecordingControl {
public:
    CJobList jobs;
    // Command ids in order of arrival, repeats included, so tests can compare whole sequences.
    std::vector<UINT> dispatched;
    // Pairs of sender id and value; for the item list, id 20200, the value is the selected index.
    std::vector<std::pair<UINT, int>> values;

    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    // Returning TRUE reports the command as handled; nothing is carried out, so a test sees only
    // what was sent.
    BOOL DispatchCommand(UINT id) override {
        dispatched.push_back(id);
        return TRUE;
    }
    BOOL OnValueCommand(UINT id, int value) override {
        values.emplace_back(id, value);
        return TRUE;
    }
    CJob* add_job(const RECT& frame) {
        // Looked up before the new job is added, so null here means the list was empty and the new
        // job has to become the current one.
        CJob* first = jobs.GetCount() > 0 ? jobs.GetJob(0) : nullptr;
        CJob* job = jobs.Add(std::make_unique<CJob>());
        job->SetScanRect(frame.left, frame.top, frame.right, frame.bottom);
        // The first job stays the current one.
        jobs.SetCurrent(first != nullptr ? first : job);
        return job;
    }
};

// Injected clicks take screen coordinates, so the window rectangle is used as it is, without
// converting it to client coordinates.
POINT centre_on_screen(HWND window) {
    RECT r;
    platform::GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A null window gives an empty text, so a missing control fails a text comparison instead of
// crashing the test.
std::string text_of(platform::CWnd* window) {
    std::string text;
    if (window != nullptr)
        window->GetWindowText(text);
    return text;
}

class JobListWindow : public ::testing::Test {
protected:
    // Input state is cleared so that a click of an earlier test cannot pair with the first one
    // here. The texts are loaded through a temporary CLocalizer, and later temporaries read the
    // same texts.
    void SetUp() override {
        platform::reset_input_state();
        CLocalizer().Load();
    }
    void TearDown() override {
        // The window goes first, while the jobs its items point to still exist in control.
        window.reset();
        jobs::set_environment_override(nullptr);
        platform::reset_input_state();
        pump();
    }
    // The window over count jobs of 2 x 1 inches, each a little lower.
    void open(int count) {
        // Job i lies 100 units lower than the one before: job 1 spans 700 to 1900 vertically. The
        // thumbnail test computes its expected cut from this.
        for (int i = 0; i < count; ++i) control.add_job(RECT{1200, 600 + 100 * i, 3600, 1800 + 100 * i});
        window = std::make_unique<CWndJob>();
        ASSERT_TRUE(window->Create(platform::AfxRegisterWndClass(0), "Jobs", WS_POPUP | WS_VISIBLE | WS_CAPTION,
                                   platform::CRect(40, 60, 440, 280), nullptr));
        // The jobs must be in the list by now. Adding them also selects item 0, which the tests
        // below take as their starting point.
        window->AddAllJobs(control.jobs);
        pump();
    }
    // Usable only while the window stands: item_list() is null after DestroyWindow, and item()
    // goes through here as well.
    CWndList& list() { return *window->item_list(); }
    CWndThumb& item(int index) { return *list().GetItem(index); }
    // Two calls in a row on the same target count as a double click. The pump lets the windows
    // handle the injected input before the test looks at the outcome.
    void click(HWND target) {
        const POINT p = centre_on_screen(target);
        platform::inject_left_click(p.x, p.y);
        pump();
    }
    // UpdateWindow paints at once rather than waiting for the message loop, so the item's state
    // can be checked straight after the call.
    void repaint(CWndThumb& thumb) {
        thumb.Invalidate(FALSE);
        thumb.UpdateWindow();
    }
    // The fixture owns the image and control only gets a plain pointer to it. Call this before
    // rendering anything, as the display buffer is allocated to suit this image.
    void give_preview() {
        preview = make_image(200, 150, 50, gradient);
        control.preview = preview.get();
        ASSERT_TRUE(AllocateDisplayBuffer(*preview));
    }

    // Members are destroyed in reverse order, so window and preview go before the control they are
    // tied to, and display_reset comes last. Keep this order when adding members.
    DisplayBufferReset display_reset;
    JobListControl control;
    std::unique_ptr<CImageBuffer> preview;
    std::unique_ptr<CWndJob> window;
};

TEST_F(JobListWindow, TheListLaysOutThreeSquareSlotsAboveItsScrollBar) {
    open(2);
    RECT client;
    // 320 x 110 is also the first row of the geometry test. From it follow an area 92 high, 320 /
    // 92 = 3 slots and a margin of (320 - 276) / 2 = 22.
    list().GetClientRect(&client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 110);
    const RECT area = list().GetItemArea();
    EXPECT_EQ(area.right, 320);
    EXPECT_EQ(area.bottom, 92);
    EXPECT_EQ(list().slot_count(), 3);
    EXPECT_EQ(list().slot_margin(), 22);
    RECT bar;
    list().scroll_bar().GetWindowRect(&bar);
    // GetWindowRect answers in screen coordinates, while the expected values are relative to the
    // list.
    list().ScreenToClient(&bar);
    EXPECT_EQ(bar.top, 92);
    EXPECT_EQ(bar.bottom, 110);
    EXPECT_EQ(bar.right, 320);
    // Two items in three slots: the third stays empty and nothing scrolls.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        RECT r;
        item(j).GetWindowRect(&r);
        list().ScreenToClient(&r);
        // Slots follow each other without a gap: item 0 starts at 22 and item 1 at 114.
        EXPECT_EQ(r.left, 22 + 92 * j);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right - r.left, 92);
        EXPECT_EQ(r.bottom - r.top, 92);
        EXPECT_EQ(list().slot_item(j), &item(j));
    }
    EXPECT_EQ(list().slot_item(2), nullptr);
    // Starting at -1 shows that the call really wrote both ends, as the expected 0 could otherwise
    // be a leftover.
    int low = -1, high = -1;
    list().scroll_bar().GetScrollRange(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    // Nothing was clicked; filling the window has selected the first item.
    EXPECT_EQ(list().GetSelection(), 0);
    EXPECT_TRUE(item(0).IsSelected());
}

TEST_F(JobListWindow, ScrollBarRequestsMoveTheViewOneItemAtATime) {
    open(5);
    const HWND bar = list().scroll_bar().GetSafeHwnd();
    struct Step {
        int code, thumb, first;
    };
    // The steps share one window, so each starts where the previous one ended. With five items and
    // three slots, first runs from 0 to 2. A page request moves one item, like a line request, and
    // requests beyond either end change nothing. Thumb tracking jumps to the given position, but
    // SB_THUMBPOSITION with 0 leaves the view at 2.
    const Step steps[] = {
        {SB_LINERIGHT, 0, 1}, {SB_PAGERIGHT, 0, 2}, {SB_PAGERIGHT, 0, 2}, {SB_LINERIGHT, 0, 2},
        {SB_THUMBTRACK, 0, 0}, {SB_LINELEFT, 0, 0}, {SB_PAGELEFT, 0, 0}, {SB_THUMBTRACK, 2, 2},
        {SB_THUMBPOSITION, 0, 2}, {SB_ENDSCROLL, 0, 2}, {SB_PAGELEFT, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << s.code << " thumb " << s.thumb);
        // WM_HSCROLL carries the request code in the low word, the thumb position in the high word
        // and the scroll bar's handle in LPARAM.
        list().SendMessage(WM_HSCROLL, static_cast<WPARAM>(MAKELONG(s.code, s.thumb)), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(list().first_visible(), s.first);
        EXPECT_EQ(list().last_visible(), s.first + 2);
        EXPECT_EQ(list().scroll_bar().GetScrollPos(), s.first);
        // Item numbers count from 1 and indexes from 0, hence the extra one.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(list().slot_item(j)->GetNumber(), s.first + j + 1);
        // Items out of view wait outside the list.
        for (int i = 0; i < 5; ++i) {
            if (i >= s.first && i <= s.first + 2)
                continue;
            RECT r;
            item(i).GetWindowRect(&r);
            list().ScreenToClient(&r);
            // A right edge at or below 0 puts the whole item to the left of the list's client
            // area.
            EXPECT_LE(r.right, 0) << i;
        }
    }
}

TEST_F(JobListWindow, EnsureVisibleAndRemovalKeepTheRightItemsInView) {
    open(7);
    // Seven items have the indexes 0 to 6, so 7 is the first one past the end. Both refused calls
    // leave the view at the start.
    EXPECT_FALSE(list().EnsureVisible(7));
    EXPECT_FALSE(list().EnsureVisible(-1));
    // A hidden item becomes the first visible one, near the end the last
    // item goes into the last slot.
    EXPECT_TRUE(list().EnsureVisible(3));
    EXPECT_EQ(list().first_visible(), 3);
    // EnsureVisible also moves the selection to the item it shows, and the old item loses its
    // mark.
    EXPECT_EQ(list().GetSelection(), 3);
    EXPECT_TRUE(item(3).IsSelected());
    EXPECT_FALSE(item(0).IsSelected());
    EXPECT_TRUE(list().EnsureVisible(6));
    // Item 6 cannot become the first one: with three slots the limit is 7 - 3 = 4, which puts it
    // into slot 2.
    EXPECT_EQ(list().first_visible(), 4);
    EXPECT_EQ(list().scroll_bar().GetScrollPos(), 4);
    EXPECT_EQ(list().slot_item(2), &item(6));
    // The last visible item goes while the list shows its end: the view
    // moves one item left.
    window->RemoveJob(*item(6).GetJob());
    EXPECT_EQ(list().GetCount(), 6);
    EXPECT_EQ(list().first_visible(), 3);
    EXPECT_EQ(list().slot_item(0), &item(3));
    EXPECT_EQ(list().slot_item(2), &item(5));
    // The removed item was the selected one, and no neighbour takes over the selection.
    EXPECT_EQ(list().GetSelection(), -1);
    int low = -1, high = -1;
    list().scroll_bar().GetScrollRange(&low, &high);
    // Six items in three slots leave 6 - 3 = 3 scroll positions beyond the first.
    EXPECT_EQ(high, 3);
    while (list().GetCount() > 1) window->RemoveJob(*item(0).GetJob());
    list().scroll_bar().GetScrollRange(&low, &high);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(list().slot_item(0), &item(0));
    // The survivor was number 6 before the loop; each removal in front of it has lowered its
    // number.
    EXPECT_EQ(item(0).GetNumber(), 1);
}

TEST_F(JobListWindow, ClicksSelectOnceAndDoubleClicksOpenRenameOrFrameInformation) {
    open(3);
    // This flag decides which command a double click sends: 32802 for this job, 32803 for one that
    // does not scan to file.
    control.jobs.GetJob(2)->SetScanToFile(1);
    click(item(0).GetSafeHwnd());  // already selected
    // A click on the item that is already selected sends no value, so the control window hears of
    // real changes only.
    EXPECT_TRUE(control.values.empty());
    click(item(1).GetSafeHwnd());
    ASSERT_EQ(control.values.size(), 1u);
    EXPECT_EQ(control.values[0], std::make_pair(20200u, 1));
    EXPECT_TRUE(item(1).IsSelected());
    EXPECT_FALSE(item(0).IsSelected());
    click(item(1).GetSafeHwnd());  // the second press: a double click
    // Still one value: the second press lands on an item that is selected by now, and only the
    // command is added.
    EXPECT_EQ(control.values.size(), 1u);
    EXPECT_EQ(control.dispatched, (std::vector<UINT>{32803}));
    // The first click selects item 2 and sends its index; the second makes it a double click.
    click(item(2).GetSafeHwnd());
    click(item(2).GetSafeHwnd());
    EXPECT_EQ(control.values.back(), std::make_pair(20200u, 2));
    EXPECT_EQ(control.dispatched, (std::vector<UINT>{32803, 32802}));
}

TEST_F(JobListWindow, EveryControlCommandGoesToTheControlWindowWhateverItsCode) {
    open(2);
    const UINT ids[] = {6970, 6971, 7046, 32801, 32802, 32803, 32804};
    std::vector<UINT> wanted;
    for (UINT id : ids) {
        // The notification code must not matter, so each id is sent with several codes. That gives
        // 7 * 3 = 21 commands, expected in exactly this order.
        for (int code : {0, 1, 5}) {
            EXPECT_TRUE(window->OnCmdMsg(id, code, nullptr, nullptr));
            wanted.push_back(id);
        }
    }
    EXPECT_EQ(control.dispatched, wanted);
    // The item list's notice becomes the selected index.
    EXPECT_TRUE(window->OnCmdMsg(20200, 1, nullptr, nullptr));
    // The value is the selected index, 0, and not the notification code 1 passed in above.
    EXPECT_EQ(control.values, (std::vector<std::pair<UINT, int>>{{20200u, 0}}));
    // And a real click on a radio button takes the same way.
    control.dispatched.clear();
    click(window->control(CWndJob::kBatchScanId)->GetSafeHwnd());
    EXPECT_EQ(control.dispatched, (std::vector<UINT>{6971}));
    // Closing is only a request: the window reports it as command 32799 and stays until someone
    // else destroys it.
    platform::PostMessageA(window->GetSafeHwnd(), WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(control.dispatched.back(), 32799u);
    EXPECT_TRUE(platform::IsWindow(window->GetSafeHwnd()));
}

TEST_F(JobListWindow, ButtonsScanTypeAndJobCountFollowTheList) {
    struct Case {
        int jobs;
        bool delete_enabled;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.jobs);
        // The old window has to go before DeleteAll, because its items hold pointers to the jobs
        // being deleted.
        window.reset();
        control.jobs.DeleteAll();
        open(c.jobs);
        // Delete needs at least two jobs, so that one remains. IsWindowEnabled returns a BOOL, and
        // the comparison with 0 turns it into a bool for EXPECT_EQ.
        EXPECT_EQ(window->control(CWndJob::kDeleteId)->IsWindowEnabled() != 0, c.delete_enabled);
        EXPECT_FALSE(window->control(CWndJob::kRenameId)->IsWindowEnabled());
        EXPECT_EQ(text_of(window->control(CWndJob::kTotalId)),
                  CLocalizer().GetText(text::kTextDlgJobTotalJobs) + " " + std::to_string(c.jobs));
    }
    // Three jobs are open here, so Delete was enabled until this direct call turned it off.
    window->EnableDeleteButton(FALSE);
    EXPECT_FALSE(window->control(CWndJob::kDeleteId)->IsWindowEnabled());
    window->EnableRenameButton(TRUE);
    EXPECT_TRUE(window->control(CWndJob::kRenameId)->IsWindowEnabled());

    auto checked = [&](int id) {
        return static_cast<platform::CButton*>(window->control(id))->GetCheck() == BST_CHECKED;
    };
    struct TypeCase {
        int type;
        bool batch;
    };
    // Only 6971 selects batch scanning; other values, here 6970 and 0, fall to multiple scanning.
    // The list switches back and forth so that each button is seen both gaining and losing its
    // check.
    for (const TypeCase t : {TypeCase{6971, true}, TypeCase{6970, false}, TypeCase{6971, true}, TypeCase{0, false}}) {
        SCOPED_TRACE(t.type);
        window->SetScanType(t.type);
        EXPECT_EQ(checked(CWndJob::kBatchScanId), t.batch);
        EXPECT_EQ(checked(CWndJob::kMultipleScanId), !t.batch);
    }

    // Removing the second of three renumbers the rest.
    window->RemoveJob(*control.jobs.GetJob(1));
    ASSERT_EQ(list().GetCount(), 2);
    EXPECT_EQ(item(0).GetNumber(), 1);
    EXPECT_EQ(item(1).GetNumber(), 2);
    // RemoveJob takes away the item alone. The job list still holds three jobs, so the item now at
    // index 1 belongs to job 2, and the total shown counts items.
    EXPECT_EQ(item(1).GetJob(), control.jobs.GetJob(2));
    EXPECT_EQ(text_of(window->control(CWndJob::kTotalId)), CLocalizer().GetText(text::kTextDlgJobTotalJobs) + " 2");
}

TEST_F(JobListWindow, TheSelectedScanToFileJobShowsItsOutputPath) {
    open(3);
    CJob& first = *control.jobs.GetJob(0);
    CJob& second = *control.jobs.GetJob(1);
    first.SetJobPath("C:\\Scans");
    first.SetJobName("page.tif");
    first.SetScanToFile(1);
    second.SetJobPath("C:\\Other\\");
    second.SetJobName("copy.jpg");
    second.SetScanToFile(1);
    platform::CWnd* path = window->control(CWndJob::kJobNameId);
    // The job was changed behind the window's back; selecting it brings the path field and the
    // check box up to date.
    window->SelectJob(0);
    EXPECT_EQ(text_of(path), "C:\\Scans\\page.tif");
    EXPECT_TRUE(static_cast<platform::CButton*>(window->control(CWndJob::kScanToFileId))->GetCheck());
    // Only the selected job's path is shown by a refresh of all.
    list().EnsureVisible(1);
    window->RefreshAllJobs(FALSE);
    // Job 2 comes last and does not scan to file. If a refresh wrote the path of each job in turn,
    // the field would end up empty. The folder's own trailing backslash is not doubled.
    EXPECT_EQ(text_of(path), "C:\\Other\\copy.jpg");
    window->SelectJob(2);
    EXPECT_EQ(text_of(path), "");
    EXPECT_FALSE(static_cast<platform::CButton*>(window->control(CWndJob::kScanToFileId))->GetCheck());
    // Too wide for the field: folders give way to "\...".
    first.SetJobPath("C:\\Scans\\Customer archive of the year\\Spring collection\\Second delivery\\Originals");
    window->SelectJob(0);
    // How many folders fit depends on the font, so only the fixed parts are checked: the drive,
    // the dots and the last 9 characters, which are the backslash and the file name.
    const std::string shown = text_of(path);
    EXPECT_NE(shown.find("\\..."), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, 2), "C:");
    EXPECT_EQ(shown.substr(shown.size() - 9), "\\page.tif");
}

TEST_F(JobListWindow, TheSeparationHostAlwaysScansToFileAndNamesHaveNoExtension) {
    jobs::JobEnvironment environment;
    // Set before open(), so that the window is already created under this environment.
    environment.dururazi_host = true;
    jobs::set_environment_override(&environment);
    open(1);
    auto* box = static_cast<platform::CButton*>(window->control(CWndJob::kScanToFileId));
    // The job itself has not been set to scan to file yet: the check comes from the host and
    // cannot be changed by the user.
    EXPECT_EQ(box->GetCheck(), BST_CHECKED);
    EXPECT_FALSE(box->IsWindowEnabled());
    CJob& job = *control.jobs.GetJob(0);
    job.SetJobPath("/srv/ipm");
    job.SetJobName("plate.tif");
    job.SetScanToFile(1);
    window->SelectJob(0);
    // The extension is dropped from the shown name, and the folder's slashes decide the separator.
    EXPECT_EQ(text_of(window->control(CWndJob::kJobNameId)), "/srv/ipm/plate");
}

TEST_F(JobListWindow, ThumbnailsFollowTheJobAndTheSelectedItemRebuildsAtEachPaint) {
    give_preview();
    open(2);
    // Opening the window renders no thumbnails, even with a preview at hand; RebuildThumbnails has
    // to be called.
    EXPECT_FALSE(window->AreThumbnailsReady());
    // 2 x 1 inches turned a quarter: cut as 1 x 2 inches about its centre.
    CJob& turned = *control.jobs.GetJob(1);
    turned.SetFlipRotateId(6872);
    window->RebuildThumbnails();
    EXPECT_TRUE(window->AreThumbnailsReady());
    ASSERT_NE(item(0).thumbnail(), nullptr);
    ASSERT_NE(item(1).thumbnail(), nullptr);
    // Job 1 spans 1200 to 3600 by 700 to 1900, so its centre is (2400, 1300). Turned, it is 1200
    // wide and 2400 high, which gives 1800 to 3000 by 100 to 2500.
    const RECT cut = item(1).last_document_rect();
    EXPECT_EQ(cut.left, 1800);
    EXPECT_EQ(cut.top, 100);
    EXPECT_EQ(cut.right, 3000);
    EXPECT_EQ(cut.bottom, 2500);

    // The selected item draws its job's latest frame; the other keeps its
    // stored picture until asked.
    control.jobs.GetJob(0)->SetScanRect(2400, 2400, 3600, 3000);
    turned.SetScanRect(0, 0, 1200, 1200);
    // Both items are repainted after both frames changed, so the difference below comes from the
    // selection alone.
    repaint(item(0));
    repaint(item(1));
    EXPECT_EQ(item(0).last_document_rect().left, 2400);
    EXPECT_EQ(item(1).last_document_rect().left, 1800);
    EXPECT_NE(item(1).thumbnail(), nullptr);

    // Red marks the selection, the button face the other item.
    const std::vector<COLORREF> selected = client_pixels(item(0).GetSafeHwnd());
    const std::vector<COLORREF> other = client_pixels(item(1).GetSafeHwnd());
    // Index 0 is the top left pixel, which belongs to the item's border.
    EXPECT_EQ(selected[0], RGB(255, 0, 0));
    EXPECT_EQ(other[0], platform::GetSysColor(COLOR_BTNFACE));
    // The thumbnail is in the picture rectangle: not all button face.
    const platform::CRect picture = item(0).thumbnail_rect();
    const int width = 92;
    // The pixels are stored row by row, so y times the item width of 92 plus x finds the centre of
    // the picture.
    const COLORREF middle = selected[static_cast<size_t>(picture.CenterPoint().y * width + picture.CenterPoint().x)];
    EXPECT_NE(middle, platform::GetSysColor(COLOR_BTNFACE));

    // While a preview runs a painted item drops its picture.
    control::SetPreviewRunning(true);
    repaint(item(0));
    repaint(item(1));
    // Even the selected item, which otherwise renders anew at each paint, is left without a
    // picture.
    EXPECT_EQ(item(0).thumbnail(), nullptr);
    EXPECT_EQ(item(1).thumbnail(), nullptr);
    // The flag is not part of the fixture, so it is put back by hand. In front of :: the name
    // means the namespace, although the fixture has a member called control too.
    control::SetPreviewRunning(false);
}

TEST_F(JobListWindow, RenderingAJobMovesTheImageLibraryOnlyOnceAPreviewFileExists) {
    give_preview();
    open(1);
    // Counts afresh at each call, because the lambda refers to the live command list.
    auto fours = [&] { return std::count(control.commands.begin(), control.commands.end(), 4); };
    item(0).RenderThumbnail();
    // Without a preview file the picture is still made, only the library command 4 is left out.
    EXPECT_EQ(fours(), 0);
    EXPECT_NE(item(0).thumbnail(), nullptr);
    jobs::set_preview_file_written();
    control.commands.clear();
    item(0).RenderThumbnail();
    // The library follows this job first, then the job's picture is
    // rendered into the display buffer with its settings.
    ASSERT_GE(control.commands.size(), 2u);
    // The order matters: rendering with command 3 before command 4 would happen while the library
    // still follows another job. The command list was cleared before this render, so index 0 is
    // its first command.
    EXPECT_EQ(control.commands[0], 4);
    EXPECT_EQ(control.commands[1], 3);
    EXPECT_EQ(fours(), 1);
    EXPECT_NE(item(0).thumbnail(), nullptr);
    // Without a preview image the stored picture goes and nothing is drawn.
    control.preview = nullptr;
    item(0).RenderThumbnail();
    EXPECT_EQ(item(0).thumbnail(), nullptr);
}

TEST_F(JobListWindow, ThumbnailsAreRebuiltUnderAStatusWindowInListOrder) {
    give_preview();
    open(3);
    jobs::set_preview_file_written();
    std::vector<const ScanJob*> order;
    std::vector<bool> status_shown;
    // The callback runs after the command was recorded, so back() is the one being processed.
    // Command 4 comes once for each job and marks when its turn begins.
    control.on_process = [&](ScanJob* record) {
        if (control.commands.back() != 4)
            return;
        order.push_back(record);
        // "#32770" is the window class Windows uses for dialogs; the status window is found by it
        // while the rebuild is still running.
        const HWND status = platform::FindWindowA("#32770", nullptr);
        status_shown.push_back(status != nullptr && platform::IsWindowVisible(status));
    };
    window->RebuildThumbnails();
    ASSERT_EQ(order.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(order[static_cast<size_t>(i)], control.jobs.GetJob(i)->GetScanJob());
        EXPECT_TRUE(status_shown[static_cast<size_t>(i)]);
    }
    // The status window must be gone once the call returns.
    EXPECT_EQ(platform::FindWindowA("#32770", nullptr), nullptr);
    EXPECT_TRUE(window->AreThumbnailsReady());
    // The callback refers to local variables of this test, while control lives on until the
    // fixture is destroyed.
    control.on_process = nullptr;
}

TEST_F(JobListWindow, AJobBorrowsTheCurrentJobsPreviewAndFreesNeitherPointer) {
    open(2);
    CJob& current = *control.jobs.GetCurrent();
    CJob& other = *control.jobs.GetJob(1);
    // This buffer and the path below belong to the test, so a job that freed either of them would
    // damage memory it does not own.
    std::vector<uint8_t> data(64, 0x5A);
    char path[] = "/tmp/preview";
    current.GetScanJob()->RawFilePath = path;
    current.GetScanJob()->Data = data.data();
    window->RefreshJob(other, FALSE, FALSE);
    // EXPECT_EQ on char pointers compares addresses, not texts. That is wanted here: the pointer
    // itself is shared and no copy is made.
    EXPECT_EQ(other.GetScanJob()->RawFilePath, path);
    EXPECT_EQ(other.GetScanJob()->Data, data.data());
    // A job that has a file of its own keeps it.
    char own[] = "/tmp/own";
    other.GetScanJob()->RawFilePath = own;
    window->RefreshJob(other, FALSE, FALSE);
    EXPECT_EQ(other.GetScanJob()->RawFilePath, own);
    // The borrowed pointer is put back so that the job is removed while it still borrows.
    other.GetScanJob()->RawFilePath = path;
    // The borrowing job goes; what it borrowed stays whole.
    window->RemoveJob(other);
    control.jobs.SetCurrent(&other);
    std::unique_ptr<CJob> removed = control.jobs.RemoveCurrent();
    removed.reset();
    EXPECT_EQ(current.GetScanJob()->RawFilePath, path);
    EXPECT_EQ(current.GetScanJob()->Data[63], 0x5A);
    // The current job outlives this test body, so it must not keep pointers to the local path and
    // data.
    current.GetScanJob()->RawFilePath = nullptr;
    current.GetScanJob()->Data = nullptr;
}

TEST_F(JobListWindow, DestroyingTheWindowFreesEveryItem) {
    open(5);
    std::vector<HWND> items;
    // The handles are collected beforehand, because the items can no longer be reached once the
    // list is gone.
    for (int i = 0; i < 5; ++i) items.push_back(item(i).GetSafeHwnd());
    window->DestroyWindow();
    for (HWND each : items) EXPECT_FALSE(platform::IsWindow(each));
    EXPECT_EQ(window->item_list(), nullptr);
    // The object is deleted after its window is already destroyed, which its destructor has to
    // cope with.
    window.reset();
}

class ShortItemList : public WindowTest {};

TEST_F(ShortItemList, AListTooLowForAnItemLaysOutNoSlotsAndDrawsNothing) {
    // At these heights the item area is 0 high, so a slot width taken from it would be 0 and must
    // not be used as a divisor.
    for (int height : {3, 2, 1}) {
        SCOPED_TRACE(height);
        CWndList short_list(&frame, 20200, RECT{});
        ASSERT_TRUE(short_list.Create(platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), "",
                                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, platform::CRect(5, 5, 205, 5 + height),
                                      &frame, 20200));
        auto* thumb = new CWndThumb;
        ASSERT_TRUE(thumb->Create(platform::AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE,
                                  platform::CRect(0, 0, 40, 40), &short_list, 0));
        short_list.Add(thumb);
        EXPECT_EQ(short_list.slot_count(), 0);
        EXPECT_EQ(short_list.slot_item(0), nullptr);
        RECT r;
        thumb->GetWindowRect(&r);
        short_list.ScreenToClient(&r);
        // The item was created at 0, 0 inside the list; adding it without a free slot has moved it
        // out past the top left corner.
        EXPECT_LE(r.right, 0);
        EXPECT_LE(r.bottom, 0);
        // The index is valid, so the call succeeds although there is no slot to show the item in.
        EXPECT_TRUE(short_list.EnsureVisible(0));
        short_list.Invalidate();
        short_list.UpdateWindow();
        // Every pixel outside the scroll bar (which the list's DC leaves
        // out) is the list's own background.
        int seen = 0;
        for (COLORREF pixel : client_pixels(short_list.GetSafeHwnd())) {
            // Pixels that the device context clips away are read as CLR_INVALID and say nothing
            // about the background.
            if (pixel == CLR_INVALID)
                continue;
            ++seen;
            EXPECT_EQ(pixel, platform::GetSysColor(COLOR_BTNFACE));
        }
        // Keeps the loop from passing when it has skipped every pixel. The list is 200 wide, so
        // one full row is the least to expect, which is all there is at height 1.
        EXPECT_GE(seen, 200);
        short_list.Remove(thumb);
        EXPECT_EQ(short_list.GetCount(), 0);
    }
}

}  // namespace
}  // namespace views_test
