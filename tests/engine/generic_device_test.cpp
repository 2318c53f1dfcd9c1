// The plain scanner device against a fake module: the frame's units, the
// gamma download in one-table blocks, the batch-mode start, and the
// calibration-line exchange with the lengths the scanner announces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/generic_scanner_device.h"
#include "engine/module_binding.h"
#include "interfaces/status.h"
#include "tests/engine/fake_modules.h"

namespace {

// Runs StartScan of the plain device against a scripted module and checks what the module was
// sent. The path is a gamma download for colour and grey, then the window, the start, a poll of
// the status, a sense read that announces calibration lines, the reads of those lines, and one
// line written back. Scripts and records share the global fakes::device(), so a test that runs
// several scans resets it and lays in its answers again. The batch flag lives outside the device
// object and is cleared in SetUp to keep tests independent.
class GenericDevice : public fakes::FakeSystem {
protected:
    void SetUp() override {
        FakeSystem::SetUp();
        fakes::register_device_module("FakeScsi");
        fakes::register_gamma_library();
        // Binding comes after the registration, as the module is looked up by name at that point.
        const ScannerListRecord record = fakes::scsi_record();
        ASSERT_EQ(engine::BindScannerModule(&record), status::kOk);
        engine::ClearFirstScanFlag();
    }
    // Sense 9/80/02 announcing lines of length bytes.
    static void announce(uint32_t length, uint16_t lines) {
        // Length and line count are stored high byte first: 5100 is 0x13EC, so bytes 26 and 27
        // hold 0x13 and 0xEC. The last byte used is 29, which the default sense length of 31
        // covers.
        uint8_t* s = fakes::device().sense;
        s[0] = 0x70;
        s[2] = 9;
        s[12] = 0x80;
        s[13] = 2;
        s[24] = static_cast<uint8_t>(length >> 24);
        s[25] = static_cast<uint8_t>(length >> 16);
        s[26] = static_cast<uint8_t>(length >> 8);
        s[27] = static_cast<uint8_t>(length);
        s[28] = static_cast<uint8_t>(lines >> 8);
        s[29] = static_cast<uint8_t>(lines);
    }
    static ScanBatchEntry entry(uint32_t kind) {
        ScanBatchEntry e;
        // Job fields that a test doesn't set read as zero, and Next is null.
        std::memset(&e, 0, sizeof e);
        e.Job.ImageKind = kind;
        return e;
    }
    // std::count returns a signed number. The cast lets it be compared with unsigned literals
    // without a sign warning.
    static size_t count(const std::vector<std::string>& calls, const char* name) {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
    }
};

// Hundredths of an inch times 12 are 1/1200 inch: 850 becomes 10200. NextFrameY is converted as
// well, 7 to 84. A preview may come without a batch entry, hence the null.
TEST_F(GenericDevice, TheModuleGetsTwelfthsOfTheFramesHundredths) {
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    frame.UpperLeftX = 100;
    frame.UpperLeftY = 50;
    frame.Width = 850;
    frame.Length = 1100;
    frame.NextFrameY = 7;
    frame.Preview = 1;
    ASSERT_EQ(device.StartScan(&frame, nullptr), status::kOk);
    ASSERT_EQ(fakes::device().frames.size(), 1u);
    const ScanFrameParameters& sent = fakes::device().frames[0];
    EXPECT_EQ(sent.UpperLeftX, 1200u);
    EXPECT_EQ(sent.UpperLeftY, 600u);
    EXPECT_EQ(sent.Width, 10200u);
    EXPECT_EQ(sent.Length, 13200u);
    EXPECT_EQ(sent.NextFrameY, 84u);
    // A preview sets the window and starts nothing.
    EXPECT_EQ(fakes::device().call_log(), (std::vector<std::string>{"Create", "SetFrame"}));
    EXPECT_EQ(frame.UpperLeftX, 100u);  // the caller's frame is left alone
}

// The library's block is a 6-byte header and three tables, 774 bytes. Every table travels alone
// behind a header of its own, 6 + 256 = 262 bytes, and the first header byte tells the three
// apart.
TEST_F(GenericDevice, AColourBlockGoesOutAsThreeOneTableBlocks) {
    fakes::gamma().length = 6 + 3 * 256;
    // A valid sense that announces no lines, so the scan ends well without calibration traffic and
    // the gamma blocks are the only writes.
    announce(0, 0);
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_COLOR);
    ASSERT_EQ(device.StartScan(&frame, &e), status::kOk);
    const std::vector<fakes::Write>& writes = fakes::device().writes;
    ASSERT_EQ(writes.size(), 3u);
    const uint8_t markers[3] = {0x25, 0x29, 0x2D};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(writes[i].bytes.size(), 262u);
        EXPECT_EQ(writes[i].type, 3u);
        EXPECT_EQ(writes[i].bytes[0], markers[i]);
        EXPECT_EQ(writes[i].bytes[2], 1);
        EXPECT_EQ(writes[i].bytes[4], 1);
        // Table i of the block follows its header.
        for (size_t k = 0; k < 256; ++k)
            ASSERT_EQ(writes[i].bytes[6 + k], static_cast<uint8_t>((6 + 256 * i + k) * 7)) << k;
    }
    // The window then asks for the full range without shadows.
    const ScanFrameParameters& sent = fakes::device().frames.at(0);
    // The caller's frame had a highlight of 0, so the 255 was put there by StartScan once the
    // tables were sent.
    EXPECT_EQ(sent.Highlight, 255);
    EXPECT_EQ(sent.HighlightBlue, 255);
    EXPECT_EQ(sent.ShadowBlue, 0);
    EXPECT_EQ(sent.HalftoneValue, 0);
}

TEST_F(GenericDevice, AModuleReportingAnOddCountDoesNotMoveTheBlocksOutside) {
    fakes::gamma().length = 6 + 3 * 256;
    // Each write claims 100000 bytes although the whole block has 774. A device that moved on by
    // the reported count would read far past the end, so its steps must come from the length it
    // asked for.
    fakes::device().raw_write_reports = 100000;
    announce(0, 0);
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_COLOR);
    ASSERT_EQ(device.StartScan(&frame, &e), status::kOk);
    ASSERT_EQ(fakes::device().writes.size(), 3u);
    EXPECT_EQ(fakes::device().writes[2].bytes[6], static_cast<uint8_t>((6 + 512) * 7));
}

TEST_F(GenericDevice, AGreyBlockGoesOutWhole) {
    // 4096 entries of two bytes after the header. Unlike colour this isn't split: one write of
    // 8198 bytes carries it, with the library's first byte unchanged.
    fakes::gamma().length = 6 + 4096 * 2;
    announce(0, 0);
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_GREY);
    ASSERT_EQ(device.StartScan(&frame, &e), status::kOk);
    ASSERT_EQ(fakes::device().writes.size(), 1u);
    EXPECT_EQ(fakes::device().writes[0].bytes.size(), 6u + 8192u);
    EXPECT_EQ(fakes::device().writes[0].bytes[0], 0x23);
}

TEST_F(GenericDevice, TheGammaLibraryMustBeThere) {
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_COLOR);
    // This also drops the device module, so it is registered again. Otherwise the failure could
    // come from the missing module instead of the gamma library.
    fakes::unregister_all();
    fakes::register_device_module("FakeScsi");
    EXPECT_EQ(device.StartScan(&frame, &e), status::kLibraryNotLoaded);
    // The library now loads but lacks its entry, which gives a different status from a library
    // that can't be found.
    fakes::register_gamma_library(false);
    EXPECT_EQ(device.StartScan(&frame, &e), status::kDeviceFailure);
    // Both before the window: the frame never started.
    EXPECT_TRUE(fakes::device().frames.empty());
}

// Eight reads of one line each, then a single write of 5100 bytes: one line goes back, not the
// 40800 bytes read.
TEST_F(GenericDevice, TheCalibrationLinesAreReadAndTheFirstGivenBack) {
    announce(5100, 8);
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_LINE_ART);
    ASSERT_EQ(device.StartScan(&frame, &e), status::kOk);
    EXPECT_EQ(fakes::device().read_lengths, std::vector<uint32_t>(8, 5100));
    ASSERT_EQ(fakes::device().writes.size(), 1u);
    EXPECT_EQ(fakes::device().writes[0].type, 0x80u);
    EXPECT_EQ(fakes::device().writes[0].bytes, std::vector<uint8_t>(5100, 0xC5));
}

// reported_sense is the length the sense read claims, and calibration_got the length each line
// read claims, with -1 for as much as was asked. reads counts the line reads made before the scan
// ends.
struct SenseCase {
    const char* name;
    uint32_t length;
    uint16_t lines;
    uint32_t reported_sense;
    int32_t calibration_got;
    int32_t expected;
    size_t reads;
};

// A sense of 20 bytes stops short of the lengths at bytes 24 to 29, so they can't be used. A line
// read must bring exactly what was asked: 0 or 65 bytes for a 64-byte line ends the exchange at
// the first read, though two were announced. The last row asks for 0x01000000 x 0xFFFF bytes,
// about 1.1 x 10^12, too large for 32 bits, and is refused before any read.
TEST_F(GenericDevice, TheAnnouncedLengthsAreCheckedBeforeUse) {
    const SenseCase cases[] = {
        {"no lines", 5100, 0, 31, -1, status::kOk, 0},
        {"empty lines", 0, 8, 31, -1, status::kOk, 0},
        {"short sense", 5100, 8, 20, -1, status::kDeviceFailure, 0},
        {"reads that bring nothing", 64, 2, 31, 0, status::kDeviceFailure, 1},
        {"reads that bring more", 64, 2, 31, 65, status::kDeviceFailure, 1},
        {"beyond any sensor", 0x01000000, 0xFFFF, 31, -1, status::kNoMemory, 0},
    };
    for (const SenseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset precedes the script because each row brings its own sense bytes and lengths,
        // and the read count must start from zero.
        fakes::device().reset();
        announce(c.length, c.lines);
        fakes::device().sense_length = c.reported_sense;
        fakes::device().calibration_got = c.calibration_got;
        engine::GenericScannerDevice device;
        ScanFrameParameters frame{};
        ScanBatchEntry e = entry(QV_IMAGE_LINE_ART);
        EXPECT_EQ(device.StartScan(&frame, &e), c.expected);
        EXPECT_EQ(fakes::device().read_lengths.size(), c.reads);
    }
}

// kNoCompletion means ask again. Three such answers and the ready one that follows make four
// status calls.
TEST_F(GenericDevice, ABusyScannerIsPolledThenGivenUp) {
    announce(0, 0);
    for (int i = 0; i < 3; ++i)
        fakes::device().status_script.push_back({status::kNoCompletion, 0, 1});
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_LINE_ART);
    EXPECT_EQ(device.StartScan(&frame, &e), status::kOk);
    EXPECT_EQ(count(fakes::device().call_log(), "Status"), 4u);

    fakes::device().reset();
    announce(0, 0);
    // One answer more than the device asks for: it gives up after 301 calls, so the ready answer
    // that follows the script is never reached.
    for (int i = 0; i < 302; ++i)
        fakes::device().status_script.push_back({status::kNoCompletion, 0, 1});
    EXPECT_EQ(device.StartScan(&frame, &e), status::kDeviceFailure);
    EXPECT_EQ(count(fakes::device().call_log(), "Status"), 301u);
}

TEST_F(GenericDevice, AWrongSenseOrANotReadyScannerAnswersFive) {
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    ScanBatchEntry e = entry(QV_IMAGE_LINE_ART);
    announce(10, 1);
    // Only the last of the three sense codes is off, which is enough to reject the announcement
    // although its length and line count are usable.
    fakes::device().sense[13] = 1;
    EXPECT_EQ(device.StartScan(&frame, &e), status::kDeviceFailure);
    fakes::device().reset();
    announce(10, 1);
    // The status call succeeds but says not ready, and that fails at once. The answer after it
    // would be ready, so a device that polled again here would return kOk.
    fakes::device().status_script.push_back({status::kOk, 0, 1});
    EXPECT_EQ(device.StartScan(&frame, &e), status::kDeviceFailure);
}

// The first frame gets 0x0A added to its mode and later ones 0x09. All three windows are set, but
// the start and the sense exchange happen once.
TEST_F(GenericDevice, ABatchModeBatchStartsTheScannerOnce) {
    announce(0, 0);
    engine::GenericScannerDevice device;
    ScanFrameParameters frame{};
    frame.ScanMode = 0x80;
    ScanBatchEntry e = entry(QV_IMAGE_LINE_ART);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(device.StartScan(&frame, &e), status::kOk);
    const std::vector<ScanFrameParameters>& frames = fakes::device().frames;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].ScanMode, 0x8A);
    EXPECT_EQ(frames[1].ScanMode, 0x89);
    EXPECT_EQ(frames[2].ScanMode, 0x89);
    EXPECT_EQ(fakes::device().scan_flags.size(), 1u);
    EXPECT_EQ(count(fakes::device().call_log(), "Sense"), 1u);
    // The flag stays set after the last frame, so it has to be cleared before a new batch can
    // start the scanner again.
    EXPECT_TRUE(engine::batch_scan_started());
    engine::ClearFirstScanFlag();
    EXPECT_FALSE(engine::batch_scan_started());
}

}  // namespace
