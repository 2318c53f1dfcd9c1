// The control window's commands over the real setting dialogs, as a user
// meets them: the reset warning before a new original for several jobs, the
// special scan mode dialog with a mode the output file cannot hold, and the
// job information of the current job.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "open_control_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "recording_child_windows.h"
#include "source/dialogs/dialog_setting_calls.h"
#include "source/dialogs/dlg_job.h"
#include "source/dialogs/dlg_mode.h"
#include "source/dialogs/dlg_warnings.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// Sends command ids to the control window while scripted steps play the user in the real dialogs
// those commands open. A test queues its Step and Answer first and then calls Command, which
// returns only when the dialog has closed, so whatever a test reads from a dialog is captured
// inside the step. The outcome is judged by the command's result, the jobs and the responder's
// records. The warning's switched-off state outlives a dialog, so it is reset before and after
// each test.
class SettingDialogsAtWork : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        CDlgMsg::reset_shared_state();
        Control().SetSettingDialogs(&DialogSettings());
        Control().SetChildWindows(m_windows.windows());
        platform::responder_clear();
    }
    void TearDown() override {
        // Detaching needs a control window that still exists; m_windows goes with the fixture and
        // must not stay installed.
        if (GetControlWindow() != nullptr) {
            Control().SetSettingDialogs(nullptr);
            Control().SetChildWindows(ChildWindows{});
        }
        CDlgMsg::reset_shared_state();
        platform::responder_clear();
        OpenControlWindow::TearDown();
    }
    // SendMessage runs the handler before it returns, so the value is the command's own result: 1
    // when carried out, 0 when abandoned or refused.
    LRESULT Command(UINT id) { return platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, id, 0); }
    static size_t Count(const char* kind) { return responder_records(kind).size(); }
    static std::string ItemText(HWND dialog, int id) {
        char text[256] = "";
        platform::GetWindowTextA(platform::GetDlgItem(dialog, id), text, sizeof text);
        return text;
    }
    // GetWindowRect gives screen coordinates, so the click lands on the middle of the control as
    // real input would, instead of setting the button's state directly.
    static void Click(HWND dialog, int id) {
        RECT r{};
        platform::GetWindowRect(platform::GetDlgItem(dialog, id), &r);
        platform::inject_left_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void Step(std::function<void(HWND)> action) {
        platform::responder_script_step(platform::responder_kind::kDialog, {std::move(action), nullptr, 0});
    }
    static void Answer(int answer) { platform::responder_script(platform::responder_kind::kDialog, answer); }
    void UseJobs(int count) {
        Jobs().DeleteAll();
        for (int i = 0; i < count; ++i)
            Jobs().Add(std::make_unique<CJob>());
    }
    std::vector<int> Originals() {
        std::vector<int> originals;
        for (int i = 0; i < Jobs().GetCount(); ++i)
            originals.push_back(Jobs().GetJob(i)->GetOriginal());
        return originals;
    }

    RecordingChildWindows m_windows;
};

// The feeder needs no transparency unit, so only the warning can stop it.
constexpr UINT kFeeder = 32812;
constexpr UINT kFlatbed = 32810;

TEST_F(SettingDialogsAtWork, OneJobIsNeverWarnedOfAReset) {
    UseJobs(1);
    EXPECT_EQ(Command(kFeeder), 1);
    EXPECT_EQ(Originals(), std::vector<int>{int{kFeeder}});
    EXPECT_EQ(Count(platform::responder_kind::kDialog), 0u);
    EXPECT_EQ(Count(platform::responder_kind::kMessageBeep), 0u);
}

TEST_F(SettingDialogsAtWork, TheResetWarningBeepsAndOnceSwitchedOffStaysOff) {
    // The tick decides whether the next change asks again, the answer only whether this one goes
    // through: ticked with Cancel leaves both jobs on 32810, yet the following change shows no
    // dialog.
    const struct {
        const char* what;
        bool tick;
        int answer;
        LRESULT result;
        int original_after;
        size_t dialogs_next;  // shown by the next change of original
    } cases[] = {
        {"Cancel abandons the change", false, IDCANCEL, 0, kFlatbed, 1},
        {"OK goes on", false, IDOK, 1, kFeeder, 1},
        {"ticked, then Cancel", true, IDCANCEL, 0, kFlatbed, 0},
        {"ticked, then OK", true, IDOK, 1, kFeeder, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A ticked case leaves the warning off, so each case has to switch it on again.
        CDlgMsg::reset_shared_state();
        UseJobs(2);
        platform::responder_clear();
        std::string text;
        Step([&](HWND d) {
            text = ItemText(d, CDlgMsg::kIdText);
            if (c.tick)
                Click(d, CNeverShowDialog::kIdNeverShow);
        });
        Answer(c.answer);
        EXPECT_EQ(Command(kFeeder), c.result);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(Originals(), (std::vector<int>{c.original_after, c.original_after}));
        EXPECT_EQ(Count(platform::responder_kind::kDialog), 1u);
        EXPECT_EQ(Count(platform::responder_kind::kMessageBeep), 1u);
        EXPECT_EQ(text, CLocalizer().GetText(text::kTextResetJobWarning));
        // The next change: asked again only while the warning is on.
        platform::responder_clear();
        Answer(IDOK);
        // Picks the original the jobs do not have, so the command is a real change: after Cancel
        // they are still on 32810 and 32812 is sent, after OK the reverse.
        const UINT next = c.original_after == int{kFeeder} ? kFlatbed : kFeeder;
        EXPECT_EQ(Command(next), 1);
        EXPECT_EQ(Count(platform::responder_kind::kDialog), c.dialogs_next);
        EXPECT_EQ(Count(platform::responder_kind::kMessageBeep), c.dialogs_next);
        platform::responder_clear();
    }
}

TEST_F(SettingDialogsAtWork, ALineArtModeForAJpegFileIsRefusedAndTheJobKept) {
    Job().SetFileFormat(1, 0);
    ASSERT_EQ(Job().SetScanMode(job_ids::kModeRgb), 1);
    Job().SetFileFormat(5, 3);
    // The copy is taken before the dialog opens, to show that a refusal changes none of the
    // compared settings.
    const CJob before(Job());
    int opened = 0;
    Step([&](HWND d) {
        // A mode's radio button has the id mode plus kRadioOffset. The loop keeps the checked
        // mode; opened stays 0 if none is checked.
        for (int mode = CDlgMode::kFirstMode; mode <= CDlgMode::kLastMode; ++mode)
            opened = platform::IsDlgButtonChecked(d, mode + CDlgMode::kRadioOffset) ? mode : opened;
        Click(d, 6253 + CDlgMode::kRadioOffset);
    });
    Answer(IDOK);
    EXPECT_EQ(Command(32835), 0);
    EXPECT_EQ(opened, 6247);
    EXPECT_TRUE(Job().same_settings(before));
    const auto boxes = responder_records(platform::responder_kind::kMessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TextOrGenericError(text::kTextMsgInvalidFileFormat));
}

// Follows the choice down to the scan record: radio button 6249 must give the grey image kind and
// channel 2, not just a new scan mode in the job.
TEST_F(SettingDialogsAtWork, AGreyChannelChosenInTheDialogReachesTheRecord) {
    Job().SetFileFormat(1, 0);
    ASSERT_EQ(Job().SetScanMode(job_ids::kModeRgb), 1);
    Step([](HWND d) { Click(d, 6249 + CDlgMode::kRadioOffset); });
    Answer(IDOK);
    EXPECT_EQ(Command(32835), 1);
    EXPECT_EQ(Job().GetScanMode(), 6249);
    EXPECT_EQ(Job().GetScanJob()->ImageKind, uint32_t{QV_IMAGE_GREY});
    EXPECT_EQ(Job().GetScanJob()->GreyChannel, 2u);
}

TEST_F(SettingDialogsAtWork, JobInformationShowsTheCurrentJob) {
    Job().SetJobName("Hafen.tif");
    std::string name;
    // Read while the dialog is open, as its controls are gone once Command returns. Hafen.tif is
    // shown without its extension.
    Step([&](HWND d) { name = ItemText(d, CDlgJob::kIdName); });
    Answer(IDOK);
    EXPECT_EQ(Command(32803), 1);
    EXPECT_EQ(name, "Hafen");
}

}  // namespace
}  // namespace twain_test
