// The start of a preview: the request and image header it is made of, the
// item it previews (the job's original in colour, its forced lens kept),
// the windows it drives, and an engine refusal that leaves the previous
// preview, display buffer and kept preview file as they were.
#include <cstring>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "open_control_window.h"
#include "interfaces/engine.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "recording_child_windows.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/control/preview_request.h"
#include "source/control/ventora_control.h"
#include "source/jobs/image_buffer.h"
#include "test_files.h"

namespace twain_test {
namespace {

// Checks what a preview start builds and what it touches. The two record builders are tested
// alone, from a frame and a resolution; the other tests call StartPreview on an open control
// window with a scripted fake engine behind it. A start returns 1 when the engine takes it and 0
// when it refuses. A preview that was taken ends later through a notification, so the tests pump
// the host's messages until that end has been handled before they start the next one.
TEST(PreviewRecords, RequestBytesAndHeaderFollowTheFrameAndResolution) {
    struct Case {
        // In units of 1/1200 inch: 2400 units are two inches, which gives 200 hundredths in the
        // request and, at 100 dpi, 200 pixels or 600 bytes a line in the header.
        RECT frame;
        int dpi;
        // Height stands before width, in the order of the record's bytes at offsets 8 and 12.
        int32_t left, top, height, width;  // hundredths of an inch
        int32_t bytes_per_line, lines;
    };
    const Case cases[] = {
        {{0, 0, 2400, 2400}, 100, 0, 0, 200, 200, 600, 200},
        // 250 hundredths at 75 dpi: 187 pixels, cut to 184.
        {{1200, 600, 4200, 1800}, 75, 100, 50, 100, 250, 552, 75},
        // Hundredths are truncated: 1210 / 12 is 100.8.
        {{1210, 1210, 1210 + 1210, 1210 + 1210}, 100, 100, 100, 100, 100, 300, 100},
    };
    // The copy below takes exactly 300 bytes, so a record of another size must not compile.
    static_assert(sizeof(PreviewRequest) == 300, "the engine's record");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.right - c.frame.left << " at " << c.dpi);
        const PreviewRequest request = control::MakePreviewRequest(c.frame, c.dpi, c.dpi, 221, 1);
        uint8_t bytes[300];
        std::memcpy(bytes, &request, sizeof bytes);
        // Reads a field by its byte offset instead of its name, so a member moved within the
        // record is noticed. The memcpy avoids an unaligned or wrongly typed access.
        auto word = [&](int offset) {
            int32_t value;
            std::memcpy(&value, bytes + offset, 4);
            return value;
        };
        EXPECT_EQ(word(0), c.left);
        EXPECT_EQ(word(4), c.top);
        EXPECT_EQ(word(8), c.height);
        EXPECT_EQ(word(12), c.width);
        EXPECT_EQ(bytes[16] | bytes[17] << 8, c.dpi);
        EXPECT_EQ(bytes[18] | bytes[19] << 8, c.dpi);
        // Bytes 20 to 30: the first two are the last arguments of the call, 221 and 1, and the
        // others are the same for each frame.
        EXPECT_EQ((std::vector<uint8_t>(bytes + 20, bytes + 31)),
                  (std::vector<uint8_t>{221, 1, 128, 80, 128, 255, 0, 0, 0, 0, 1}));
        EXPECT_EQ(std::vector<uint8_t>(bytes + 31, bytes + 300), std::vector<uint8_t>(269, 0));

        const BufferFileHeader header = control::MakePreviewHeader(c.frame, c.dpi, 1, 8);
        EXPECT_EQ(std::string(header.signature, 4), "NELO");
        EXPECT_EQ(header.pixel_type, 6);
        EXPECT_EQ(header.reserved, 0);
        EXPECT_EQ(header.bits_per_sample, 8);
        EXPECT_EQ(header.origin_unit, 1200);
        // The header keeps the origin in the frame's own units, where the request has hundredths:
        // a left edge of 1200 stays 1200 here and is 100 there.
        EXPECT_EQ(header.origin_x, c.frame.left);
        EXPECT_EQ(header.origin_y, c.frame.top);
        EXPECT_EQ(header.bytes_per_line, c.bytes_per_line);
        EXPECT_EQ(header.lines, c.lines);
        EXPECT_EQ(header.x_dpi, c.dpi);
        EXPECT_EQ(header.y_dpi, c.dpi);
    }
    // The pixel type follows the mode; three bytes a pixel in every mode.
    const RECT frame{0, 0, 2400, 2400};
    EXPECT_EQ(control::MakePreviewHeader(frame, 100, 2, 8).pixel_type, 2);
    EXPECT_EQ(control::MakePreviewHeader(frame, 100, 3, 1).pixel_type, 0);
    EXPECT_EQ(control::MakePreviewHeader(frame, 100, 3, 1).bytes_per_line, 600);
}

// At 50 dpi the width of 2616 units is 109 pixels, cut to 108 or 324 bytes a line, and the height
// of 1812 units gives 75 lines.
constexpr RECT kArea{1200, 600, 1200 + 2616, 600 + 1812};
constexpr int kDpi = 50;

class PreviewStart : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Control().SetPreviewRect(kArea);
        Control().SetPreviewDpi(kDpi);
        Control().SetChildWindows(m_windows.windows());
    }
    void TearDown() override {
        if (GetControlWindow() != nullptr)
            Control().SetChildWindows(ChildWindows{});
        OpenControlWindow::TearDown();
    }

    std::string KeptFile() { return Control().GetPreviewTempPath(); }

    // The image library gets its commands when the end of a preview is handled, so a count above
    // commands_before means that this has happened. The wait may also stop at its ten-second
    // deadline, hence the second look at the count; the engine's thread is then joined.
    bool WaitForPreviewDone(size_t commands_before) {
        const uint64_t deadline = platform::Clock::now_ms() + 10000;
        platform::run_until([&] { return fake_preview_log().commands.size() > commands_before; }, deadline);
        return fake_preview_log().commands.size() > commands_before && join_fake_engine(5000);
    }
    static std::vector<uint8_t> Bytes(const CImageBuffer& image) {
        std::vector<uint8_t> bytes(static_cast<size_t>(image.GetBytesPerLine()) * image.GetLines());
        // An image without lines or bytes gives an empty vector and is not read.
        if (!bytes.empty())
            EXPECT_TRUE(image.ReadLine(0, bytes.data(), static_cast<int>(bytes.size())));
        return bytes;
    }

    RecordingChildWindows m_windows;
};

TEST_F(PreviewStart, TheItemIsTheJobsOriginalInColourWithOnlyAForcedLensKept) {
    struct Case {
        int operator_type;
        int original;
        int scan_mode;
        int lens;
        uint8_t source;
        int item_original;
        int item_lens;
    };
    // The item keeps lens 32798 and turns 32797 into 32799. Its original differs from the job's in
    // the second case alone, where operator type 6941 turns 32813 into 32811 and the source byte
    // from 221 into 255.
    const Case cases[] = {
        {6940, 32813, 32826, 32797, 221, 32813, 32799},  // a negative in Full Control
        {6941, 32813, 32826, 32797, 255, 32811, 32799},  // given to separation as a positive
        {6940, 32810, 32831, 32798, 17, 32810, 32798},   // line art previewed in colour
        {6940, 32811, 32830, 32799, 255, 32811, 32799},
        {6940, 32812, 32826, 32797, 1, 32812, 32799},
    };
    // The engine takes each preview but sends no notices, so the state right after the start can
    // be examined for as long as needed.
    fake_preview_script().plays = false;
    size_t commands = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operator_type << " " << c.original << " " << c.scan_mode);
        Control().SetOperatorType(c.operator_type);
        Job().SetOriginal(c.original);
        ASSERT_EQ(Job().SetScanMode(c.scan_mode), 1);
        Job().SetLensControl(c.lens);
        m_windows.log.clear();
        ASSERT_EQ(Control().StartPreview(), 1);
        EXPECT_TRUE(Control().IsPreviewRunning());

        // The log grows over the cases, so the newest request is the one of this start.
        const PreviewRequest request = fake_preview_log().requests.back();
        EXPECT_EQ(request.Source, c.source);
        EXPECT_EQ(request.ImageKind, 1);
        EXPECT_EQ(request.ResolutionX, kDpi);
        // Looked at while the preview runs, because the item leaves the queue when the preview
        // ends.
        const CScanQueueItem* item = Control().GetScanQueue()->GetCurrentItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetOriginal(), c.item_original);
        EXPECT_EQ(item->GetLensControl(), c.item_lens);
        EXPECT_TRUE(item->IsColorModeConst());
        EXPECT_EQ(Control().GetPreviewImage()->GetPixelType(), 6);
        // The job itself is left as it was.
        EXPECT_EQ(Job().GetScanMode(), c.scan_mode);

        // The windows: the frame timer stops, the view takes the empty
        // image, the job list repaints; the display buffer is its size.
        EXPECT_EQ(m_windows.count("EnableFrameTimer 0"), 1);
        EXPECT_EQ(m_windows.image, Control().GetPreviewImage());
        EXPECT_EQ(m_windows.count("Redraw"), 1);
        EXPECT_EQ(m_windows.count("RefreshAllJobs"), 1);
        ASSERT_NE(GetDisplayBuffer(), nullptr);
        EXPECT_EQ(GetDisplayBuffer()->GetBytesPerLine(), Control().GetPreviewImage()->GetBytesPerLine());
        EXPECT_FALSE(IsDisplayBufferValid());

        // The test sends the end itself; while a preview is still running, the next case's
        // StartPreview would be refused.
        control::PreviewNotify(nullptr, 0, NOTIFY_PREVIEW_DONE);
        ASSERT_TRUE(WaitForPreviewDone(commands));
        // Moves the mark up, so the next case waits for its own commands and not for those already
        // logged.
        commands = fake_preview_log().commands.size();
    }
}

TEST_F(PreviewStart, ARefusalLeavesThePreviousPreviewDisplayBufferAndKeptFile) {
    ASSERT_EQ(Control().StartPreview(), 1);
    ASSERT_TRUE(WaitForPreviewDone(0));
    // Without a kept file at this point, finding it after the refusal would prove nothing.
    ASSERT_TRUE(file_exists(KeptFile()));
    const std::vector<uint8_t> previous = Bytes(*Control().GetPreviewImage());
    ASSERT_FALSE(previous.empty());
    CImageBuffer* display = GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    // Sevens instead of the preview's own bytes, so a display buffer that was rebuilt or rendered
    // again by the refused start would show.
    std::vector<uint8_t> shown(previous.size(), 7);
    ASSERT_TRUE(display->WriteLine(0, shown.data(), static_cast<int>(shown.size())));
    SetDisplayBufferValid(1);

    fake_preview_script().start_status = -12;
    // Emptied so that an entry found below can only come from the refusal.
    platform::responder_clear();
    EXPECT_EQ(Control().StartPreview(), 0);
    EXPECT_FALSE(platform::responder_log().empty());  // the engine's message
    EXPECT_FALSE(Control().IsPreviewRunning());
    EXPECT_EQ(Bytes(*Control().GetPreviewImage()), previous);
    ASSERT_NE(GetDisplayBuffer(), nullptr);
    EXPECT_EQ(Bytes(*GetDisplayBuffer()), shown);
    EXPECT_TRUE(IsDisplayBufferValid());
    EXPECT_TRUE(file_exists(KeptFile()));

    // Taken: the kept file of the old area goes, the display is not valid.
    fake_preview_script().start_status = 0;
    ASSERT_EQ(Control().StartPreview(), 1);
    // Checked before the messages are pumped: handling the end of the new preview may write the
    // file again.
    EXPECT_FALSE(file_exists(KeptFile()));
    EXPECT_FALSE(IsDisplayBufferValid());
    ASSERT_TRUE(WaitForPreviewDone(1));
}

}  // namespace
}  // namespace twain_test
