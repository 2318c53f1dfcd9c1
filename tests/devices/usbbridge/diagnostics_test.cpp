// The bridge's diagnostics: the command log byte for byte, the settings
// written back, the image and calibration dumps, the read-length override,
// and the debug boxes of each failing step. None of them changes a
// command's result.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devices/core/bit_reverse.h"
#include "devices/usbbridge/bridge_settings.h"
#include "devices/usbbridge/command_log.h"
#include "platform/win/profile.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/usbbridge/bridge_fixture.h"

namespace {

using bridge_test::BridgeFixture;
using bridge_test::read_file;
using usbbridge::BridgeFaults;

// The caption of most debug boxes. A few have their own, such as "B470U" and "NOTE".
constexpr char kName[] = "Nelo Brimel 470 (USB)";

// Sets a line-art window at 600 dpi and starts the scan; the chart it gives.
scanner::ChartImage start_line_art_scan(uint32_t handle, const scanner::ChartWindow& window) {
    ScanFrameParameters frame = module_test::frame_for(window, 600, 600, module_test::kLineArt);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(QVdSetScanFrameParameter(handle, &frame), QVD_OK);
    EXPECT_EQ(QVdScan(handle, 0), QVD_OK);
    return scanner::render_chart(window, {600, 600}, scanner::ChartMode::LineArt);
}

// The bytes run up in steps of 3, so each is distinct: the sixteenth is a0 + 15 x 3 = cd, and d0
// opens the second row.
TEST(CommandLogText, TwentyBytesBreakAfterTheSixteenth) {
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i * 3);
    EXPECT_EQ(bridge::log_text("\r\nCommand:", bytes, 20),
              "\r\nCommand: a0 a3 a6 a9 ac af b2 b5 b8 bb be c1 c4 c7 ca cd\r\n d0 d3 d6 d9");
    // Exactly sixteen bytes end without a break, as it is written before the seventeenth byte and
    // not after the sixteenth.
    EXPECT_EQ(bridge::log_text("\r\nStatus:", bytes, 16),
              "\r\nStatus: a0 a3 a6 a9 ac af b2 b5 b8 bb be c1 c4 c7 ca cd");
}

// The rate is in units of 1024 bytes a second, cut to a whole number: 5000 bytes in 1 ms are 5000
// x 1000 / 1024 = 4882.8, so 4882. Zero milliseconds would otherwise be a division by zero. 500
// bytes in a whole second stay below one unit and give 0.
TEST(CommandLogText, RatesCountZeroMillisecondsAsOne) {
    EXPECT_EQ(bridge::transfer_rate(5000, 0), 4882u);
    EXPECT_EQ(bridge::transfer_rate(5000, 1), 4882u);
    EXPECT_EQ(bridge::transfer_rate(100000, 7), 13950u);  // 14285 bytes per ms
    EXPECT_EQ(bridge::transfer_rate(500, 1000), 0u);
}

class LoggingBridge : public BridgeFixture {
protected:
    std::string settings() const override { return "WriteCommandToFile=1\n"; }
    // Reads the whole log each time. The tests note its size before a call and compare only what
    // was added from there.
    std::string log() const { return read_file(m_folder.user_path() + "B470U.TXT"); }
};

TEST_F(LoggingBridge, EachExchangeIsLoggedWithItsTimes) {
    ASSERT_EQ(create(), QVD_OK);
    // The create has already logged its own exchanges. A size above zero shows that logging is on
    // before the exact texts are compared.
    const size_t before = log().size();
    ASSERT_GT(before, 0u);
    // Fixes the start time the log prints. Both exchanges below show 123456 and 0 ms, so nothing
    // in them moves the automatic clock.
    platform::Clock::set_tick_origin(123456);
    ASSERT_EQ(QVdReserveScanner(m_handle), QVD_OK);
    EXPECT_EQ(log().substr(before),
              "\r\nStart time : 123456 ms\r\nCommand: 16 00 00 00 00 00\r\nStatus: 00\r\nTime wasted: 0 ms\r\n");
    const size_t middle = log().size();
    // The scanner sends the 31 bytes asked for; the five more the buffer
    // holds count as a short piece.
    uint8_t sense[36];
    uint32_t length = 36;
    ASSERT_EQ(QVdRawRead(m_handle, sense, &length, QVD_DATA_SENSE), QVD_OK);
    // The command asks for 1f, that is 31 bytes, and 31 are dumped, but the rate counts the 36 of
    // the buffer: 36 x 1000 / 1024 = 35.2, logged as 35. With 31 bytes it would be 30.
    const std::string want = "\r\nStart time : 123456 ms\r\nCommand: 03 00 00 00 1f 00\r\nStatus: 00"
                             "\r\nPV8630_BulkRequest rate = 35 K/S" +
                             bridge::log_text("\r\nReceived Data:\r\n", sense, 31) +
                             "\r\nStatus: 00\r\nTime wasted: 0 ms\r\n";
    EXPECT_EQ(log().substr(middle), want);
}

// LogFile points into folders that do not exist, so the log cannot be opened.
class UnwritableLog : public BridgeFixture {
protected:
    std::string settings() const override {
        return "WriteCommandToFile=1\nLogFile=" + m_folder.path() + "missing/folder/log.txt\n";
    }
};

TEST_F(UnwritableLog, ScanningGoesOnWithoutTheLog) {
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{0, 0, 24, 5};
    ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kGrey8);
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
    std::vector<uint8_t> got(24 * 5);
    uint32_t length = static_cast<uint32_t>(got.size());
    ASSERT_EQ(QVdRawRead(m_handle, got.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    // The image must be complete and correct: a log that cannot be written may not change what a
    // read returns.
    EXPECT_EQ(got, scanner::render_chart(window, {300, 300}, scanner::ChartMode::Grey8).data);
    EXPECT_TRUE(read_file(m_folder.path() + "missing/folder/log.txt").empty());
    // The module does not fall back to its usual log name when the named file fails.
    EXPECT_TRUE(read_file(m_folder.user_path() + "B470U.TXT").empty());
}

class PortSettings : public BridgeFixture {};

// The create does the check and the writing back, so each case needs an object of its own.
TEST_F(PortSettings, AreWrittenBackAfterASuccessfulCheck) {
    struct Case { const char* written; int port_address; };
    // 1 and 3 are kept as written, while 7 and a missing key both come back as 2.
    const Case cases[] = {{"PortAddr=7\n", 2}, {"PortAddr=1\n", 1}, {"PortAddr=3\n", 3}, {"", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The check writes the user's copy, which a shipped file would no
        // longer reach after the first case.
        ASSERT_TRUE(m_folder.write_user_file("ppdrv.ini", std::string("[SCAN_PP]\n") + c.written));
        ASSERT_EQ(create(), QVD_OK);
        const std::string path = bridge::settings_path();
        // The default of -1, like "x" for the type below, is a value the module is not expected to
        // write, so a key it left out cannot pass for a written one.
        EXPECT_EQ(static_cast<int>(platform::GetPrivateProfileIntA("SCAN_PP", "PortAddr", -1, path.c_str())),
                  c.port_address);
        char type[8] = {};
        platform::GetPrivateProfileStringA("SCAN_PP", "PortType", "x", type, sizeof type, path.c_str());
        EXPECT_STREQ(type, "0");
        // Ends this object so that the next create runs its check against the next case's file.
        QVdReleaseScannerObject(&m_handle);
    }
}

// ReadLength is far above every buffer used here, to show that the override cannot make a read run
// past its buffer.
class DumpingBridge : public BridgeFixture {
protected:
    std::string settings() const override { return "DumpImage=1\nReadLength=99999\n"; }
};

TEST_F(DumpingBridge, ThreeReadsLeaveOneImageFileInOrder) {
    ASSERT_EQ(create(), QVD_OK);
    for (int scan = 0; scan < 2; ++scan) {  // the second scan starts the file again
        // The second scan starts 100 further down, so it covers another part of the chart.
        const scanner::ChartImage chart =
            start_line_art_scan(m_handle, {100, 200 + 100 * static_cast<uint32_t>(scan), 64, 9});
        std::vector<uint8_t> got(chart.data.size());
        // 64 pixels of line art are 8 bytes a line, and the parts add up to 9 x 8 = 72 bytes, the
        // whole image.
        const uint32_t parts[3] = {16, 40, 16};  // 2, 5 and 2 lines
        uint32_t at = 0;
        // Cleared after the scan has started, so the events below come from this scan's reads
        // alone.
        m_bridge->clear_log();
        for (uint32_t part : parts) {
            uint32_t length = part;
            ASSERT_EQ(QVdRawRead(m_handle, got.data() + at, &length, QVD_DATA_IMAGE), QVD_OK);
            at += part;
        }
        // The dump holds the bytes as they came over the bridge, before the
        // module turns each line-art byte round.
        std::vector<uint8_t> sent = chart.data;
        // Reversing the bits of a byte twice gives it back, so turning the expected chart round
        // yields what crossed the bridge: 0x01 in the chart was sent as 0x80.
        devcore::reverse_bits_in_place(sent.data(), sent.size());
        EXPECT_EQ(read_file(m_folder.user_path() + "image.dat"), std::string(sent.begin(), sent.end()));
        EXPECT_EQ(got, chart.data);
        // ReadLength above each buffer reads no more than the buffer.
        std::vector<uint32_t> asked;
        // Lengths of one byte are left out: they belong to the status that ends an exchange, not
        // to image data.
        for (const auto& e : m_bridge->events())
            if (e.kind == usbbridge::BridgeEventKind::BulkInLength && e.first > 1)
                asked.push_back(e.first);
        EXPECT_EQ(asked, (std::vector<uint32_t>{16, 40, 16}));
    }
}

// The overrides are read again for every call: a settings file changed
// between two reads of a scan takes effect at the next one.
TEST_F(PortSettings, AnOverrideChangedBetweenReadsTakesEffectAtTheNext) {
    ASSERT_EQ(create(), QVD_OK);
    const scanner::ChartImage chart = start_line_art_scan(m_handle, {100, 200, 64, 9});
    // Each file of its own size, so the change shows even within one tick
    // of the file system's clock.
    const char* settings[3] = {"", "DumpImage=1\n", "DumpImage=0\nGammaR=0\n"};
    const uint32_t parts[3] = {16, 40, 16};
    std::vector<uint8_t> got(chart.data.size());
    uint32_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The file is replaced as a whole, so each step has only its own keys and the third no
        // longer dumps.
        ASSERT_TRUE(m_folder.write_user_file("ppdrv.ini", std::string("[SCAN_PP]\n") + settings[i]));
        uint32_t length = parts[i];
        ASSERT_EQ(QVdRawRead(m_handle, got.data() + at, &length, QVD_DATA_IMAGE), QVD_OK);
        at += parts[i];
    }
    // Switching the dump on and off between reads leaves the image itself unchanged.
    EXPECT_EQ(got, chart.data);
    // Only the middle read was dumped, as it came over the bridge.
    std::vector<uint8_t> sent(chart.data.begin() + 16, chart.data.begin() + 56);
    devcore::reverse_bits_in_place(sent.data(), sent.size());
    // The dump is exactly 40 bytes, offsets 16 to 55. Had the last read been dumped too, the file
    // would hold 56.
    EXPECT_EQ(read_file(m_folder.user_path() + "image.dat"), std::string(sent.begin(), sent.end()));
}

class CalibrationDump : public BridgeFixture {
protected:
    std::string simulator_ini() const override {
        // The first two keys extend [Device 0], where the shared text ends; the model section has
        // to follow them, or they would belong to it.
        return std::string(bridge_test::kBridgeScanner) + "CalibrationPending=1\nCalibrationLines=5\n"
               "[Model Lumora 530U]\nShading154=5\n";
    }
    std::string settings() const override { return "DumpShading=1\n"; }
    // A colour window of 37 pixels: calibration lines of 111 bytes.
    void set_colour_window() {
        // 37 x 3 = 111 bytes is not a multiple of four, so the rows of a bitmap have to be padded
        // to 112.
        scanner::ChartWindow window{0, 0, 37, 6};
        ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kColour24);
        ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    }
    std::vector<uint8_t> read_calibration(uint32_t bytes) {
        std::vector<uint8_t> data(bytes);
        uint32_t length = bytes;
        // EXPECT, as the function returns the data; after a failed read the caller gets the buffer
        // as it stands.
        EXPECT_EQ(QVdRawRead(m_handle, data.data(), &length, QVD_DATA_CALIBRATION), QVD_OK);
        return data;
    }
};

TEST_F(CalibrationDump, AFormatOneGeometryGivesA24BitBitmapPillowOpens) {
    ASSERT_EQ(create(), QVD_OK);
    set_colour_window();
    uint8_t sense[36];
    uint32_t length = 36;
    // The order matters: the dump takes its geometry from this sense data and its line count from
    // the inquiry below, so both must come before the calibration read.
    ASSERT_EQ(QVdRawRead(m_handle, sense, &length, QVD_DATA_SENSE), QVD_OK);
    ASSERT_EQ(sense[12], 0x80);
    ASSERT_EQ(sense[13], 2);
    ScannerCapabilities caps;
    ASSERT_EQ(QVdGetScannerCapabilities(m_handle, &caps), QVD_OK);  // line count from INQUIRY 154
    const std::vector<uint8_t> data = read_calibration(111 * 5);
    const std::string path = m_folder.user_path() + "calibrate.dat";
    // Pillow reads size, mode, resolution and every pixel; BMP rows are
    // blue, green, red and bottom-up.
    std::string expected;
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 37; ++x) {
            const uint8_t* p = data.data() + y * 111 + 3 * x;
            expected += std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) + ";";
        }
    const std::string script_path = m_folder.scratch_path() + "check.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python runs it. The script rounds the resolution because a bitmap
    // stores it per metre, and 600 dpi does not come back exactly.
    std::ofstream(script_path) << (
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "out = '%s %s %dx%d %s|' % (im.format, im.mode, im.size[0], im.size[1], "
        "','.join(str(round(v)) for v in im.info.get('dpi', (0, 0))))\n"
        "out += ''.join('%d,%d,%d;' % im.getpixel((x, y)) for y in range(im.size[1]) for x in range(im.size[0]))\n"
        "open(sys.argv[2], 'w').write(out)\n");
    const std::string result_path = m_folder.scratch_path() + "result.txt";
    const std::string command = "/usr/bin/python3 " + script_path + " " + path + " " + result_path;
    // A file Pillow cannot open ends the script with an error, so the test stops here and does not
    // compare a missing result.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The bitmap states 600 dpi although the window was set at 300, so its resolution does not
    // follow the frame.
    EXPECT_EQ(read_file(result_path), "BMP RGB 37x5 600,600|" + expected);
}

TEST_F(CalibrationDump, SenseBytesNotReceivedAreNeverUsed) {
    ASSERT_EQ(create(), QVD_OK);
    set_colour_window();
    uint8_t sense[20];
    uint32_t length = 20;  // bytes 24-30 never came
    ASSERT_EQ(QVdRawRead(m_handle, sense, &length, QVD_DATA_SENSE), QVD_OK);
    ScannerCapabilities caps;
    ASSERT_EQ(QVdGetScannerCapabilities(m_handle, &caps), QVD_OK);
    const std::vector<uint8_t> data = read_calibration(111 * 5);
    // The other steps are those of the bitmap test, so the missing sense bytes alone turn the file
    // into the plain 555 bytes of data.
    EXPECT_EQ(read_file(m_folder.user_path() + "calibrate.dat"), std::string(data.begin(), data.end()));
}

TEST_F(CalibrationDump, AGeometryLargerThanTheDataGivesThePlainDump) {
    ASSERT_EQ(create(), QVD_OK);
    set_colour_window();
    uint8_t sense[36];
    uint32_t length = 36;
    ASSERT_EQ(QVdRawRead(m_handle, sense, &length, QVD_DATA_SENSE), QVD_OK);
    // Two lines are 222 bytes, fewer than the reported geometry covers. A bitmap of that size
    // would need bytes beyond the buffer, so the data are written as they are.
    const std::vector<uint8_t> data = read_calibration(111 * 2);
    EXPECT_EQ(read_file(m_folder.user_path() + "calibrate.dat"), std::string(data.begin(), data.end()));
}

class DebugBoxes : public BridgeFixture {
protected:
    std::string settings() const override { return "DebugMode=1\nWaitUSBEnableTimeOut=1000\n"; }
};

// One failing step: the faults to set, the call to make, its result, and the boxes in the order
// they appear. The whole list is compared, so an extra box fails the case as well.
struct BoxCase {
    const char* name;
    BridgeFaults faults;
    int command;  // 0 reserve, 1 capabilities, 2 image read, 3 readiness
    int32_t result;
    std::vector<std::string> boxes;
};

// Lets a table row name only the faults it changes and leave the others at their defaults. It
// takes a plain function pointer, so the lambdas passed to it cannot capture anything.
BridgeFaults with(void (*set)(BridgeFaults&)) {
    BridgeFaults f;
    set(f);
    return f;
}

TEST_F(DebugBoxes, EachFailingStepShowsItsTexts) {
    const std::string name = std::string(" | ") + kName;
    // This box has a caption of its own that begins and ends with a space, hence the two spaces
    // after the bar.
    const std::string speaker = "Please close the application that controls your speaker and scan again. |  Note! ";
    // The boxes go from the inner step outwards: "Send command fail!" comes before the reserve's
    // own message. The busy case shows a box and still returns QVD_OK, so a box does not always
    // mean a failed call.
    const BoxCase cases[] = {
        {"command phase", with([](BridgeFaults& f) { f.pe_stuck_requests = -1; }), 0, QVD_FAILURE,
         {"Send command fail!" + name, "ReserveUnit: write command fail!" + name}},
        {"busy first status", with([](BridgeFaults& f) { f.busy_exchanges = 1; }), 0, QVD_OK,
         {"ReserveUnit: status unknown!" + name}},
        {"lost first status",
         with([](BridgeFaults& f) {
             f.short_read_bytes = 1;
             f.short_reads = 1;
         }),
         0, QVD_FAILURE, {speaker, "Receive status fail!" + name, "ReserveUnit: read status fail!" + name}},
        {"lost data in",
         with([](BridgeFaults& f) {
             f.short_read_bytes = 5;
             f.short_reads = 1;
         }),
         1, QVD_FAILURE, {speaker, "Receive data fail!" + name, "Inquiry: read data fail!" + name}},
        {"unplugged", with([](BridgeFaults& f) { f.no_device = true; }), 3, QVD_FAILURE,
         {"Please plug PV8630 | NOTE"}},
        {"short image",
         with([](BridgeFaults& f) {
             // Half of the image arrives: the box gives the 400 bytes asked for as 0x190 and the
             // 200 received as 0xc8.
             f.short_read_bytes = 200;
             f.short_reads = 1;
         }),
         2, QVD_FAILURE,
         {speaker, "Request length=0x190,received length=0xc8" + name, "Receive image fail!" + name,
          "Read: read data fail!" + name}},
    };
    platform::responder_clear();
    ASSERT_EQ(create(), QVD_OK);
    // The create shows boxes of its own, which is why the log is cleared again before each case.
    EXPECT_EQ(message_texts().front(), "To CheckScannerExist | B470U");
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.command == 2) {
            // Line art reads plainly: one READ of the 400 bytes asked.
            scanner::ChartWindow window{0, 0, 80, 40};
            // 80 pixels are 10 bytes a line, and 40 lines make the 400 bytes of the buffer.
            ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kLineArt);
            ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
            ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
        }
        // Set only after the frame and the scan, so those succeed and the fault meets the call
        // under test.
        set_faults(c.faults);
        platform::responder_clear();
        int32_t result = QVD_OK;
        std::vector<uint8_t> buffer(400);
        uint32_t length = 400;
        ScannerCapabilities caps;
        uint8_t out = 0;
        switch (c.command) {
        case 0: result = QVdReserveScanner(m_handle); break;
        case 1: result = QVdGetScannerCapabilities(m_handle, &caps); break;
        case 2: result = QVdRawRead(m_handle, buffer.data(), &length, QVD_DATA_IMAGE); break;
        case 3: result = QVdGetStatus(m_handle, 2, &out, &length); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(message_texts(), c.boxes);
        // Cleared first, so that the release shows the state the failure left behind and not the
        // fault itself.
        set_faults(BridgeFaults{});
        EXPECT_EQ(QVdReleaseScanner(m_handle), QVD_OK);  // the bridge recovers
    }
}

// Without DebugMode nothing is shown, whatever fails.
TEST_F(BridgeFixture, NoBoxesWithoutDebugMode) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    // The same fault as the lost first status above, with the same QVD_FAILURE: the debug setting
    // decides only whether boxes appear.
    faults.short_read_bytes = 1;
    faults.short_reads = 1;
    set_faults(faults);
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_FAILURE);
    EXPECT_TRUE(platform::responder_log().empty());
}

}  // namespace
