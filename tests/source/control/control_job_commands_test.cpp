// The commands that change what is scanned, as the windows send them: a new
// original (for one job or, confirmed, for all), a new scan mode with its
// warnings and questions, a new operator mode, frame delete and Preview
// with Ctrl over a holder.
#include <gtest/gtest.h>

#include "fake_engine.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/win/clock.h"
#include "open_control_window.h"
#include "platform/win/responder.h"
#include "recording_child_windows.h"
#include "recording_setting_dialogs.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/control/ventora_control.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// The modules not built yet, answering as a test says and counting asks.
class ScriptedModules : public DeferredModuleCalls {
public:
    // Handed back unchanged by FindSrgbProfile. At 0 the sRGB command warns and keeps the old
    // mode, at 1 it goes through.
    int srgb_found = 0;
    int FindSrgbProfile() override { return srgb_found; }
};

// Puts the scripted modules, dialogs and child windows into the open control window, then drives
// it through WM_COMMAND just as its own windows would. The window is given pointers to the
// fixture's members, so they are taken out again before the fixture ends.
class JobCommands : public FullControlWindow {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        // An ASSERT in the base SetUp only returns from that function. Without this check the
        // lines below would go on to use a control window that may not have opened.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        Control().SetDeferredModules(&m_modules);
        Control().SetSettingDialogs(&m_dialogs);
        Control().SetChildWindows(m_windows.windows());
    }
    void TearDown() override {
        // The window can be missing when SetUp failed or a test closed the source, and then there
        // is nothing to detach from. Detaching comes before the base TearDown, while the window
        // still exists.
        if (GetControlWindow() != nullptr) {
            Control().SetDeferredModules(nullptr);
            Control().SetSettingDialogs(nullptr);
            Control().SetChildWindows(ChildWindows{});
        }
        // The key state lives outside the fixture, so a Ctrl left down by one test would change
        // what Preview does in the next.
        platform::set_key_state(VK_CONTROL, false);
        FullControlWindow::TearDown();
    }
    // SendMessageA returns after the command has been handled, so its result and its effects can
    // be checked at once.
    LRESULT Command(UINT id) { return platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, id, 0); }
    // Sets or clears bit 0x02 of InquiryByte1 and leaves the other bits alone, since the
    // capabilities are shared state that other code reads too.
    static void SetTransparencyReady(bool ready) {
        uint8_t& byte = CScannerModel::state().capabilities.InquiryByte1;
        byte = static_cast<uint8_t>(ready ? byte | 0x02 : byte & ~0x02);
    }
    // Texts of the message boxes recorded since the last responder_clear, oldest first. Each case
    // clears the records first, or it would count the boxes of the case before.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            texts.push_back(box.text);
        return texts;
    }

    ScriptedModules m_modules;
    RecordingSettingDialogs m_dialogs;
    RecordingChildWindows m_windows;
};

// A refused command returns 0 and leaves each job at 32810, the original a new job starts with.
// The confirmation is asked only when there are several jobs and the original really changes, so
// the last case with two jobs asks nothing.
TEST_F(JobCommands, ANewOriginalNeedsAReadyUnitAndForSeveralJobsAConfirmation) {
    struct Case {
        const char* what;
        bool ready;
        int jobs;
        int confirm;
        UINT command;
        LRESULT result;
        int original_after;  // of every job
        int confirms_asked;
        int warning;  // 0: none
    };
    const Case cases[] = {
        {"unit not ready", false, 1, 1, 32811, 0, 32810, 0, text::kTextMsgUTANotReady},
        {"the feeder needs no unit", false, 1, 1, 32812, 1, 32812, 0, 0},
        {"one job", true, 1, 1, 32811, 1, 32811, 0, 0},
        {"two jobs, not confirmed", true, 2, 0, 32811, 0, 32810, 1, 0},
        {"two jobs, confirmed", true, 2, 1, 32811, 1, 32811, 1, 0},
        {"the same original", true, 2, 1, 32810, 1, 32810, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTransparencyReady(c.ready);
        Jobs().DeleteAll();
        for (int i = 0; i < c.jobs; ++i)
            Jobs().Add(std::make_unique<CJob>());
        // A fresh script drops the calls recorded by the previous case, so the size of given
        // counts this case alone.
        m_dialogs.jobs_reset = ScriptedDialog<NoValues>{};
        m_dialogs.jobs_reset.Answer(c.confirm != 0 ? IDOK : IDCANCEL);
        platform::responder_clear();
        EXPECT_EQ(Command(c.command), c.result);
        for (int i = 0; i < c.jobs; ++i)
            EXPECT_EQ(Jobs().GetJob(i)->GetOriginal(), c.original_after);
        EXPECT_EQ(static_cast<int>(m_dialogs.jobs_reset.given.size()), c.confirms_asked);
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.warning != 0 ? 1u : 0u);
        if (c.warning != 0)
            EXPECT_EQ(boxes[0], TextOrGenericError(c.warning));
    }
    // A holder is previewed whole: the transparency area, "Max. Area".
    SetTransparencyReady(true);
    Jobs().DeleteAll();
    Jobs().Add(std::make_unique<CJob>());
    // Starts from another size, so that reading 32787 afterwards shows the command changed it.
    Control().SetPreviewSizeId(32785);
    EXPECT_EQ(Command(32818), 1);
    EXPECT_EQ(Control().GetPreviewSizeId(), 32787);
    const RECT area = CScannerModel().GetScanArea1200(CScannerModel::kKindTransparency, FALSE);
    EXPECT_EQ(Control().GetPreviewRect().right, area.right);
    EXPECT_EQ(Control().GetPreviewRect().bottom, area.bottom);
}

// The first table covers changes that go through or are declined, the second covers those undone
// because no usable output file results. The command returns 1 either way, so the mode has to be
// read back to tell them apart.
TEST_F(JobCommands, AScanModeChangeWarnsAsksAndResetsWhatTheModeCannotHave) {
    struct Case {
        const char* what;
        int operator_type;
        int srgb_found;
        int box_answer;  // 0: no box expected
        UINT command;
        int mode_after;
        BOOL scan_to_file_after;
        int warning;  // 0: none
    };
    const Case cases[] = {
        {"sRGB without its profile", 6942, 0, 0, 32828, 32826, 0, text::kTextProfileXNotFound},
        {"sRGB with it", 6942, 1, 0, 32828, 32828, 0, 0},
        {"CIE Lab, not to a file", 6942, 1, IDCANCEL, 32829, 32826, 0, 0},
        {"CIE Lab, to a file", 6942, 1, IDOK, 32829, 32829, 1, 0},
        {"grey", 6940, 0, 0, 32830, 32830, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control().SetOperatorType(c.operator_type);
        // Every case starts from mode 32826, not written to a file and with a brightness of 30, so
        // that both a kept mode and a brightness reset to 0 can be seen.
        ASSERT_EQ(Job().SetScanMode(32826), 1);
        Job().SetScanToFile(0);
        Job().SetBrightness(30);
        m_modules.srgb_found = c.srgb_found;
        platform::responder_clear();
        // An answer is scripted only where a question is expected: IDOK turns on scanning to a
        // file and takes the mode, IDCANCEL keeps the old mode.
        if (c.box_answer != 0)
            platform::responder_script(platform::responder_kind::kMessageBox, c.box_answer);
        EXPECT_EQ(Command(c.command), 1);
        EXPECT_EQ(Job().GetScanMode(), c.mode_after);
        EXPECT_EQ(Job().IsScanToFile(), c.scan_to_file_after);
        const std::vector<std::string> boxes = Boxes();
        if (c.warning != 0) {
            ASSERT_EQ(boxes.size(), 1u);
            // The warning is a pattern with a place for a value, so the expected text is filled in
            // with the profile's name.
            EXPECT_EQ(boxes[0], FormatTextWithValue(TextOrGenericError(c.warning), "sRGB"));
        } else {
            EXPECT_EQ(boxes.size(), c.box_answer != 0 ? 1u : 0u);
        }
        if (c.mode_after != 32826)
            EXPECT_EQ(Job().GetBrightness(), 0);
    }
    // The output-file dialog is not built: cancelled, each change is undone.
    struct Refusal {
        const char* what;
        int format;
        BOOL to_file;
        bool file_exists;
        int box_answer;
        UINT command;
        int warning;
    };
    const Refusal refusals[] = {
        {"CIE Lab over a file that exists", 1, 0, true, IDOK, 32829, text::kTextMsgJobNameExist},
        {"line art into a JPEG file", 5, 1, false, 0, 32831, text::kTextMsgInvalidFileFormat},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        Control().SetOperatorType(r.command == 32829 ? 6942 : 6940);
        ASSERT_EQ(Job().SetScanMode(32826), 1);
        Job().SetJobPath(m_folder->scratch_path());
        Job().SetJobName("taken.tif");
        Job().SetFileFormat(r.format, 0);
        Job().SetScanToFile(r.to_file);
        // The job's path and name already point at this file, so its presence alone is what makes
        // the name taken.
        if (r.file_exists)
            ASSERT_TRUE(m_folder->write_scratch_file("taken.tif", "kept"));
        platform::responder_clear();
        if (r.box_answer != 0)
            platform::responder_script(platform::responder_kind::kMessageBox, r.box_answer);
        EXPECT_EQ(Command(r.command), 1);
        EXPECT_EQ(Job().GetScanMode(), 32826);
        EXPECT_EQ(Job().IsScanToFile(), r.to_file);
        const std::vector<std::string> boxes = Boxes();
        // In the CIE Lab case the question about writing to a file comes before the warning, so
        // the last box is compared, not the first.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), TextOrGenericError(r.warning));
    }

    // Line art: no rotation, the normal orientation and the frame tool.
    Control().SetOperatorType(6940);
    // With no output file the format cannot refuse line art, as it did for JPEG in the table
    // above.
    Job().SetScanToFile(0);
    Job().SetFileFormat(1, 0);
    // The rotation and the orientation start away from their neutral values, so the checks below
    // prove that line art resets them.
    Job().SetRotation(12.0f);
    Job().SetFlipRotateId(6873);
    m_windows.log.clear();
    EXPECT_EQ(Command(32831), 1);
    EXPECT_EQ(Job().GetScanMode(), 32831);
    EXPECT_EQ(Job().GetRotation(), 0.0f);
    EXPECT_EQ(Job().GetFlipRotateId(), 6871);
    EXPECT_EQ(Control().GetToolCommand(), 6820);
    EXPECT_EQ(m_windows.count("SelectTool 6820"), 1);
    // The child windows are given the mode as 2, not as the command id 32831.
    EXPECT_EQ(m_windows.count("SetScanMode 2"), 1);
}

TEST_F(JobCommands, AToolCommandIsKeptAndPressesItsButton) {
    for (UINT tool : {6823u, 6826u, 6820u}) {
        m_windows.log.clear();
        EXPECT_EQ(Command(tool), 1);
        EXPECT_EQ(Control().GetToolCommand(), static_cast<int>(tool));
        EXPECT_EQ(m_windows.count("SelectTool " + std::to_string(tool)), 1);
    }
    // Next to the range: no tool.
    EXPECT_EQ(Control().GetToolCommand(), 6820);
    Command(6827);
    EXPECT_EQ(Control().GetToolCommand(), 6820);
}

// The preview goes when 6941 is entered or left with original 32813. It stays with original 32810,
// and also when the change to 6942 is refused and the mode remains 6940.
TEST_F(JobCommands, LeavingTheSeparationModeWithANegativeDiscardsThePreview) {
    struct Case {
        int from, to;
        int original;
        bool preview_kept;
        int mode_after;
    };
    // Without a scanner and its profiles VentoraMatch is refused.
    const Case cases[] = {
        {6941, 6940, 32813, false, 6940},
        {6940, 6941, 32813, false, 6941},
        {6941, 6940, 32810, true, 6940},
        {6940, 6942, 32813, true, 6940},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " with " << c.original);
        Control().SetOperatorType(c.from);
        Job().SetOriginal(c.original);
        // Made anew for each case, because the case before may have discarded it.
        ASSERT_TRUE(Control().GetPreviewImage()->Create(small_rgb_header(12, 2)));
        EXPECT_EQ(Command(static_cast<UINT>(c.to)), 1);
        if (c.to == 6941 && GetControlWindow()->GetOperatorType() != 6941)
            continue;  // the separation program is not installed here
        EXPECT_EQ(Control().GetOperatorType(), c.mode_after);
        EXPECT_EQ(!Control().GetPreviewImage()->IsEmpty(), c.preview_kept);
        EXPECT_EQ(Job().GetScanJob()->ColorMatch, c.mode_after == 6942 ? 1 : 0);
    }
}

// A lone job is never deleted: the command still returns 1, but the list keeps its job and no
// window is told to remove one.
TEST_F(JobCommands, FrameDeleteNeedsAnotherJobAndSettlesTheNextCurrentOne) {
    EXPECT_EQ(Command(32804), 1);
    EXPECT_EQ(Jobs().GetCount(), 1);
    EXPECT_EQ(m_windows.count("RemoveJob"), 0);

    // The list owns the job. The plain pointer stays usable below because the delete command takes
    // a different job.
    CJob* line_art = Jobs().Add(std::make_unique<CJob>());
    ASSERT_EQ(line_art->SetScanMode(32831), 1);
    // A turn that line art does not keep, so that 6871 after the delete shows the job was settled
    // when it became current.
    line_art->SetFlipRotateId(6874);
    Jobs().Add(std::make_unique<CJob>());
    ASSERT_EQ(Jobs().GetCount(), 3);
    EXPECT_EQ(Command(32804), 1);
    ASSERT_EQ(Jobs().GetCount(), 2);
    // The previous job is current: line art settles to no turn.
    EXPECT_EQ(Control().GetCurrentJob(), line_art);
    EXPECT_EQ(line_art->GetFlipRotateId(), 6871);
    EXPECT_EQ(Control().GetToolCommand(), 6820);
    EXPECT_EQ(m_windows.count("RemoveJob"), 1);
}

// The preview is kept only when Ctrl is down, the original is a holder (32818 or 32823 here) and
// there is a preview to keep. Each of the last three cases drops one of these conditions and must
// start a new preview.
TEST_F(JobCommands, CtrlPreviewOverAHolderKeepsItsPreview) {
    const BufferFileHeader header = small_rgb_header(12, 2);
    struct Case {
        bool control_down;
        int original;
        bool with_preview;
        bool started;  // a new preview was asked of the engine
    };
    const Case cases[] = {
        {true, 32818, true, false},
        {true, 32823, true, false},
        {true, 32818, false, true},
        {true, 32810, true, true},
        {false, 32818, true, true},
    };
    // Stops the fake engine from playing a preview by itself, so a started one runs until the test
    // ends it.
    fake_preview_script().plays = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control_down << " " << c.original << " " << c.with_preview);
        Job().SetOriginal(c.original);
        if (c.with_preview)
            ASSERT_TRUE(Control().GetPreviewImage()->Create(header));
        else
            Control().GetPreviewImage()->Create(BufferFileHeader{});
        platform::set_key_state(VK_CONTROL, c.control_down);
        // The request log grows over all the cases, so a new request shows as a longer log, not as
        // a log that is not empty.
        const size_t asked_before = fake_preview_log().requests.size();
        EXPECT_EQ(Command(6930), 1);
        const bool started = fake_preview_log().requests.size() > asked_before;
        EXPECT_EQ(started, c.started);
        if (!started) {
            EXPECT_EQ(!Control().GetPreviewImage()->IsEmpty(), c.with_preview);
            continue;
        }
        // The engine is left silent: the test ends the preview.
        control::PreviewNotify(nullptr, 0, NOTIFY_PREVIEW_DONE);
        // Handles messages until the window has seen the end of the preview, for at most five
        // seconds. Going on earlier would send the next Preview command while this one still runs.
        ASSERT_TRUE(platform::run_until([&] { return !Control().IsPreviewRunning(); },
                                        platform::Clock::now_ms() + 5000));
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace twain_test
