// The control window's dialog commands, each through a scripted modal run:
// what the dialog is given of the job and the preferences, what a confirmed
// dialog changes, and that a cancelled one changes nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

#include "open_control_window.h"
#include "platform/win/responder.h"
#include "recording_child_windows.h"
#include "recording_setting_dialogs.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// Binary mode keeps the bytes as they are on disk, so two saved files can be compared exactly. A
// file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the whole record, padding included, so one comparison covers every field without naming
// them. The copy is needed because GetScanJob hands out a pointer, and the caller wants the bytes
// as they were before a command ran.
std::vector<uint8_t> record_bytes(const ScanJob& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

// The offset is in bytes and must leave four bytes before the end of the record. The memcpy reads
// the word in the machine's own byte order and needs no aligned address.
uint32_t record_u32(const ScanJob& record, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof value);
    return value;
}

// A mode the job's format cannot hold is refused by SetScanMode; TIFF holds
// every mode, so the mode goes in first and the format after.
void set_mode_and_format(CJob& job, int mode, int format, int jpeg_option) {
    // The job may still carry the format of an earlier case. With JPEG (5) left in place, line art
    // would be refused, so the job goes to TIFF (1) before the mode is set.
    job.SetFileFormat(1, jpeg_option);
    // A failed ASSERT returns from this helper alone: the format below is then not set, while the
    // calling test runs on.
    ASSERT_EQ(job.SetScanMode(mode), 1) << mode;
    job.SetFileFormat(format, jpeg_option);
}

// Puts scripted dialogs and recording child windows behind the real control, so a command runs
// through DispatchCommand with nobody at the screen. A test queues an answer, dispatches the
// command, and then reads the values the dialog was given, the calls the windows received, and the
// job. The control is handed a pointer to m_dialogs, so both recorders are members and live until
// TearDown has detached them.
class DialogCommands : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        // A fatal failure in the base SetUp only returns from that function. The check stops here
        // too, before Control() is used on a window that may not have opened.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        Control().SetSettingDialogs(&m_dialogs);
        Control().SetChildWindows(m_windows.windows());
        // The output file test switches the operator type, so the value found here is put back in
        // TearDown.
        m_operator_type = Control().GetOperatorType();
        platform::responder_clear();
    }
    // Takes the recorders away from the control before the fixture destroys them. The window is
    // checked first because there is nothing to detach from once it is gone. The base TearDown
    // runs last, as the lines before it still need the control.
    void TearDown() override {
        if (GetControlWindow() != nullptr) {
            Control().SetSettingDialogs(nullptr);
            Control().SetChildWindows(ChildWindows{});
            Control().SetOperatorType(m_operator_type);
        }
        platform::responder_clear();
        OpenControlWindow::TearDown();
    }
    // The texts of the message boxes recorded since the last responder_clear, so a test with
    // several cases has to clear between them to count one case alone.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            texts.push_back(box.text);
        return texts;
    }
    // Counts since the last responder_clear. The cast lets the result be compared with signed
    // expected counts.
    static int Beeps() {
        return static_cast<int>(responder_records(platform::responder_kind::kMessageBeep).size());
    }
    // Has the control save its preferences to a scratch file and reads that back, so two snapshots
    // can be compared without listing the settings. The name is appended directly to the scratch
    // path, and the two snapshots of a case use different names.
    std::string PreferencesBytes(const char* name) {
        const std::string path = m_folder->scratch_path() + name;
        Control().Save(path.c_str(), "Setting");
        return read_file(path);
    }
    // A job whose every field the dialogs touch holds a value of its own.
    void GiveJobDistinctValues() {
        CJob& job = Job();
        set_mode_and_format(job, job_ids::kModeRgb, 2, 4);
        // The three numbers differ so that a mixed-up slot shows. The slot ids run in the order of
        // the values: 32842, chosen below, stands for 87, and 32843 would stand for 133.
        job.SetCustomDescreenLpi(61, 87, 133);
        job.SetDescreenId(32842);
        job.SetCustomResDpi(333, 777, 1111);
        // Picks the second of the three custom resolutions, so the job scans at 777 until a test
        // changes the slot or its value.
        job.SetResolutionId(6307);
        job.SetUsmWeight(37);
        job.SetFilterId(6492);
        job.UpdateFlipRotate(6873);
        job.SetRotation(3.0f);
        job.SetScanRect(1300, 1700, 5100, 4300);
        job.SetJobPath(m_folder->scratch_path());
        job.SetJobName("kept.pcx");
        // This rectangle is 2400 wide (2500 - 100) and 3100 high, the current size the preview
        // size dialog is expected to open with. Its left edge of 100 is neither the origin nor the
        // result of an alignment.
        Control().SetPreviewRect(RECT{100, 0, 2500, 3100});
        Control().SetPreviewAlignId(22224);
        Control().SetPreviewSizeId(32783);
    }

    RecordingSettingDialogs m_dialogs;
    RecordingChildWindows m_windows;
    int m_operator_type = 0;
};

// Each case compares the job's settings, the bytes of its record, the saved preferences and the
// number of jobs before and after the command. Two cases differ from the rest: job information is
// answered with OK, because that dialog works on a copy, and the last one scripts no answer, which
// has to count as a cancel.
TEST_F(DialogCommands, ACancelledDialogLeavesJobPreferencesAndRecordAlone) {
    // The user changes everything the dialog offers, then cancels.
    struct Case {
        const char* what;
        UINT command;
        std::function<void()> script;
    };
    auto& d = m_dialogs;
    const Case cases[] = {
        {"custom descreen", 32840,
         [&] {
             d.descreen.Answer(IDCANCEL, [](DescreenDialogValues& v) {
                 v.selected_slot = 32841;
                 v.values = {40, 50, 60};
             });
         }},
        {"custom resolution", 6305,
         [&] {
             d.resolution.Answer(IDCANCEL, [](ResolutionDialogValues& v) {
                 v.selected_slot = 6308;
                 v.values = {100, 200, 300};
             });
         }},
        {"unsharp mask", 32849,
         [&] {
             d.unsharp_mask.Answer(IDCANCEL, [](UnsharpMaskDialogValues& v) {
                 v.filter_id = 6493;
                 v.strength = 90;
             });
         }},
        {"rotate and flip", 6870, [&] { d.rotate_flip.Answer(IDCANCEL, [](auto& v) { v.orientation_id = 6878; }); }},
        {"new frame", 32800,
         [&] {
             d.new_frame.Answer(IDCANCEL, [](FrameDialogValues& v) {
                 v.frame = RECT{10, 20, 900, 800};
                 v.angle = 12.0f;
             });
         }},
        {"preview size", 32788,
         [&] {
             d.preview_size.Answer(IDCANCEL, [](PreviewSizeDialogValues& v) {
                 v.current = SIZE{1000, 1000};
                 v.alignment = 22222;
             });
         }},
        {"special scan mode", 32835, [&] { d.scan_mode.Answer(IDCANCEL, [](auto& v) { v.mode = 6251; }); }},
        {"output file", 32802,
         [&] {
             d.output_file.Answer(IDCANCEL, [](OutputFileDialogValues& v) {
                 v.path = "/elsewhere/new.tif";
                 v.filter_index = 2;
             });
         }},
        {"job information", 32803, [&] { d.job_info.Answer(IDOK); }},
        {"nothing scripted", 32840, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GiveJobDistinctValues();
        // Assigning replaces the contents and not the object, so the reference d and the pointer
        // held by the control stay good. It has to come before the script, whose queued answer it
        // would wipe, and it sets the run count back to zero.
        m_dialogs = RecordingSettingDialogs{};
        c.script();
        // The snapshots are taken after the job got its values and before the command, so whatever
        // differs later was done by the command.
        const CJob before(Job());
        const std::vector<uint8_t> record = record_bytes(*Job().GetScanJob());
        const std::string preferences = PreferencesBytes("before.ini");
        const int jobs = Jobs().GetCount();

        const BOOL result = Control().DispatchCommand(c.command);

        // These give no answer: handled, whatever the user did.
        const bool answers = c.command != 32803 && c.command != 6870 && c.command != 32800;
        EXPECT_EQ(result, answers ? 0 : 1);
        // Shows that the dialog really ran. If the command had returned early, the comparisons
        // below would pass without testing the cancel.
        EXPECT_EQ(m_dialogs.total_runs(), 1u);
        EXPECT_EQ(Jobs().GetCount(), jobs);
        EXPECT_TRUE(Job().same_settings(before));
        EXPECT_EQ(record_bytes(*Job().GetScanJob()), record);
        EXPECT_EQ(PreferencesBytes("after.ini"), preferences);
        EXPECT_TRUE(Boxes().empty());
    }
}

// No answer is scripted, so each dialog records what it was given and changes nothing. That lets
// all five commands run on the same job and the recorded values be checked together after the
// loop.
TEST_F(DialogCommands, EachDialogIsGivenTheJobsValuesOverTheControlWindow) {
    GiveJobDistinctValues();
    const struct {
        const char* what;
        UINT command;
        // Both are functions because the table is built before any dialog has run. They are called
        // after the dispatch, and parents.at(0) comes after the ASSERT on the number of runs.
        std::function<size_t()> runs;
        std::function<platform::CWnd*()> parent;
    } cases[] = {
        {"descreen", 32840, [&] { return m_dialogs.descreen.given.size(); },
         [&] { return m_dialogs.descreen.parents.at(0); }},
        {"resolution", 6305, [&] { return m_dialogs.resolution.given.size(); },
         [&] { return m_dialogs.resolution.parents.at(0); }},
        {"unsharp mask", 32849, [&] { return m_dialogs.unsharp_mask.given.size(); },
         [&] { return m_dialogs.unsharp_mask.parents.at(0); }},
        {"rotate and flip", 6870, [&] { return m_dialogs.rotate_flip.given.size(); },
         [&] { return m_dialogs.rotate_flip.parents.at(0); }},
        {"scan mode", 32835, [&] { return m_dialogs.scan_mode.given.size(); },
         [&] { return m_dialogs.scan_mode.parents.at(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Control().DispatchCommand(c.command);
        ASSERT_EQ(c.runs(), 1u);
        // Without a preview frame the control window owns the dialog.
        EXPECT_EQ(c.parent(), static_cast<platform::CWnd*>(&Control()));
    }
    const DescreenDialogValues& descreen = m_dialogs.descreen.given[0];
    EXPECT_EQ(descreen.max_lpi, 400);
    EXPECT_EQ(descreen.min_lpi, 35);
    EXPECT_EQ(descreen.selected_slot, 32842);
    EXPECT_EQ(descreen.values, (std::array<int, 3>{61, 87, 133}));
    EXPECT_EQ(descreen.help_topic, 4010);
    const ResolutionDialogValues& resolution = m_dialogs.resolution.given[0];
    EXPECT_EQ(resolution.max_resolution, 9600);
    EXPECT_EQ(resolution.selected_slot, 6307);
    EXPECT_EQ(resolution.values, (std::array<int, 3>{333, 777, 1111}));
    EXPECT_EQ(resolution.help_topic, 4009);
    const UnsharpMaskDialogValues& unsharp = m_dialogs.unsharp_mask.given[0];
    EXPECT_EQ(unsharp.filter_id, 6492);
    EXPECT_EQ(unsharp.strength, 37);
    EXPECT_EQ(unsharp.help_topic, 4011);
    EXPECT_EQ(m_dialogs.rotate_flip.given[0].help_topic, 4023);
    EXPECT_EQ(m_dialogs.scan_mode.given[0].mode, job_ids::kModeRgb);
    EXPECT_EQ(m_dialogs.scan_mode.given[0].help_topic, 4008);
}

// Each answer changes the chosen slot and the values together. The job starts on descreen slot
// 32842 with 61, 87 and 133, so a ruling of 143 needs both the new slot and the new values: the
// old values would give 133 and another slot 71 or 97. In the same way, 444 is the first new
// resolution, picked by 6306.
TEST_F(DialogCommands, ConfirmedDescreenResolutionAndOrientationReachJobAndRecord) {
    GiveJobDistinctValues();
    m_dialogs.descreen.Answer(IDOK, [](DescreenDialogValues& v) {
        v.selected_slot = 32843;
        v.values = {71, 97, 143};
    });
    m_dialogs.resolution.Answer(IDOK, [](ResolutionDialogValues& v) {
        v.selected_slot = 6306;
        v.values = {444, 888, 1212};
    });
    m_dialogs.rotate_flip.Answer(IDOK, [](RotateFlipDialogValues& v) { v.orientation_id = 6876; });

    EXPECT_EQ(Control().DispatchCommand(32840), 1);
    EXPECT_EQ(Job().GetDescreenId(), 32843);
    EXPECT_EQ(Job().GetCustomDescreenLpi(), CCustomValues(71, 97, 143));
    // The record's ruling is the new value of the chosen slot.
    EXPECT_EQ(Job().GetScanJob()->ScreenRuling, 143);

    EXPECT_EQ(Control().DispatchCommand(6305), 1);
    EXPECT_EQ(Job().GetResolutionId(), 6306);
    EXPECT_EQ(Job().GetCustomResDpi(), CCustomValues(444, 888, 1212));
    EXPECT_EQ(Job().GetResolutionDpi(), 444);

    // The two commands before this one may have called the windows too. Clearing the log makes the
    // count below belong to the rotate and flip command alone.
    m_windows.log.clear();
    EXPECT_EQ(Control().DispatchCommand(6870), 1);
    EXPECT_EQ(Job().GetFlipRotateId(), 6876);
    // Compares the record with the job's own rotation code and not with a fixed number, so it
    // checks that the two agree after the change.
    EXPECT_EQ(Job().GetScanJob()->Orientation, static_cast<uint32_t>(Job().GetRotationCode()));
    EXPECT_EQ(m_windows.count("UpdateTransformButtons"), 1);
}

TEST_F(DialogCommands, AConfirmedDialogBringsTheWindowsThatShowItUpToDate) {
    auto& d = m_dialogs;
    const struct {
        const char* what;
        UINT command;
        std::function<void()> confirm;
        std::vector<std::string> shown;  // in this order, among the windows' calls
    } cases[] = {
        {"custom resolution", 6305, [&] { d.resolution.Answer(IDOK, [](auto& v) { v.values = {321, 654, 987}; }); },
         {"SetUnit 1031", "SetResolution 654", "ShowFrameInfo", "RefreshJob"}},
        {"rotate and flip", 6870, [&] { d.rotate_flip.Answer(IDOK, [](auto& v) { v.orientation_id = 6872; }); },
         {"RefreshJob", "UpdateTransformButtons"}},
        {"preview size", 32788, [&] { d.preview_size.Answer(IDOK, [](auto& v) { v.current = SIZE{1200, 1200}; }); },
         {"Redraw"}},
        {"special scan mode", 32835, [&] { d.scan_mode.Answer(IDOK, [](auto& v) { v.mode = 6249; }); },
         {"SetScanMode 1", "RefreshJob"}},
        {"output file", 32802, [&] { d.output_file.Answer(IDOK, [](auto& v) { v.path = "/out/x.tif"; }); },
         {"RefreshJob", "ShowFrameInfo", "RefreshJob"}},
        {"new frame", 32800, [&] { d.new_frame.Answer(IDOK, [](auto& v) { v.frame = RECT{0, 0, 1200, 1200}; }); },
         {"ShowFrameInfo", "AddJob", "SelectJob 1", "InvalidateAllFrames"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The new frame case adds a job. Going back to one job makes the added one the second,
        // which is the one "SelectJob 1" names.
        while (Jobs().GetCount() > 1)
            Jobs().RemoveCurrent();
        GiveJobDistinctValues();
        // With the second slot chosen, the confirmed values 321, 654 and 987 must show as
        // "SetResolution 654".
        Job().SetResolutionId(6307);
        // The resolution case expects "SetUnit 1031", so the unit is fixed here and does not
        // depend on the stored preference.
        Control().SetViewUnit(1031);
        m_windows.log.clear();
        c.confirm();
        Control().DispatchCommand(c.command);
        // The calls named come in this order; others may come between.
        auto at = m_windows.log.begin();
        for (const std::string& call : c.shown) {
            // The search goes on from the last match and not from the start of the log, so a call
            // that came too early is not found.
            at = std::find(at, m_windows.log.end(), call);
            ASSERT_NE(at, m_windows.log.end()) << call;
            // Steps past the match, so that a name listed twice needs two calls. The output file
            // case expects RefreshJob before and after ShowFrameInfo, and one call could otherwise
            // serve for both.
            ++at;
        }
    }
}

// The strength is typed as 81 every time while the job starts at 37. A weight of 37 afterwards
// therefore means the typed strength was dropped, and only filter 6493 may bring 81 into the job.
TEST_F(DialogCommands, OnlyTheCustomUnsharpFilterTakesTheStrength) {
    const struct {
        int chosen;
        int usm_weight_after;
    } cases[] = {{6490, 37}, {6491, 37}, {6492, 37}, {6493, 81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        GiveJobDistinctValues();
        m_dialogs.unsharp_mask.Answer(IDOK, [&](UnsharpMaskDialogValues& v) {
            v.filter_id = c.chosen;
            v.strength = 81;
        });
        EXPECT_EQ(Control().DispatchCommand(32849), 1);
        EXPECT_EQ(Job().GetFilterId(), c.chosen);
        EXPECT_EQ(Job().GetUsmWeight(), c.usm_weight_after);
    }
}

// Each case stores an alignment, opens the dialog and confirms another one. The stored ids 32790,
// 0 and 22225 must open as 22223, while 22222 and 22224 open as they are.
TEST_F(DialogCommands, PreviewSizeOpensWithAKnownAlignmentAndPlacesTheRectangle) {
    const RECT area = Job().GetScanArea();
    const struct {
        int stored;
        int opened;
        int chosen;
        // 22222 puts the rectangle at the left edge of the area, 22224 at the right edge and 22223
        // in the middle. The odd width makes the rounding matter: in an area from 0 to 10200 the
        // middle gives (10200 - 2401) / 2 = 3899, and the right edge is then 6300.
        LONG left;  // of a 2401-wide rectangle
    } cases[] = {
        {32790, 22223, 22223, (area.left + area.right - 2401) / 2},
        {0, 22223, 22222, area.left},
        {22222, 22222, 22224, area.right - 2401},
        {22224, 22224, 22223, (area.left + area.right - 2401) / 2},
        {22225, 22223, 22222, area.left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GiveJobDistinctValues();
        // Must follow GiveJobDistinctValues, which stores 22224 itself.
        Control().SetPreviewAlignId(c.stored);
        // A fresh script also empties the list of given values, so at(0) below belongs to this
        // case.
        m_dialogs.preview_size = ScriptedDialog<PreviewSizeDialogValues>{};
        m_dialogs.preview_size.Answer(IDOK, [&](PreviewSizeDialogValues& v) {
            v.current = SIZE{2401, 1999};
            v.alignment = c.chosen;
        });
        EXPECT_EQ(Control().DispatchCommand(32788), 1);
        const PreviewSizeDialogValues& given = m_dialogs.preview_size.given.at(0);
        EXPECT_EQ(given.alignment, c.opened);
        EXPECT_EQ(given.unit, Control().GetViewUnit());
        EXPECT_EQ(given.resolution, Job().GetResolutionDpi());
        EXPECT_EQ(given.largest.cx, area.right - area.left);
        EXPECT_EQ(given.largest.cy, area.bottom - area.top);
        EXPECT_EQ(given.smallest.cx, 120);
        EXPECT_EQ(given.smallest.cy, 120);
        // The size of the rectangle set by GiveJobDistinctValues, 2500 - 100 by 3100 - 0.
        EXPECT_EQ(given.current.cx, 2400);
        EXPECT_EQ(given.current.cy, 3100);
        const RECT placed = Control().GetPreviewRect();
        EXPECT_EQ(placed.left, c.left);
        EXPECT_EQ(placed.top, 0);
        EXPECT_EQ(placed.right, c.left + 2401);
        EXPECT_EQ(placed.bottom, 1999);
        // After a typed size, the preview size id is the id of the command that opened the dialog.
        EXPECT_EQ(Control().GetPreviewSizeId(), 32788);
        EXPECT_EQ(Control().GetPreviewAlignId(), c.chosen);
    }
}

TEST_F(DialogCommands, NewFrameMeasuresFromTheAreaInThePreferredUnit) {
    // The dialog counts its units in another order than the menu ids: 1034 becomes 5, while 1035
    // and 1036 become 3 and 4. The id 1040 gives 0, the same as 1031.
    const struct {
        int view_unit;
        int dialog_unit;
    } units[] = {{1031, 0}, {1032, 1}, {1033, 2}, {1034, 5}, {1035, 3}, {1036, 4}, {1040, 0}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.view_unit);
        Control().SetViewUnit(u.view_unit);
        m_dialogs.new_frame = ScriptedDialog<FrameDialogValues>{};
        // Nothing is scripted, so the dialog counts as cancelled and no job is added. The loop can
        // therefore go on without cleaning up the job list.
        Control().DispatchCommand(32800);
        ASSERT_EQ(m_dialogs.new_frame.given.size(), 1u);
        EXPECT_EQ(m_dialogs.new_frame.given[0].unit, u.dialog_unit);
    }
}

// The job's rectangles are in scanner coordinates, and the dialog works from the corner of the
// scan area. The test follows both ways: the area's corner is taken off the frame on the way in
// and added to the typed frame on the way out. With an area starting at 1000, a typed left of 130
// would become 1130.
TEST_F(DialogCommands, NewFrameGivesLineArtNoAngleAndAddsTheTypedFrame) {
    const struct {
        const char* what;
        int mode;
        float angle_given;
        bool angle_enabled;
    } cases[] = {
        {"colour", job_ids::kModeRgb, 3.0f, true},
        {"line art", job_ids::kModeLineArt, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (Jobs().GetCount() > 1)
            Jobs().RemoveCurrent();
        GiveJobDistinctValues();
        // A transparency area does not start at the origin.
        Job().SetOriginal(job_ids::kTransparencyPositive);
        ASSERT_EQ(Job().SetScanMode(c.mode), 1);
        // The angle is set to 3 after the mode, for line art as well, so the 0 expected there
        // comes from the command and not from a job without an angle.
        Job().SetRotation(3.0f);
        const RECT area = Job().GetScanArea();
        const RECT frame = Job().GetScanRect();
        // After the command Job() is the added job, so the first one is kept by address to check
        // that it stayed as it was.
        CJob* old = &Job();
        m_dialogs.new_frame = ScriptedDialog<FrameDialogValues>{};
        m_dialogs.new_frame.Answer(IDOK, [](FrameDialogValues& v) {
            v.frame = RECT{130, 170, 1310, 1490};
            v.angle = 0.0f;
        });
        m_windows.log.clear();
        Control().DispatchCommand(32800);

        const FrameDialogValues& given = m_dialogs.new_frame.given.at(0);
        EXPECT_EQ(given.frame.left, frame.left - area.left);
        EXPECT_EQ(given.frame.top, frame.top - area.top);
        EXPECT_EQ(given.frame.right, frame.right - area.left);
        EXPECT_EQ(given.frame.bottom, frame.bottom - area.top);
        // The area itself is moved to the origin too, so its right and bottom are simply its width
        // and height.
        EXPECT_EQ(given.area.left, 0);
        EXPECT_EQ(given.area.top, 0);
        EXPECT_EQ(given.area.right, area.right - area.left);
        EXPECT_EQ(given.area.bottom, area.bottom - area.top);
        EXPECT_EQ(given.min_frame.cx, 120);
        EXPECT_EQ(given.min_frame.cy, 120);
        EXPECT_FLOAT_EQ(given.angle, c.angle_given);
        EXPECT_EQ(given.angle_enabled, c.angle_enabled);
        // Pixels are the job's own.
        EXPECT_EQ(given.resolution, old->GetResolutionDpi());
        EXPECT_GT(given.resolution, 0);

        ASSERT_EQ(Jobs().GetCount(), 2);
        // The added job becomes the current one, and Job() below reads the typed frame from it.
        EXPECT_NE(&Job(), old);
        const RECT added = Job().GetScanRect();
        EXPECT_EQ(added.left, 130 + area.left);
        EXPECT_EQ(added.top, 170 + area.top);
        EXPECT_EQ(added.right, 1310 + area.left);
        EXPECT_EQ(added.bottom, 1490 + area.top);
        // The command adds a frame and does not edit the current one, so the first job keeps its
        // left edge.
        EXPECT_EQ(old->GetScanRect().left, frame.left);
        EXPECT_EQ(m_windows.count("AddJob"), 1);
    }
}

// Every case starts from an RGB job in the format under test and confirms one mode. An accepted
// mode must show in the job and in three neighbouring words of the record. A refused one must
// leave the job's mode and every byte of the record alone and show one warning.
TEST_F(DialogCommands, SpecialScanModeWritesTheRecordOrIsRefusedByTheFormat) {
    const struct {
        int mode;
        int format;  // the job's
        BOOL result;
        uint32_t image_kind;  // record offset 48
        uint32_t at_52;       // ColorSpace
        uint32_t at_56;       // GreyChannel
        int warning;
    } cases[] = {
        {6247, 1, 1, QV_IMAGE_COLOR, 2, 0, 0},
        {6248, 1, 1, QV_IMAGE_GREY, 0, 1, 0},
        {6249, 2, 1, QV_IMAGE_GREY, 0, 2, 0},
        {6250, 5, 1, QV_IMAGE_GREY, 0, 3, 0},
        {6251, 3, 1, QV_IMAGE_LINE_ART, 0, 1, 0},
        {6252, 0, 1, QV_IMAGE_LINE_ART, 0, 2, 0},
        {6253, 1, 1, QV_IMAGE_LINE_ART, 0, 3, 0},
        {job_ids::kModeCmyk, 1, 1, QV_IMAGE_COLOR, 4, 0, 0},
        // JPEG holds neither a palette nor line art.
        {6247, 5, 0, 0, 0, 0, text::kTextMsgInvalidFileFormat},
        {6251, 5, 0, 0, 0, 0, text::kTextMsgInvalidFileFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.format);
        platform::responder_clear();
        set_mode_and_format(Job(), job_ids::kModeRgb, c.format, 3);
        ScanJob& record = *Job().GetScanJob();
        // Clears what the case before wrote. The 6247 case leaves a 2 in ColorSpace, and 6248
        // expects 0 there, so a leftover could hide or fake a result. It comes before the snapshot
        // so that a refused mode is compared with the cleared record.
        record.ColorSpace = 0;
        record.GreyChannel = 0;
        const std::vector<uint8_t> before = record_bytes(record);
        m_dialogs.scan_mode.Answer(IDOK, [&](ScanModeDialogValues& v) { v.mode = c.mode; });
        EXPECT_EQ(Control().DispatchCommand(32835), c.result);
        if (c.warning != 0) {
            EXPECT_EQ(Job().GetScanMode(), job_ids::kModeRgb);
            EXPECT_EQ(record_bytes(record), before);
            EXPECT_EQ(Boxes(), std::vector<std::string>{TextOrGenericError(c.warning)});
            continue;
        }
        EXPECT_EQ(Job().GetScanMode(), c.mode);
        EXPECT_EQ(record_u32(record, offsetof(ScanJob, ImageKind)), c.image_kind);
        // Read by position after ImageKind and not by field name, so the order of the words in the
        // record is checked along with their values.
        EXPECT_EQ(record_u32(record, offsetof(ScanJob, ImageKind) + 4), c.at_52);
        EXPECT_EQ(record_u32(record, offsetof(ScanJob, ImageKind) + 8), c.at_56);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(DialogCommands, ScannerInformationShowsEightTexts) {
    ScannerModelState& state = CScannerModel::state();
    // The model's state is process-wide: it goes back even when a check fails.
    struct Restore {
        // The reference reaches the shared state and saved holds the copy. The destructor writes
        // the copy back on every return from the test, a failed ASSERT included.
        ScannerModelState& state;
        ScannerModelState saved;
        ~Restore() { state = saved; }
    } restore{state, state};
    // The texts are copied without a terminating zero, so the dialog has to show exactly these 8,
    // 16 and 4 characters and cannot look for an end mark.
    std::memcpy(state.capabilities.VendorId, "VENDORAB", 8);
    std::memcpy(state.capabilities.ProductId, "PRODUCT-NAME-16C", 16);
    std::memcpy(state.capabilities.ProductRevision, "4.27", 4);
    // The flatbed is measured in hundredths of an inch: 850 and 1169 must show as 8.500 and
    // 11.690.
    state.capabilities.FlatbedWidth = 850;
    state.capabilities.FlatbedLength = 1169;
    ScannerListRecord chosen{};
    // The id is shown as upper-case hexadecimal without its leading zeros, so this one must read
    // A1B2C3D4E5F607.
    chosen.UniqueId = 0x00A1B2C3D4E5F607ull;
    // The shared state now points at a local variable. The restore above puts the former pointer
    // back when the test ends.
    state.chosen_record = &chosen;
    state.open = TRUE;
    CScannerModel model;
    CLocalizer texts;
    // The expected wording is taken from the localizer and the numbers from the model, so the test
    // does not depend on the loaded language or on the model's highest resolution.
    const std::string kinds = texts.GetText(text::kTextDlgTextBW) + "\n" + texts.GetText(text::kTextDlgTextGray) +
                              "\n" + texts.GetText(model.IsSinglePass() ? text::kTextMsg1Pass : text::kTextMsg3Pass);
    const std::string dpi = std::to_string(model.GetMaxResolution(FALSE)) + " " +
                            texts.GetText(text::kTextPopResolutionDpi);
    const std::string inch = texts.GetText(text::kTextMenuSettingUnitInch);

    Job().SetOriginal(job_ids::kFlatbed);
    Job().SetLensControl(job_ids::kLensMain);
    const RECT job_area = Job().GetScanArea();
    char job_size[64];
    // The job's area is in units of 1/1200 inch: a width of 10200 would show as 8.500.
    std::snprintf(job_size, sizeof job_size, "%.3f/%.3f %s", (job_area.right - job_area.left) / 1200.0,
                  (job_area.bottom - job_area.top) / 1200.0, inch.c_str());
    const struct {
        const char* what;
        bool with_job;
        std::string area;
    } cases[] = {
        {"with a job", true, job_size},
        {"without a job, the flatbed", false, "8.500/11.690 " + inch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing fills the list again, so the case without a job has to be the last one, and
        // Job() must not be used after it.
        if (!c.with_job)
            Jobs().DeleteAll();
        m_dialogs.scanner_info = ScriptedDialog<ScannerInfoDialogValues>{};
        EXPECT_EQ(Control().DispatchCommand(32807), 1);
        ASSERT_EQ(m_dialogs.scanner_info.given.size(), 1u);
        const std::array<std::string, 8> expected = {
            "VENDORAB", "PRODUCT-NAME-16C", "4.27", "V3.0", "A1B2C3D4E5F607", c.area, dpi, kinds};
        EXPECT_EQ(m_dialogs.scanner_info.given[0].texts, expected);
    }
    // With the scanner closed the command still counts as handled, but no dialog appears and the
    // control's error code becomes 1.
    state.open = FALSE;
    platform::responder_clear();
    m_dialogs.scanner_info = ScriptedDialog<ScannerInfoDialogValues>{};
    EXPECT_EQ(Control().DispatchCommand(32807), 1);
    EXPECT_TRUE(m_dialogs.scanner_info.given.empty());
    EXPECT_EQ(Control().GetErrorCode(), 1);
}

// The filter lists only the formats the mode and the operator type allow, and its index counts
// from 1 within that list: PSD is fourth among all formats but second for CMYK. A job whose format
// is not offered opens on the first entry, as line art stored as JPEG opens on BMP.
TEST_F(DialogCommands, OutputFileOffersTheFormatsTheModeCanBeWrittenIn) {
    const std::string all = "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|"
                            "Photoshop 2.5 (*.PSD)|*.psd|Targa (*.TGA)|*.tga|JPEG (*.JPG)|*.jpg|";
    const std::string tiff = "TIFF (*.TIF)|*.tif|";
    const struct {
        const char* what;
        int operator_type;
        int mode;
        int format;
        int jpeg_option;
        const char* name;
        std::string filter;
        int filter_index;
        const char* extension;
        // When the job's format is not offered, the extension in the name is replaced too:
        // scan.bmp becomes scan.TIF. A name without a three-letter extension stays as it is, so
        // neither drawing nor my.drawing gains or loses anything.
        const char* shown_name;
        // The stored option is held between 1 and 5: 0 opens as 1, 9 opens as 5, and 3 stays 3.
        int quality;
    } cases[] = {
        {"RGB, JPEG", 6940, job_ids::kModeRgb, 5, 3, "scan.jpg", all, 6, "JPG", "scan.jpg", 3},
        {"separation, BMP", 6941, job_ids::kModeRgb, 0, 0, "scan.bmp", tiff, 1, "TIF", "scan.TIF", 1},
        {"separation, TIFF", 6941, job_ids::kModeRgb, 1, 9, "page.tif", tiff, 1, "TIF", "page.tif", 5},
        {"CMYK, BMP", 6940, job_ids::kModeCmyk, 0, 2, "cmyk.bmp", tiff + "Photoshop 2.5 (*.PSD)|*.psd|", 1, "TIF",
         "cmyk.TIF", 2},
        {"CMYK, PSD", 6940, job_ids::kModeCmyk, 3, 2, "cmyk.psd", tiff + "Photoshop 2.5 (*.PSD)|*.psd|", 2, "PSD",
         "cmyk.psd", 2},
        {"line art, no extension", 6940, job_ids::kModeLineArt, 5, 2, "drawing",
         "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|", 1, "BMP",
         "drawing", 2},
        {"line art, an early dot", 6940, job_ids::kModeLineArt, 5, 2, "my.drawing",
         "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|", 1, "BMP",
         "my.drawing", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Control().SetOperatorType(c.operator_type);
        set_mode_and_format(Job(), c.mode, c.format, c.jpeg_option);
        Job().SetJobName(c.name);
        // Stored without a slash at the end. The start folder checked below must have one.
        Job().SetJobPath("/srv/scans");
        m_dialogs.output_file = ScriptedDialog<OutputFileDialogValues>{};
        EXPECT_EQ(Control().DispatchCommand(32802), 0);
        ASSERT_EQ(m_dialogs.output_file.given.size(), 1u);
        const OutputFileDialogValues& given = m_dialogs.output_file.given[0];
        EXPECT_TRUE(given.save);
        EXPECT_EQ(given.filter, c.filter);
        EXPECT_EQ(given.filter_index, c.filter_index);
        EXPECT_EQ(given.default_extension, c.extension);
        EXPECT_EQ(given.file_name, c.shown_name);
        EXPECT_EQ(given.start_folder, "/srv/scans/");
        EXPECT_EQ(given.jpeg_quality, c.quality);
        EXPECT_EQ(given.flags, static_cast<DWORD>(0x4 | 0x2));  // read-only box hidden, overwrite prompt
        // Nothing was confirmed: the job keeps its name and format.
        EXPECT_EQ(Job().GetJobName(TRUE), c.name);
        EXPECT_EQ(Job().GetFileFormat(), c.format);
    }
}

TEST_F(DialogCommands, ConfirmedOutputFileSetsFolderNameAndFormat) {
    const struct {
        const char* what;
        std::string path;
        int filter_index;
        int quality;
        const char* folder;
        const char* name;
        // An RGB job is offered all six formats, so the format is the filter index less one: 6
        // gives JPEG (5) and 3 gives PCX (2).
        int format;
        // Each case starts with option 2. Only the JPEG case takes the typed quality, 4, while the
        // others keep 2 even where 4 or 5 was typed.
        int jpeg_option;
    } cases[] = {
        {"TIFF", "/data/out/Page One.tif", 2, 4, "/data/out/", "Page One.tif", 1, 2},
        {"JPEG takes the quality", "/data/out/photo.jpg", 6, 4, "/data/out/", "photo.jpg", 5, 4},
        {"a backslash path", "C:\\scans\\old.bmp", 1, 5, "C:\\scans\\", "old.bmp", 0, 2},
        {"a bare name", "loose.pcx", 3, 5, "", "loose.pcx", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_mode_and_format(Job(), job_ids::kModeRgb, 1, 2);
        m_windows.log.clear();
        m_dialogs.output_file.Answer(IDOK, [&](OutputFileDialogValues& v) {
            v.path = c.path;
            v.filter_index = c.filter_index;
            v.jpeg_quality = c.quality;
        });
        EXPECT_EQ(Control().DispatchCommand(32802), 1);
        // The folder keeps its last separator, be it a slash or a backslash. A bare name leaves
        // the folder empty, although the case before had set one.
        EXPECT_EQ(Job().GetJobPath(), c.folder);
        EXPECT_EQ(Job().GetJobName(TRUE), c.name);
        EXPECT_EQ(Job().GetFileFormat(), c.format);
        EXPECT_EQ(Job().GetJpegOption(), c.jpeg_option);
        EXPECT_EQ(m_windows.count("ShowFrameInfo"), 1);
    }
}

// Two jobs share a folder, and the first picks the name the second writes to. The refused name
// must bring one warning and then either a second showing or an end with the old name kept.
TEST_F(DialogCommands, ANameAnotherJobWritesIsWarnedAndAskedAgain) {
    set_mode_and_format(Job(), job_ids::kModeRgb, 1, 2);
    Job().SetJobPath("/data/out");
    Job().SetJobName("mine.tif");
    CJob* mine = &Job();
    CJob* other = Jobs().AddCopyOfCurrent();
    ASSERT_NE(other, nullptr);
    // The commands work on the current job, so the first one is made current again after the copy
    // was added.
    Jobs().SetCurrent(mine);
    // Written with a slash at the end while the first job's folder has none, and typed as
    // /DATA/out later. All of these must count as the same folder.
    other->SetJobPath("/data/out/");
    other->SetJobName("Taken.tif");
    other->SetScanToFile(1);
    const struct {
        const char* what;
        bool other_to_file;
        int again;  // the responder's answer to a repeated showing; 0: none scripted
        BOOL result;
        size_t runs;
        size_t warnings;
        const char* name_after;
    } cases[] = {
        {"asked again, another name", true, IDOK, 1, 2, 1, "fresh.tif"},
        {"an unattended run gives up", true, 0, 0, 1, 1, "mine.tif"},
        {"a job that scans to the host writes nothing", false, 0, 1, 1, 0, "TAKEN.TIF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::responder_clear();
        if (c.again != 0)
            platform::responder_script(kOutputFileAgainKind, c.again);
        other->SetScanToFile(c.other_to_file ? 1 : 0);
        Job().SetJobName("mine.tif");
        m_dialogs.output_file = ScriptedDialog<OutputFileDialogValues>{};
        // Names compare without regard to case.
        m_dialogs.output_file.Answer(IDOK, [](OutputFileDialogValues& v) { v.path = "/DATA/out/TAKEN.TIF"; });
        // Used only when the dialog is shown a second time. In the other cases it stays in the
        // queue until the fresh script of the next case drops it.
        m_dialogs.output_file.Answer(IDOK, [](OutputFileDialogValues& v) { v.path = "/data/out/fresh.tif"; });
        EXPECT_EQ(Control().DispatchCommand(32802), c.result);
        ASSERT_EQ(m_dialogs.output_file.given.size(), c.runs);
        // The second showing opens with the refused name, without its folder, so the user can
        // change it there.
        if (c.runs > 1)
            EXPECT_EQ(m_dialogs.output_file.given[1].file_name, "TAKEN.TIF");
        // Builds a list with as many copies of the text as warnings are expected. With 0 the list
        // is empty, so no box at all may have appeared.
        EXPECT_EQ(Boxes(), std::vector<std::string>(c.warnings, TextOrGenericError(text::kTextMsgJobNameExist)));
        EXPECT_EQ(Job().GetJobName(TRUE), c.name_after);
    }
}

TEST_F(DialogCommands, TheJobInformationDialogGetsACopy) {
    GiveJobDistinctValues();
    m_dialogs.job_info.Answer(IDOK);
    EXPECT_EQ(Control().DispatchCommand(32803), 1);
    ASSERT_EQ(m_dialogs.job_info_jobs.size(), 1u);
    // The dialog must see another object than the current job, one with the same settings.
    // Whatever it changes there cannot reach the job itself.
    EXPECT_NE(m_dialogs.job_info_addresses[0], &Job());
    EXPECT_TRUE(m_dialogs.job_info_jobs[0]->same_settings(Job()));
}

// Tries both messages with the switch on and off. When it is off, ConfirmJobsReset gives 1, as for
// OK, although Cancel is scripted: the answer is never fetched, because the dialog does not run.
TEST_F(DialogCommands, MessagesWithAShowSwitchAreAskedOnlyWhileItIsOn) {
    const struct {
        const char* what;
        bool shown;
        int answer;
        int result;
        size_t runs;
        int beeps;
    } cases[] = {
        {"on, OK", true, IDOK, 1, 1, 1},
        {"on, Cancel", true, IDCANCEL, 0, 1, 1},
        {"never again", false, IDCANCEL, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::responder_clear();
        m_dialogs = RecordingSettingDialogs{};
        m_dialogs.jobs_reset_shown = c.shown;
        m_dialogs.no_frame_shown = c.shown;
        m_dialogs.jobs_reset.Answer(c.answer);
        EXPECT_EQ(Control().ConfirmJobsReset(&Control()), c.result);
        EXPECT_EQ(m_dialogs.jobs_reset.given.size(), c.runs);
        Control().NoFrameWarning(3, &Control());
        // Stops the test before given[0] is read from an empty list.
        ASSERT_EQ(m_dialogs.no_frame.given.size(), c.runs);
        if (c.runs > 0)
            EXPECT_EQ(m_dialogs.no_frame.given[0], 3);
        // The table counts the beeps of one message, and each case triggers two, the reset
        // question and the frame warning.
        EXPECT_EQ(Beeps(), 2 * c.beeps);
    }
}

// One snapshot serves the whole loop, because no command may change the job when there is no
// dialog to show. A change made by one command would also fail the checks of those after it, so
// the first failing trace names the cause.
TEST_F(DialogCommands, WithoutTheDialogsNothingIsAskedAndNothingChanges) {
    Control().SetSettingDialogs(nullptr);
    GiveJobDistinctValues();
    const CJob before(Job());
    for (UINT command : {32840u, 6305u, 32849u, 6870u, 32800u, 32788u, 32835u, 32802u, 32803u}) {
        SCOPED_TRACE(command);
        Control().DispatchCommand(command);
        EXPECT_TRUE(Job().same_settings(before));
    }
    // Nobody can be asked whether every job may be reset: it goes on.
    EXPECT_EQ(Control().ConfirmJobsReset(&Control()), 1);
    // With nothing to show there must be no beep either. The sound belongs to the question and not
    // to the call.
    EXPECT_EQ(Beeps(), 0);
}

}  // namespace
}  // namespace twain_test
