// A preview from the engine's reader thread to the host's: the bands fill
// the preview image, its end becomes the raw preview file, the image
// library's converted preview and the film frames of a holder; errors and
// stops end it the same way, each within a bounded time.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "open_control_window.h"
#include "interfaces/engine.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "recording_setting_dialogs.h"
#include "source/dialogs/dialog_setting_calls.h"
#include "source/dialogs/dlg_warnings.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/control/preview_notify.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job_context.h"
#include "source/twain/shell/status_window.h"
#include "test_files.h"

namespace twain_test {
namespace {

// A preview area of 2616 x 1812 units at 50 dpi: 109 pixels cut to 108,
// of 75 lines; the request asks for 218 x 151 hundredths of an inch.
constexpr RECT kArea{1200, 600, 1200 + 2616, 600 + 1812};
constexpr int kDpi = 50;
constexpr uint32_t kPixels = 108;
constexpr uint32_t kLines = 75;
constexpr uint32_t kRowBytes = kPixels * 3;

class Preview : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Control().SetPreviewRect(kArea);
        Control().SetPreviewDpi(kDpi);
    }

    std::string PreviewFile() const { return m_folder->user_path() + "QVgPreview"; }

    // Pumps the host's messages until the finished preview has been
    // handled (it asks the image library for the converted preview).
    bool WaitForPreviewDone(size_t commands_before = 0) {
        const uint64_t deadline = platform::Clock::now_ms() + 10000;
        platform::run_until([&] { return fake_preview_log().commands.size() > commands_before; }, deadline);
        return fake_preview_log().commands.size() > commands_before && join_fake_engine(5000);
    }

    // One job of original, previewed to the end; commands counts the
    // image library's commands so far, so each preview waits for its own.
    bool PreviewOneJobOf(int original, size_t* commands) {
        CJobList& list = *Control().GetJobList();
        list.DeleteAll();
        list.Add(std::make_unique<CJob>());
        Job().SetOriginal(original);
        if (Control().StartPreview() != 1 || !WaitForPreviewDone(*commands))
            return false;
        *commands = fake_preview_log().commands.size();
        return true;
    }

    // The preview image's bytes, line after line.
    std::vector<uint8_t> ImageBytes() {
        CImageBuffer& image = *Control().GetPreviewImage();
        std::vector<uint8_t> bytes(static_cast<size_t>(image.GetBytesPerLine()) * image.GetLines());
        if (!bytes.empty()) {
            EXPECT_TRUE(image.ReadLine(0, bytes.data(), static_cast<int>(bytes.size())));
        }
        return bytes;
    }

    static std::vector<uint8_t> Scanned(uint32_t lines = kLines) {
        std::vector<uint8_t> bytes(static_cast<size_t>(kRowBytes) * kLines, 255);
        for (uint32_t y = 0; y < lines; ++y)
            for (uint32_t x = 0; x < kRowBytes; ++x)
                bytes[static_cast<size_t>(y) * kRowBytes + x] = fake_preview_byte(y, x);
        return bytes;
    }
};

TEST(PreviewGeometry, LinesAreWholeGroupsOfFourPixels) {
    struct Case {
        int width;
        int height;
        int dpi;
        uint32_t bytes_per_line;
        uint32_t lines;
    };
    const Case cases[] = {
        {7200, 14040, 75, 1344, 877},  // six inches: 450 pixels, cut to 448
        {2616, 1812, 50, 324, 75},
        {36, 1200, 100, 0, 100},       // 3 pixels: no whole group
        {0, 0, 100, 0, 0},
        {1200, 1200, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        EXPECT_EQ(control::PreviewBytesPerLine(c.width, c.dpi), c.bytes_per_line);
        EXPECT_EQ(control::PreviewExpectedLines(c.height, c.dpi), c.lines);
    }
}

TEST_F(Preview, BandsFillTheImageAndTheEndWritesTheRawPreviewFile) {
    ASSERT_EQ(Control().StartPreview(), 1);
    ASSERT_TRUE(WaitForPreviewDone());

    const FakePreviewLog log = fake_preview_log();
    ASSERT_EQ(log.requests.size(), 1u);
    const PreviewRequest& request = log.requests[0];
    EXPECT_EQ(request.Left, 100);
    EXPECT_EQ(request.Top, 50);
    EXPECT_EQ(request.Width, 218);
    EXPECT_EQ(request.Height, 151);
    EXPECT_EQ(request.ResolutionX, kDpi);
    EXPECT_EQ(request.ResolutionY, kDpi);
    EXPECT_EQ(request.Source, QV_SOURCE_FLATBED);
    EXPECT_EQ(request.FrameByte34, 1);
    EXPECT_EQ(request.Byte23, 80);

    EXPECT_EQ(Control().GetPreviewImage()->GetBytesPerLine(), static_cast<int>(kRowBytes));
    EXPECT_EQ(Control().GetPreviewImage()->GetLines(), static_cast<int>(kLines));
    EXPECT_EQ(ImageBytes(), Scanned());

    // The raw preview file: the header, then the lines as they are.
    const std::vector<uint8_t> file = read_file_bytes(PreviewFile());
    ASSERT_EQ(file.size(), 16 + kRowBytes * kLines);
    const std::vector<uint8_t> header(file.begin(), file.begin() + 16);
    EXPECT_EQ(header, (std::vector<uint8_t>{kPixels, 0, 0, 0, kLines, 0, 0, 0, kDpi, 0, 24, 3, 8, 1, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.end()), Scanned());

    // The job points the image library at it, which was asked to refresh,
    // and then to render it again into the display buffer with the job's
    // tone settings.
    EXPECT_STREQ(Job().GetScanJob()->RawFilePath, PreviewFile().c_str());
    EXPECT_EQ(Job().GetScanJob()->RawFilePath, Control().GetEngineInterface()->GetPreviewFilePath());
    ASSERT_EQ(log.commands, (std::vector<int32_t>{QV_CMD_REFRESH_PREVIEW, QV_CMD_REFRESH_PREVIEW,
                                                  QV_CMD_CURVES_TO_PREVIEW}));
    EXPECT_EQ(log.command_files[0], PreviewFile());
    EXPECT_TRUE(jobs::preview_file_written());
    // A flatbed preview is kept as it was scanned, and looks for no frames.
    EXPECT_TRUE(file_exists(m_folder->user_path() + "QvPreview.tmp"));
    EXPECT_TRUE(log.frame_holders.empty());

    EXPECT_FALSE(Control().IsPreviewRunning());
    ASSERT_NE(Control().GetStatusWindow(), nullptr);
    EXPECT_FALSE(Control().GetStatusWindow()->IsWindowVisible());
    EXPECT_EQ(Control().GetStatusWindow()->percent(), 100);
    EXPECT_EQ(Control().GetErrorCode(), 0);

    // The preview's queue item is gone with it: a host that asks now has
    // nothing pending.
    EXPECT_EQ(Control().GetScanQueue()->GetCount(), 0);
    TW_PENDINGXFERS pending{};
    pending.Count = 99;
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
}

// The source byte of the request by the previewed job's original and the
// operator mode; the separation program is given negatives as positives.
TEST_F(Preview, TheRequestsSourceFollowsTheOriginalAndTheOperatorMode) {
    struct Case { int original; int operator_type; uint8_t source; };
    const Case cases[] = {
        {32810, QPreferences::kOperatorFullControl, QV_SOURCE_FLATBED},
        {32811, QPreferences::kOperatorFullControl, QV_SOURCE_TRANSPARENCY},
        {32812, QPreferences::kOperatorFullControl, QV_SOURCE_DOCUMENT_FEEDER},
        {32813, QPreferences::kOperatorFullControl, QV_SOURCE_NEGATIVE},
        {32815, QPreferences::kOperatorFullControl, QV_SOURCE_NEGATIVE},
        {32810, QPreferences::kOperatorIpm, QV_SOURCE_FLATBED},
        {32811, QPreferences::kOperatorIpm, QV_SOURCE_TRANSPARENCY},
        {32812, QPreferences::kOperatorIpm, QV_SOURCE_DOCUMENT_FEEDER},
        {32813, QPreferences::kOperatorIpm, QV_SOURCE_TRANSPARENCY},
        {32815, QPreferences::kOperatorIpm, QV_SOURCE_TRANSPARENCY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.original << " in mode " << c.operator_type);
        Control().SetOperatorType(c.operator_type);
        Job().SetOriginal(c.original);
        const size_t before = fake_preview_log().commands.size();
        const size_t requests = fake_preview_log().requests.size();
        ASSERT_EQ(Control().StartPreview(), 1);
        ASSERT_TRUE(WaitForPreviewDone(before));
        const FakePreviewLog log = fake_preview_log();
        ASSERT_EQ(log.requests.size(), requests + 1);
        EXPECT_EQ(log.requests.back().Source, c.source);
        // The user's job keeps its original.
        EXPECT_EQ(Job().GetOriginal(), c.original);
    }
}

TEST_F(Preview, TheConvertedPreviewReplacesNoMoreThanTheLibraryGave) {
    const size_t short_by = 10;
    fake_preview_script().converted.assign(kRowBytes * kLines - short_by, 0x42);
    ASSERT_EQ(Control().StartPreview(), 1);
    ASSERT_TRUE(WaitForPreviewDone());
    const std::vector<uint8_t> image = ImageBytes();
    const std::vector<uint8_t> scanned = Scanned();
    ASSERT_EQ(image.size(), scanned.size());
    EXPECT_EQ(std::count(image.begin(), image.end() - short_by, 0x42),
              static_cast<long>(image.size() - short_by));
    EXPECT_TRUE(std::equal(image.end() - short_by, image.end(), scanned.end() - short_by));
    // The file holds the preview as scanned: it was written before.
    const std::vector<uint8_t> file = read_file_bytes(PreviewFile());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.end()), scanned);
}

TEST_F(Preview, AnErrorIsStoredShownAndEndsThePreview) {
    fake_preview_script().fail_code = -12;
    ASSERT_EQ(Control().StartPreview(), 1);
    ASSERT_TRUE(WaitForPreviewDone());
    // The show-error timer came before the preview's end was handled.
    EXPECT_EQ(Control().GetErrorCode(), -12);
    EXPECT_FALSE(platform::responder_log().empty());
    // The first band arrived; the rest of the image stayed white.
    EXPECT_EQ(ImageBytes(), Scanned(5));
    EXPECT_EQ(read_file_bytes(PreviewFile()).size(), 16 + kRowBytes * kLines);
    EXPECT_FALSE(Control().IsPreviewRunning());
    EXPECT_FALSE(Control().GetStatusWindow()->IsWindowVisible());
    // The next preview may start.
    fake_preview_script().fail_code = 0;
    ASSERT_EQ(Control().StartPreview(), 1);
    ASSERT_TRUE(WaitForPreviewDone(1));
    EXPECT_EQ(ImageBytes(), Scanned());
}

TEST_F(Preview, AStopEndsThePreviewWithoutAnError) {
    fake_preview_script().hold_after_first_band = true;
    ASSERT_EQ(Control().StartPreview(), 1);
    // Running from its start, not only from its first band.
    EXPECT_TRUE(Control().IsPreviewRunning());
    const uint64_t deadline = platform::Clock::now_ms() + 10000;
    // The image is read only once the engine's thread rests after its band.
    ASSERT_TRUE(platform::run_until([&] { return fake_preview_log().holding && ImageBytes() == Scanned(5); },
                                    deadline));
    // One preview at a time.
    EXPECT_EQ(Control().StartPreview(), 0);
    Control().GetEngineInterface()->StopScan();
    ASSERT_TRUE(WaitForPreviewDone());
    EXPECT_EQ(Control().GetErrorCode(), 0);
    EXPECT_TRUE(platform::responder_log().empty());
    EXPECT_EQ(ImageBytes(), Scanned(5));
    EXPECT_FALSE(Control().IsPreviewRunning());
    EXPECT_EQ(fake_preview_log().requests.size(), 1u);
}

TEST_F(Preview, AFilmHolderPreviewLooksForTheFramesOfItsHolder) {
    struct Case {
        int original;
        int holder;  // 0: no detection
    };
    const Case cases[] = {
        {32810, 0}, {32819, 1}, {32818, 2}, {32820, 3}, {32821, 4}, {32825, 4},
    };
    // Two frames in preview pixels at 50 dpi: 1/1200 inch is 24 times that.
    fake_preview_script().frames = {FrameEntry{0, 0, 2, 3, 40, 50}, FrameEntry{0, 0, 50, 3, 90, 50}};
    size_t commands = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        ASSERT_TRUE(PreviewOneJobOf(c.original, &commands));
        CJobList& list = *Control().GetJobList();
        const FakePreviewLog log = fake_preview_log();
        if (c.holder == 0) {
            // The flatbed comes first: nothing has looked for frames yet.
            EXPECT_TRUE(log.frame_holders.empty());
            EXPECT_EQ(list.GetCount(), 1);
            continue;
        }
        ASSERT_FALSE(log.frame_holders.empty());
        EXPECT_EQ(log.frame_holders.back(), c.holder);
        EXPECT_EQ(log.frame_files.back(), PreviewFile());
        ASSERT_EQ(list.GetCount(), 2);
        const RECT second = list.GetJob(1)->GetScanRect();
        EXPECT_EQ(second.left, 50 * 24);
        EXPECT_EQ(second.bottom, 50 * 24);
        EXPECT_EQ(list.GetJob(1)->GetOriginal(), c.original);
        EXPECT_EQ(Control().GetCurrentJob(), list.GetJob(1));
    }
}

TEST_F(Preview, AHolderWithoutFramesIsWarnedOfByItsKind) {
    const struct {
        int original;
        int warned_kind;  // 0: no warning
    } cases[] = {{32810, 0}, {32819, 1}, {32818, 2}, {32820, 3}, {32823, 4}};
    RecordingSettingDialogs dialogs;
    Control().SetSettingDialogs(&dialogs);
    fake_preview_script().frames.clear();
    size_t commands = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        dialogs.no_frame = ScriptedDialog<int>{};
        ASSERT_TRUE(PreviewOneJobOf(c.original, &commands));
        EXPECT_EQ(Control().GetJobList()->GetCount(), 1);
        if (c.warned_kind == 0) {
            EXPECT_TRUE(dialogs.no_frame.given.empty());
            continue;
        }
        ASSERT_EQ(dialogs.no_frame.given.size(), 1u);
        EXPECT_EQ(dialogs.no_frame.given[0], c.warned_kind);
        // Without a preview frame the control window owns the warning.
        EXPECT_EQ(dialogs.no_frame.parents[0], static_cast<platform::CWnd*>(&Control()));
    }
    Control().SetSettingDialogs(nullptr);
}

// The real warning: the user ticks its never-show box, and the next holder
// without frames is passed over in silence, beep and all.
TEST_F(Preview, TheHolderWarningOnceSwitchedOffStaysQuiet) {
    // The switch is process-wide: it goes back on even when a check fails.
    struct Restore {
        QVgVentoraControl& control;
        ~Restore() {
            control.SetSettingDialogs(nullptr);
            CDlgNoFrm::reset_shared_state();
        }
    } restore{Control()};
    CDlgNoFrm::reset_shared_state();
    ASSERT_TRUE(CLocalizer().Load());
    Control().SetSettingDialogs(&DialogSettings());
    fake_preview_script().frames.clear();
    size_t commands = 0;
    std::string text;
    platform::responder_clear();
    platform::responder_script_step(platform::responder_kind::kDialog,
                                    {[&](HWND d) {
                                         char shown[256] = "";
                                         platform::GetDlgItemTextA(d, CDlgNoFrm::kIdText, shown, sizeof shown);
                                         text = shown;
                                         platform::SendMessageA(platform::GetDlgItem(d, CNeverShowDialog::kIdNeverShow),
                                                                BM_CLICK, 0, 0);
                                     },
                                     nullptr, 0});
    platform::responder_script(platform::responder_kind::kDialog, IDOK);
    ASSERT_TRUE(PreviewOneJobOf(32820, &commands));
    EXPECT_EQ(text, CLocalizer().GetText(text::kTextNoStripDetectWarning));
    EXPECT_EQ(responder_records(platform::responder_kind::kDialog).size(), 1u);
    EXPECT_EQ(responder_records(platform::responder_kind::kMessageBeep).size(), 1u);
    EXPECT_FALSE(CDlgNoFrm::IsShown());
    platform::responder_clear();
    ASSERT_TRUE(PreviewOneJobOf(32819, &commands));
    EXPECT_TRUE(responder_records(platform::responder_kind::kDialog).empty());
    EXPECT_TRUE(responder_records(platform::responder_kind::kMessageBeep).empty());
}

TEST_F(Preview, EmptyBandsAndFramesTooNarrowChangeNothing) {
    // A frame of 3 preview pixels is not previewed: its lines cannot be
    // counted.
    Control().SetPreviewRect(RECT{0, 0, 72, 1200});
    EXPECT_EQ(Control().StartPreview(), 0);
    EXPECT_TRUE(fake_preview_log().requests.empty());

    // The engine takes the preview and leaves the notices to the test.
    Control().SetPreviewRect(kArea);
    fake_preview_script().plays = false;
    ASSERT_EQ(Control().StartPreview(), 1);
    const std::vector<uint8_t> white = ImageBytes();
    const uint8_t band[4] = {1, 2, 3, 4};
    control::PreviewNotify(const_cast<uint8_t*>(band), 0, NOTIFY_PREVIEW_DATA);
    control::PreviewNotify(nullptr, 16, NOTIFY_PREVIEW_DATA);
    EXPECT_EQ(ImageBytes(), white);
    // Less than a line is counted as none and copies nothing.
    control::PreviewNotify(const_cast<uint8_t*>(band), 4, NOTIFY_PREVIEW_DATA);
    EXPECT_TRUE(Control().IsPreviewRunning());
    EXPECT_EQ(ImageBytes(), white);
    control::PreviewNotify(nullptr, 0, NOTIFY_PREVIEW_DONE);
    ASSERT_TRUE(WaitForPreviewDone());
    EXPECT_FALSE(Control().IsPreviewRunning());
}

TEST_F(Preview, AnEngineThatRefusesThePreviewIsReported) {
    fake_preview_script().start_status = -12;
    EXPECT_EQ(Control().StartPreview(), 0);
    EXPECT_FALSE(platform::responder_log().empty());
    EXPECT_FALSE(control::IsPreviewActive());
    // Nothing waits for it: the next one starts.
    fake_preview_script().start_status = 0;
    ASSERT_EQ(Control().StartPreview(), 1);
    ASSERT_TRUE(WaitForPreviewDone());
}

}  // namespace
}  // namespace twain_test
