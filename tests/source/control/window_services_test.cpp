// The control window's services for the other windows: hiding at disable,
// enabling the window set with the focus coming back, the display tables of
// a job, the separation library's image calls, and the clean-up of surplus
// IEEE-1394 device entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "enabled_control_window.h"
#include "platform/ui/window.h"
#include "platform/win/registry.h"
#include "platform/win/system_info.h"
#include "source/jobs/scanner_model.h"

namespace twain_test {
namespace {

// The tests call the control window directly and compare what comes back with the recorders of the
// base fixture: m_library logs the separation library's calls, m_windows those to the child
// windows. Both logs keep growing until a test clears them.
class WindowServices : public EnabledControlWindow {
protected:
    void TearDown() override {
        // The version override is global to the process; left in place, it would make later tests
        // run on the pretended system.
        platform::set_version_override(nullptr);
        EnabledControlWindow::TearDown();
    }
    // Reads the handles at the moment of the call. A list taken before a new enable still names
    // the old windows, with the job list at index 2.
    std::vector<HWND> Windows() {
        return {Control().GetPreviewFrameWindow(), Control().GetControlPanelWindow(),
                Control().GetJobListWindowHandle(), Control().GetInfoWindowHandle()};
    }
};

TEST_F(WindowServices, HidingKeepsTheWindowsClosesTheLibraryOnceAndStopsEnabling) {
    const std::vector<HWND> windows = Windows();
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    // Comparing the whole log shows both that the library was closed and that it happened once.
    EXPECT_EQ(m_library.log, (std::vector<std::string>{"1010"}));
    for (HWND window : windows) {
        EXPECT_TRUE(platform::IsWindow(window));
        EXPECT_FALSE(platform::IsWindowVisible(window));
    }
    // Hidden windows are no longer the user's: nothing enables them.
    Control().EnableAll(TRUE);
    // The log is not cleared in this test, so a call made during the hiding would show up here
    // too.
    EXPECT_TRUE(m_windows.log.empty());
    EXPECT_FALSE(platform::IsWindowVisible(windows[0]));

    // A new enable builds them anew and lets the old ones go.
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    // The handle comes from the list taken before the hiding, so it names the old job list.
    EXPECT_FALSE(platform::IsWindow(windows[2]));
    EXPECT_TRUE(platform::IsWindowVisible(Control().GetJobListWindowHandle()));
}

TEST_F(WindowServices, EnablingGivesTheFocusBackToThePreviewFrame) {
    platform::SetFocus(Control().GetJobListWindowHandle());
    Control().EnableAll(FALSE);
    // The focus sits on one window before the disabling and on another after it, so neither the
    // earlier nor the later holder can pass for the expected preview frame.
    platform::SetFocus(Control().GetInfoWindowHandle());
    Control().EnableAll(TRUE);
    EXPECT_EQ(platform::GetFocus(), Control().GetPreviewFrameWindow());
}

// A table entry by entry, its invert flag last.
std::vector<int> entries(const CLkTable& table) {
    std::vector<int> out;
    for (int i = 0; i < table.GetSize(); ++i)
        out.push_back(*table.At(i));
    // Without the flag two tables with equal entries but different inversion would compare as
    // equal.
    out.push_back(table.is_inverted() ? -1 : -2);
    return out;
}

// The three channels of one build. A fresh set per build keeps entries of an earlier one out of
// the comparison.
struct Luts {
    CLkTable red{256}, green{256}, blue{256};
};

TEST_F(WindowServices, DisplayTablesFollowTheModeAndTheInvertFlag) {
    struct Case {
        const char* what;
        int operator_type;
        int scan_mode;
        BOOL ignore_invert;
        bool invert_shows;  // the job's invert flag changes the tables
    };
    const Case cases[] = {
        {"line art", 6940, job_ids::kModeLineArt, FALSE, true},
        {"grey", 6940, job_ids::kModeGrey, FALSE, true},
        {"grey, invert ignored", 6940, job_ids::kModeGrey, TRUE, false},
        {"colour", 6940, job_ids::kModeRgb, FALSE, true},
        {"matched colour keeps its tones upright", 6942, job_ids::kModeRgb, FALSE, false},
        {"matched line art too", 6942, job_ids::kModeLineArt, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control().SetOperatorType(c.operator_type);
        Job().SetScanMode(c.scan_mode);
        Luts upright, inverted;
        Job().SetImageInvert(0);
        Control().BuildDisplayLuts(Job(), upright.red, upright.green, upright.blue, 0, FALSE, c.ignore_invert);
        // Nothing but the invert flag changes between the two builds, so a difference in the
        // tables comes from it.
        Job().SetImageInvert(1);
        Control().BuildDisplayLuts(Job(), inverted.red, inverted.green, inverted.blue, 0, FALSE, c.ignore_invert);
        EXPECT_EQ(entries(inverted.red) != entries(upright.red), c.invert_shows);
        EXPECT_EQ(entries(inverted.blue) != entries(upright.blue), c.invert_shows);
        // In colour the channels may have curves of their own, so they are compared with each
        // other in the other modes only.
        if (c.scan_mode != job_ids::kModeRgb) {
            // One curve, shown on all three channels.
            EXPECT_EQ(entries(inverted.green), entries(inverted.red));
            EXPECT_EQ(entries(inverted.blue), entries(inverted.red));
        }
    }
    // A line-art job's tables are its threshold table.
    Control().SetOperatorType(6940);
    Job().SetScanMode(job_ids::kModeLineArt);
    Luts luts;
    CLkTable threshold(256);
    // The last row left the invert flag at 1. The reference table gets the job's own flag, so both
    // sides are built for the same inversion.
    Job().BuildThresholdLut(threshold, Job().GetImageInvert());
    Control().BuildDisplayLuts(Job(), luts.red, luts.green, luts.blue, 0, FALSE, FALSE);
    EXPECT_EQ(entries(luts.red), entries(threshold));
}

// The separation preset's loads, counted.
class CountingModules : public DeferredModuleCalls {
public:
    int loads = 0;
    // The comma expression adds to the count first and then returns 0.
    int LoadIpmPreset(CJob&, int) override { return ++loads, 0; }
};

TEST_F(WindowServices, SeparationModeComposesThePresetTablesWithTheJobs) {
    CountingModules modules;
    // Control calls this local object through the pointer, so it has to outlive the builds below.
    Control().SetDeferredModules(&modules);
    Control().SetOperatorType(6941);
    Job().SetScanMode(job_ids::kModeGrey);
    Job().SetImageInvert(1);
    Luts composed;
    // The sixth argument asks for composing. It creates the frame job on which the preset's tables
    // are based, and that job is read below.
    Control().BuildDisplayLuts(Job(), composed.red, composed.green, composed.blue, 0, TRUE, FALSE);
    ASSERT_NE(Control().GetFrameJob(), nullptr);
    EXPECT_EQ(modules.loads, 1);

    Luts preset, job;
    CJob& frame_job = *Control().GetFrameJob();
    frame_job.BuildGrayLut(preset.red, frame_job.GetImageInvert());
    Job().BuildGrayLut(job.red, TRUE);
    // The order matters: the preset's curve is composed with the job's, whose invert flag is set.
    // Grey mode puts the one result on all channels, as the comparison of blue with red samples.
    EXPECT_EQ(entries(composed.red), entries(preset.red.Composed(job.red)));
    EXPECT_EQ(entries(composed.blue), entries(composed.red));
    // Checks the direction independently of Composed: with the invert flag set, the dark end must
    // come out higher than the light end.
    EXPECT_GT(*composed.red.At(0), *composed.red.At(255));

    // The same kind of job reuses the preset; another mode loads it again.
    Control().BuildDisplayLuts(Job(), composed.red, composed.green, composed.blue, 0, TRUE, FALSE);
    EXPECT_EQ(modules.loads, 1);
    // The mode is what makes the loaded preset stale: the count goes from 1 to 2 here, and stays
    // at 2 for the build without composing.
    Job().SetScanMode(job_ids::kModeRgb);
    Control().BuildDisplayLuts(Job(), composed.red, composed.green, composed.blue, 0, TRUE, FALSE);
    EXPECT_EQ(modules.loads, 2);
    // Without compose the preset is not asked for.
    Control().BuildDisplayLuts(Job(), composed.red, composed.green, composed.blue, 0, FALSE, FALSE);
    EXPECT_EQ(modules.loads, 2);
}

TEST_F(WindowServices, ImageCallsOpenTheLibraryAndCloseItAgain) {
    // answer is what the library returns for both calls, result what the control window must make
    // of it. The two logs list the library calls expected for processing and for scaling.
    struct Case {
        const char* what;
        int open_status;
        int answer;
        int result;
        std::vector<std::string> process_log;
        std::vector<std::string> scale_log;
        bool rect_changed;
    };
    // The low 16 bits of the open status decide: 0xFFFE leaves them non-zero, so nothing is
    // processed and nothing needs closing, while 0x10000 leaves them zero and counts as opened.
    // Once opened, the library is closed with "1010" even when the processing fails.
    const Case cases[] = {
        {"library missing", 0xFFFE, 1, 0, {"1000"}, {"1000"}, false},
        {"a status in the high bits only", 0x10000, 1, 1, {"1000", "process 7 9", "1010"},
         {"1000", "scale", "1010"}, true},
        {"processing fails", 0, 0, 0, {"1000", "process 7 9", "1010"}, {"1000", "scale", "1010"}, false},
        {"processing works", 0, 1, 1, {"1000", "process 7 9", "1010"}, {"1000", "scale", "1010"}, true},
    };
    uint8_t pixels[12] = {};
    const BufferFileHeader header = small_rgb_header(12, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_library.open_status = c.open_status;
        m_library.processed = m_library.scaled = c.answer;
        m_library.log.clear();
        EXPECT_EQ(Control().IpmProcessImage(pixels, &header, 7, 9), c.result);
        EXPECT_EQ(m_library.log, c.process_log);
        m_library.log.clear();
        // Recognisable values, so that a rectangle written in spite of a failure is noticed.
        RECT rect{5, 6, 7, 8};
        EXPECT_EQ(Control().IpmProcessImageToRect(pixels, &header, 0.25f, &rect), c.result);
        EXPECT_EQ(m_library.log, c.scale_log);
        const RECT wanted = c.rect_changed ? m_library.scaled_rect : RECT{5, 6, 7, 8};
        EXPECT_EQ(rect.left, wanted.left);
        EXPECT_EQ(rect.bottom, wanted.bottom);
        if (c.scale_log.size() > 1) {
            // The factor reaches the library in thousandths: 0.25 becomes 250. A log with one
            // entry means the scaling was not reached, so there is no value to compare.
            EXPECT_EQ(m_library.scale_seen, 250);
        }
    }
}

// Windows 98 Second Edition: the family whose bus left entries behind.
void pretend_second_edition() {
    // Static, so that the address handed over below stays valid after the function returns.
    static OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    info.dwMajorVersion = 4;
    info.dwMinorVersion = 10;
    // Windows 9x packs the version into the build number: major 4 in the top byte, minor 10 in the
    // next, and build 2222 in the low word.
    info.dwBuildNumber = (4u << 24) | (10u << 16) | 2222u;
    platform::set_version_override(&info);
}

// Missing parent keys are created along the way, so one call makes the device key and its entry. A
// failed assertion returns from this helper, not from the test.
void create_key(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &key, nullptr),
              ERROR_SUCCESS);
    platform::RegCloseKey(key);
}

std::vector<std::string> subkeys(const std::string& path) {
    // A key that cannot be opened gives the same empty list as a key without subkeys.
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[130];
    // Enumeration goes by index, and a deletion in between would shift the entries. Collecting the
    // names first lets callers delete while they walk the returned list.
    for (DWORD i = 0; platform::RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        names.emplace_back(name);
    platform::RegCloseKey(key);
    return names;
}

TEST_F(WindowServices, SurplusDeviceEntriesGoButTheChosenScannersStays) {
    ScannerListRecord* chosen_record = CScannerModel::state().chosen_record;
    ASSERT_NE(chosen_record, nullptr);
    // As hexadecimal text this is "7B", the entry name that two of the rows turn on.
    chosen_record->UniqueId = 0x7B;
    struct Case {
        const char* what;
        bool second_edition;
        std::vector<std::string> entries;  // in the order the branch lists them
        int result;
        std::vector<std::string> kept;
    };
    // Five entries survive by position. The chosen scanner's entry is kept on top of them, so "7B"
    // in seventh place leaves six, while the sixth and the eighth go.
    const Case cases[] = {
        {"another system keeps every entry", false, {"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a"}, 0,
         {"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a"}},
        {"eight strangers keep the first five", true, {"1a", "2a", "3a", "4a", "5a", "6a", "7a", "8a"}, 1,
         {"1a", "2a", "3a", "4a", "5a"}},
        {"the chosen scanner in seventh place stays", true, {"1a", "2a", "3a", "4a", "5a", "6a", "7B", "8a"}, 1,
         {"1a", "2a", "3a", "4a", "5a", "7B"}},
        // The identifier is matched exactly.
        {"its lower-case twin does not", true, {"1a", "2a", "3a", "4a", "5a", "6a", "7b", "8a"}, 1,
         {"1a", "2a", "3a", "4a", "5a"}},
    };
    const char* const devices[] = {"Enum\\SBP2\\DeviceA", "Enum\\SBP2\\DeviceB"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken back for each row, so a row for another system does not inherit the pretended one.
        platform::set_version_override(nullptr);
        if (c.second_edition)
            pretend_second_edition();
        // Two devices, so every device key of the branch is cleaned.
        for (const char* device : devices) {
            for (const std::string& entry : c.entries)
                create_key(std::string(device) + "\\" + entry);
            // Which five entries are the first depends on the enumeration order, so it is
            // confirmed before the cleaning.
            ASSERT_EQ(subkeys(device), c.entries);
        }
        // One call has to clean both devices. It returns 0 where the system is a different one and
        // 1 on Second Edition.
        EXPECT_EQ(Control().CleanSbp2Registry(), c.result);
        for (const char* device : devices) {
            SCOPED_TRACE(device);
            EXPECT_EQ(subkeys(device), c.kept);
            // Removes the kept entries, so the next row starts with empty device keys; a leftover
            // would fail its check of the listing.
            for (const std::string& name : subkeys(device))
                EXPECT_EQ(platform::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(device) + "\\" + name).c_str()),
                          ERROR_SUCCESS);
        }
    }
    // The data source cleans the branch as it opens.
    Unload();
    for (const std::string& entry : cases[1].entries)
        create_key(std::string(devices[0]) + "\\" + entry);
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(subkeys(devices[0]), cases[1].kept);
    for (const std::string& name : subkeys(devices[0]))
        platform::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(devices[0]) + "\\" + name).c_str());

    // Without the branch there is nothing to clean.
    pretend_second_edition();
    // The device keys go before their parent, since a key that still has subkeys may refuse
    // deletion.
    for (const char* key : {devices[0], devices[1], "Enum\\SBP2"})
        EXPECT_EQ(platform::RegDeleteKeyA(HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
    // A missing branch still returns 1, the same as a finished cleaning.
    EXPECT_EQ(Control().CleanSbp2Registry(), 1);
}

TEST_F(WindowServices, ASwappedPreviewHandsBackTheOldOneInPlace) {
    CImageBuffer* preview = Control().GetPreviewImage();
    // Two lines here and five in the new image, so the line count tells which contents an object
    // holds.
    ASSERT_TRUE(preview->Create(small_rgb_header(9, 2)));
    const uint8_t old_line[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(preview->WriteLine(0, old_line, 9));
    auto image = std::make_unique<CImageBuffer>();
    ASSERT_TRUE(image->Create(small_rgb_header(6, 5)));

    // Ownership goes both ways: the control window takes the new image and the caller gets an
    // object holding the old contents.
    std::unique_ptr<CImageBuffer> previous = Control().SwapPreviewImage(std::move(image));
    // The windows keep the same object; its contents are the new image's.
    EXPECT_EQ(Control().GetPreviewImage(), preview);
    EXPECT_EQ(preview->GetLines(), 5);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetLines(), 2);
    uint8_t back[9] = {};
    // The pixels must have come along with the header, not just the line count.
    ASSERT_TRUE(previous->ReadLine(0, back, 9));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 9), std::vector<uint8_t>(old_line, old_line + 9));

    // Swapping in nothing leaves no preview.
    previous = Control().SwapPreviewImage(nullptr);
    EXPECT_TRUE(preview->IsEmpty());
    EXPECT_EQ(previous->GetLines(), 5);
}

TEST_F(WindowServices, DialogsGoOverThePreviewFrameOrTheControlWindow) {
    EXPECT_EQ(Control().GetPreviewFrameOrSelf()->GetSafeHwnd(), Control().GetPreviewFrameWindow());
    Unload();
    // A control window without its windows parents the dialogs itself.
    Load();
    // Opened without an enable, which is what leaves the control window without its preview frame.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(Control().GetPreviewFrameOrSelf(), GetControlWindow());
}

// Starts with the source open but not enabled; the separate name gives the test a suite of its
// own.
class OpenedNotEnabled : public OpenControlWindow {};

TEST_F(OpenedNotEnabled, NothingIsEnabledBeforeTheWindowsExist) {
    RecordingChildWindows windows;
    Control().SetChildWindows(windows.windows());
    Control().EnableAll(FALSE);
    Control().EnableAll(TRUE);
    EXPECT_TRUE(windows.log.empty());
    // The recorder is local to the test, so it is detached before it goes out of scope.
    Control().SetChildWindows(ChildWindows{});
}

// No scanner was found at the open: whatever enables the window set, the
// command buttons are disabled again after it, as nothing they start could
// run.
class NoScannerWindow : public FullControlWindow {
protected:
    void TearDown() override {
        // Detaches the recorder before the source is torn down. The check above covers a test that
        // ends with no control window.
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        SourceFixture::TearDown();
    }
    RecordingChildWindows m_windows;
};

TEST_F(NoScannerWindow, TheCommandButtonsStayDisabled) {
    ASSERT_FALSE(Control().IsScannerOpen());
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    Control().SetChildWindows(m_windows.windows());
    // The recorder was attached after the enable and is emptied once more, so the log holds the
    // calls of the next line alone.
    m_windows.log.clear();
    Control().EnableAll(TRUE);
    // Gives the position of the first entry with that name, or the log's length if there is none.
    // The counts asserted below rule out a missing or repeated name before positions are compared.
    const auto at = [&](const std::string& name) {
        return std::find(m_windows.log.begin(), m_windows.log.end(), name) - m_windows.log.begin();
    };
    ASSERT_EQ(m_windows.count("EnableCommandButtons 1"), 1);
    ASSERT_EQ(m_windows.count("DisableCommandButtons"), 1);
    EXPECT_LT(at("EnableCommandButtons 1"), at("DisableCommandButtons"));
    // Only the command buttons are held back: the preview frame itself is enabled as usual.
    EXPECT_TRUE(platform::IsWindowEnabled(Control().GetPreviewFrameWindow()));
}

}  // namespace
}  // namespace twain_test
