// The simulated scanner's answers: INQUIRY bytes of each model, sense
// states, gamma, the command log and every fault.
#include "simulated/scanner/simulated_scanner.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/clock.h"
#include "simulated/scanner/chart.h"
#include "tests/simulated/scanner/scsi_test_driver.h"

namespace {

using scanner::ScsiResult;
using scanner::SimulatedScanner;
using scanner_test::Frame;

// Baseline for tests that want no unit attention in the way. The fixed id has a different value in
// each byte, so a wrong byte order shows in the identity test.
scanner::DeviceSettings quiet_settings() {
    scanner::DeviceSettings s;
    s.faults.unit_attention_after_reset = false;
    s.unique_id = 0x0C0DE5123456789Aull;
    return s;
}

// Takes the width from the caller because the fields are padded with spaces and need not end in a
// null byte. Offset plus width must stay within the 512 bytes.
std::string text_at(const std::array<uint8_t, 512>& d, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(&d[offset]), width);
}

struct InquiryCase {
    const char* model;
    const char* product16;  // bytes 16-31
    uint8_t optical_x, optical_y;
    uint8_t byte142, byte144, byte145;
};

// Checks the fields that differ between models row by row, then the scan area fields on one model
// only.
TEST(SimulatedScannerInquiry, EachModelCarriesItsTableRowAtTheOffsets) {
    const InquiryCase cases[] = {
        {"Lumora 525", "Lumora 525      ", 12, 24, 0x10, 0, 1},
        {"Lumora 510", "Lumora 510      ", 24, 24, 0x23, 2, 0},
        {"Lumora 800", "Lumora 800      ", 8, 16, 0x10, 0, 0},
        {"Lumora 900", "Lumora 900      ", 12, 24, 0x10, 0, 1},
        {"Lumora 530U", "Lumora 530U     ", 24, 48, 0x32, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        SimulatedScanner s(scanner_test::model(c.model), quiet_settings());
        const auto d = s.inquiry_data();
        EXPECT_EQ(d[0], 0x06);
        EXPECT_EQ(text_at(d, 8, 8), "NELO    ");
        // The padding is part of the comparison, so a field filled with zeros or cut short would
        // fail.
        EXPECT_EQ(text_at(d, 16, 16), c.product16);
        EXPECT_EQ(d[116], c.optical_x);
        EXPECT_EQ(d[117], c.optical_y);
        EXPECT_EQ(d[142], c.byte142);
        EXPECT_EQ(d[144], c.byte144);
        EXPECT_EQ(d[145], c.byte145);
        // The descriptor length is stored high byte first and must agree with the default in
        // Frame, or set_window would be refused.
        EXPECT_EQ(d[146] << 8 | d[147], 82);
        EXPECT_EQ(d[36] & 0x04, 0x04);
    }
    SimulatedScanner lumora900(scanner_test::model("Lumora 900"), quiet_settings());
    const auto d = lumora900.inquiry_data();
    // Areas are pairs of bytes in 1/100 inch: 1200 is 12 inches and 1700 is 17.
    EXPECT_EQ(d[118] << 8 | d[119], 1200);  // flatbed width, 1/100 inch, most significant first
    EXPECT_EQ(d[120] << 8 | d[121], 1700);
    EXPECT_EQ(d[122] << 8 | d[123], 1200);  // transparency left
    EXPECT_EQ(d[128] << 8 | d[129], 1000);  // transparency length
    EXPECT_EQ(d[134] << 8 | d[135], 3060);  // second area
}

TEST(SimulatedScannerInquiry, TwoStepReadAndByteTwoAccepted) {
    SimulatedScanner s(scanner_test::model("Lumora 525"), quiet_settings());
    uint8_t head[5] = {};
    // Byte 1 is 0, so this asks for the standard data, and the 2 in byte 2 must not cause a
    // refusal.
    uint8_t cdb[6] = {0x12, 0x00, 0x02, 0x00, 5, 0x00};
    const ScsiResult first = s.execute(cdb, 6, head, 5);
    EXPECT_EQ(first.status, QV_SCSI_STATUS_SUCCESS);
    // Byte 4 of the answer counts the bytes that follow it, so the full size is 5 more. It goes
    // back into a single allocation byte, so the total may not pass 255.
    const uint32_t total = 5u + head[4];
    EXPECT_GE(total, 155u);
    std::vector<uint8_t> all(512, 0xEE);
    cdb[4] = static_cast<uint8_t>(total);
    EXPECT_EQ(s.execute(cdb, 6, all.data(), total).status, QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&all[16]), 10), "Lumora 525");
    // A buffer larger than the data is a short transfer, not an error.
    const ScsiResult big = s.execute(cdb, 6, all.data(), 512);
    // The allocation still asks for the total while the buffer is 512 bytes long. The overrun
    // status reports that less was moved than the buffer holds, and the transferred count says how
    // much.
    EXPECT_EQ(big.status, QV_SCSI_STATUS_DATA_OVERRUN);
    EXPECT_EQ(big.transferred, total);
}

TEST(SimulatedScannerInquiry, VitalProductPageCarriesTheUniqueId) {
    SimulatedScanner s(scanner_test::model("Lumora 525"), quiet_settings());
    uint8_t page[24] = {};
    // Bit 0 of byte 1 asks for a vital product data page and byte 2 names it. The id sits in bytes
    // 16 to 23 of the answer, most significant byte first.
    const uint8_t cdb[6] = {0x12, 0x01, 0xC0, 0x00, 24, 0x00};
    EXPECT_EQ(s.execute(cdb, 6, page, 24).status, QV_SCSI_STATUS_SUCCESS);
    const uint8_t expected[8] = {0x0C, 0x0D, 0xE5, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(std::memcmp(page + 16, expected, 8), 0);

    auto settings = quiet_settings();
    // The fault changes only the lower four bytes of the id, so code that looked at the upper half
    // alone would not notice it.
    settings.faults.wrong_unique_id = true;
    SimulatedScanner wrong(scanner_test::model("Lumora 525"), settings);
    EXPECT_EQ(wrong.execute(cdb, 6, page, 24).status, QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(std::memcmp(page + 16, expected, 4), 0) << "high half kept";
    EXPECT_NE(std::memcmp(page + 20, expected + 4, 4), 0) << "low half differs";

    const uint8_t other_page[6] = {0x12, 0x01, 0x83, 0x00, 24, 0x00};
    const ScsiResult r = s.execute(other_page, 6, page, 24);
    // A page the scanner does not have is refused with key 5, illegal request, and code 0x24,
    // invalid field in the command block. The page buffer is not looked at after this.
    EXPECT_EQ(r.status, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID);
    EXPECT_EQ(r.sense[2], 5);
    EXPECT_EQ(r.sense[12], 0x24);
}

// One expected answer to REQUEST SENSE: the key from byte 2, the additional code from byte 12 and
// its qualifier from byte 13.
struct SenseCase {
    const char* name;
    uint8_t key, asc, ascq;
};

// Walks one scanner from idle through window processing and pending calibration to calibration
// read. The steps share its state, so their order is part of the test.
TEST(SimulatedScannerSense, StatesAfterWindowAndCalibration) {
    auto settings = quiet_settings();
    settings.faults.window_busy_polls = 2;
    settings.faults.calibration_pending = true;
    settings.faults.calibration_lines = 3;
    settings.faults.calibration_length = 0x0102;
    SimulatedScanner s(scanner_test::model("Lumora 510"), settings);
    uint8_t sense[36] = {};
    // The allocation is 31 bytes and the buffer 36, hence the short transfer. This request comes
    // before SET WINDOW and does not use up either of the two busy polls.
    ASSERT_EQ(scanner_test::simple(s, 0x03, sense, 36, 0x1F).status, QV_SCSI_STATUS_DATA_OVERRUN);
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ(sense[2], 0);
    Frame f;
    ASSERT_EQ(scanner_test::set_window(s, f).status, QV_SCSI_STATUS_SUCCESS);
    // Each REQUEST SENSE uses up one busy poll, so with two of them the third answer is the first
    // to show the pending calibration.
    const SenseCase sequence[] = {
        {"window processing", 9, 0x80, 1},
        {"window processing", 9, 0x80, 1},
        {"calibration pending", 9, 0x80, 2},
    };
    for (const auto& c : sequence) {
        SCOPED_TRACE(c.name);
        // Refilled before each request, so bytes left from the previous answer cannot pass for a
        // new one.
        std::memset(sense, 0xEE, sizeof sense);
        ASSERT_EQ(scanner_test::simple(s, 0x03, sense, 36, 36).status, QV_SCSI_STATUS_SUCCESS);
        EXPECT_EQ(sense[2], c.key);
        EXPECT_EQ(sense[12], c.asc);
        EXPECT_EQ(sense[13], c.ascq);
    }
    // While calibration is pending, bytes 24 to 27 hold the length of a line, here 258, and bytes
    // 28 and 29 the number of lines, here 3.
    EXPECT_EQ(sense[24] << 24 | sense[25] << 16 | sense[26] << 8 | sense[27], 0x0102);
    EXPECT_EQ(sense[28] << 8 | sense[29], 3);
    // TEST UNIT READY fails with the same qualifier for as long as the lines are unread.
    const ScsiResult tur = scanner_test::simple(s, 0x00);
    EXPECT_EQ(tur.status, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID);
    EXPECT_EQ(tur.sense[13], 2);
    // Reads all 3 * 258 = 774 bytes in one command with data type 0x80. After that the unit is
    // ready.
    std::vector<uint8_t> calibration(3 * 0x0102);
    EXPECT_EQ(scanner_test::read(s, calibration.data(), static_cast<uint32_t>(calibration.size()), 0x80).status,
              QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SUCCESS);
    ASSERT_EQ(scanner_test::simple(s, 0x03, sense, 36, 36).status, QV_SCSI_STATUS_SUCCESS);
    // Once the lines are read, REQUEST SENSE still gives key 9, now with code 0, although TEST
    // UNIT READY succeeds. A caller must look at the code as well as the key.
    EXPECT_EQ(sense[2], 9);
    EXPECT_EQ(sense[12], 0);
}

TEST(SimulatedScannerSense, UnitAttentionOnceAfterReset) {
    scanner::DeviceSettings settings;
    settings.faults.unit_attention_after_reset = true;
    SimulatedScanner s(scanner_test::model("Lumora 800"), settings);
    s.reset();
    // INQUIRY goes first on purpose: it must neither report the unit attention nor use it up, so
    // the TEST UNIT READY after it still finds it.
    uint8_t inquiry[5] = {};
    EXPECT_EQ(scanner_test::simple(s, 0x12, inquiry, 5, 5).status, QV_SCSI_STATUS_SUCCESS)
        << "INQUIRY never reports unit attention";
    const ScsiResult first = scanner_test::simple(s, 0x00);
    EXPECT_EQ(first.status, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID);
    // Key 6 is unit attention and code 0x29 stands for a reset. Reporting it clears it, so the
    // next command succeeds.
    EXPECT_EQ(first.sense[2], 6);
    EXPECT_EQ(first.sense[12], 0x29);
    EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SUCCESS);
}

TEST(SimulatedScannerCommands, UnknownOpcodeAndBadWindowsAreIllegalRequests) {
    SimulatedScanner s(scanner_test::model("Lumora 800"), quiet_settings());
    // Code 0x20 says the opcode itself is not known, unlike 0x26 below, which puts the fault in
    // the data sent with a known command.
    const ScsiResult unknown = scanner_test::simple(s, 0x55);
    EXPECT_EQ(unknown.sense[2], 5);
    EXPECT_EQ(unknown.sense[12], 0x20);
    struct Bad {
        const char* name;
        Frame frame;
    };
    // Each frame starts from the valid defaults and breaks one field, so a refusal can only come
    // from that field.
    Frame zero_res;
    zero_res.x_resolution = 0;
    Frame bad_bits;
    bad_bits.bits = 12;
    Frame bad_comp;
    bad_comp.composition = 3;
    Frame too_fine;
    too_fine.x_resolution = 4800;
    Frame no_pixels;
    no_pixels.pixels = 0;
    const Bad cases[] = {{"resolution 0", zero_res}, {"12 bits", bad_bits}, {"composition 3", bad_comp},
                         {"above the model's resolution", too_fine}, {"no pixels", no_pixels}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScsiResult r = scanner_test::set_window(s, c.frame);
        EXPECT_EQ(r.status, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID);
        EXPECT_EQ(r.sense[2], 5);
        EXPECT_EQ(r.sense[12], 0x26);
    }
    uint8_t buffer[16];
    // All the windows above were refused and no SCAN was sent, so the scanner has nothing to read
    // out and answers with code 0x2C, a command out of sequence.
    EXPECT_EQ(scanner_test::read(s, buffer, 16).sense[12], 0x2C) << "READ before SCAN";
}

TEST(SimulatedScannerCommands, EveryCdbIsLogged) {
    SimulatedScanner s(scanner_test::model("Lumora 800"), quiet_settings());
    (void)scanner_test::simple(s, 0x00);
    (void)scanner_test::simple(s, 0x16);
    Frame f;
    (void)scanner_test::set_window(s, f);
    const auto log = s.command_log();
    ASSERT_EQ(log.size(), 3u);
    // Each entry is the command block alone, in two-digit hex with spaces between. Data sent with
    // a command is left out, as the SET WINDOW entry shows.
    EXPECT_EQ(log[0], "00 00 00 00 00 00");
    EXPECT_EQ(log[1], "16 00 00 00 00 00");
    EXPECT_EQ(log[2], "24 00 00 00 00 00 00 00 5A 00");  // 8 + 82 bytes
}

TEST(SimulatedScannerCommands, ReservationKeepsOtherInitiatorsOut) {
    SimulatedScanner s(scanner_test::model("Lumora 800"), quiet_settings());
    const uint8_t reserve[6] = {0x16, 0, 0, 0, 0, 0};
    const uint8_t release[6] = {0x17, 0, 0, 0, 0, 0};
    const uint8_t tur[6] = {0, 0, 0, 0, 0, 0};
    // The last argument tells the initiators apart. While 1 holds the reservation, 2 gets a plain
    // error without sense data, and it gets through again once 1 releases.
    EXPECT_EQ(s.execute(reserve, 6, nullptr, 0, 1).status, QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(s.execute(tur, 6, nullptr, 0, 2).status, QV_SCSI_STATUS_ERROR);
    EXPECT_EQ(s.execute(tur, 6, nullptr, 0, 1).status, QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(s.execute(release, 6, nullptr, 0, 1).status, QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(s.execute(tur, 6, nullptr, 0, 2).status, QV_SCSI_STATUS_SUCCESS);
}

// Six header bytes and three tables of 256 entries make 774 bytes. The curves differ by channel, i
// / 2, 255 - i and i / 2 + 20, so swapped tables would show. The largest halved value is 127 + 20
// = 147, so nothing overflows a byte.
std::vector<uint8_t> gamma_block_8bit_inverting() {
    std::vector<uint8_t> block = {0x23, 0, 1, 0, 1, 0};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            block.push_back(static_cast<uint8_t>(c == 1 ? 255 - i : i / 2 + c * 10));
    return block;
}

TEST(SimulatedScannerGamma, SentTablesAreAppliedToTheImage) {
    SimulatedScanner s(scanner_test::model("Lumora 800"), quiet_settings());
    auto block = gamma_block_8bit_inverting();
    // The block length goes into bytes 6 to 8: 774 is 00 03 06.
    uint8_t cdb[10] = {0x2A, 0, 0x03, 0, 0, 0, 0, 0, 0, 0};
    scanner_test::put_be(&cdb[6], static_cast<uint32_t>(block.size()), 3);
    ASSERT_EQ(s.execute(cdb, 10, block.data(), static_cast<uint32_t>(block.size())).status,
              QV_SCSI_STATUS_SUCCESS);
    EXPECT_TRUE(s.gamma_loaded());
    Frame f;
    f.composition = 5;
    ASSERT_EQ(scanner_test::set_window(s, f).status, QV_SCSI_STATUS_SUCCESS);
    ASSERT_EQ(scanner_test::scan(s).status, QV_SCSI_STATUS_SUCCESS);
    // 37 pixels * 3 channels * 11 lines is 1221 bytes. This model sends whole lines in chart
    // order, so they can be compared without reassembly.
    const auto raw = scanner_test::read_all(s, size_t{f.pixels} * 3 * f.lines);
    scanner::ChartWindow w{f.left, f.top, f.pixels, f.lines};
    // The chart knows nothing of the tables, so this is the image before gamma.
    const auto plain = scanner::render_chart(w, {300, 300}, scanner::ChartMode::Colour24);
    ASSERT_EQ(raw.size(), plain.data.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // A line is 111 bytes, a multiple of 3 with no padding, so the channel follows from the
        // byte index over the whole image.
        const int c = static_cast<int>(i % 3);
        const uint8_t v = plain.data[i];
        // Repeats the formula of the tables: a level of 100 must arrive as 50, 155 or 70 in the
        // three channels.
        const uint8_t expected = static_cast<uint8_t>(c == 1 ? 255 - v : v / 2 + c * 10);
        ASSERT_EQ(raw[i], expected) << "byte " << i;
    }
    // A block whose size does not match its header is refused.
    block.pop_back();
    // The command block is given the new length of 773 as well, so the only mismatch left is
    // between the block and its own header.
    scanner_test::put_be(&cdb[6], static_cast<uint32_t>(block.size()), 3);
    EXPECT_EQ(s.execute(cdb, 10, block.data(), static_cast<uint32_t>(block.size())).sense[12], 0x26);
}

// A fault, the command it should hit and the answer expected there. The key is compared only when
// the status says sense data is valid.
struct FaultCase {
    const char* name;
    scanner::FaultSettings faults;
    int command;              // 1-based command that shows the fault
    uint8_t status;           // its status
    uint8_t key;              // sense key when sense is valid
};

TEST(SimulatedScannerFaults, EachFaultShowsOnItsCommand) {
    std::vector<FaultCase> cases;
    {
        FaultCase c{"busy", {}, 1, QV_SCSI_STATUS_BUSY, 0};
        c.faults.busy_polls = 1;
        cases.push_back(c);
    }
    {
        FaultCase c{"warm-up", {}, 1, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID, 2};
        c.faults.warm_up_polls = 1;
        cases.push_back(c);
    }
    {
        FaultCase c{"sense error", {}, 2, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID, 4};
        c.faults.sense_error_on_command = 2;
        cases.push_back(c);
    }
    {
        FaultCase c{"selection time-out", {}, 2, QV_SCSI_STATUS_SELECTION_TIMEOUT, 0};
        c.faults.selection_timeout_on_command = 2;
        cases.push_back(c);
    }
    // Each case gets a fresh scanner, because the faults count commands or polls from the start.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the faults below replaces the whole set, including the switch quiet_settings
        // turned off, so it has to be turned off again here.
        c.faults.unit_attention_after_reset = false;
        auto settings = quiet_settings();
        settings.faults = c.faults;
        SimulatedScanner s(scanner_test::model("Lumora 800"), settings);
        // Commands before the chosen one must succeed, which shows that the fault does not come
        // early. With command 1 the loop does not run.
        for (int k = 1; k < c.command; ++k)
            EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SUCCESS);
        const ScsiResult r = scanner_test::simple(s, 0x00);
        EXPECT_EQ(r.status, c.status);
        if (r.status & QV_SCSI_STATUS_SENSE_VALID) {
            EXPECT_EQ(r.sense[2], c.key);
        }
        const ScsiResult after = scanner_test::simple(s, 0x00);
        // A selection time-out is lasting: the device stays gone for later commands. The other
        // faults here end after one answer.
        if (c.status == QV_SCSI_STATUS_SELECTION_TIMEOUT)
            EXPECT_EQ(after.status, QV_SCSI_STATUS_SELECTION_TIMEOUT) << "stays gone";
        else
            EXPECT_EQ(after.status, QV_SCSI_STATUS_SUCCESS) << "clears";
    }
}

TEST(SimulatedScannerFaults, ShortAndCutOffReads) {
    auto settings = quiet_settings();
    settings.faults.short_read_bytes = 40;
    // Two reads are still answered, each shortened to 40 bytes. The third finds no device, and
    // from then on commands that are not reads fail too.
    settings.faults.cut_off_after_reads = 2;
    SimulatedScanner s(scanner_test::model("Lumora 800"), settings);
    Frame f;
    ASSERT_EQ(scanner_test::set_window(s, f).status, QV_SCSI_STATUS_SUCCESS);
    ASSERT_EQ(scanner_test::scan(s).status, QV_SCSI_STATUS_SUCCESS);
    // The filler makes byte 40 show whether anything was written past the 40 bytes reported.
    std::vector<uint8_t> buffer(100, 0xEE);
    const ScsiResult shortened = scanner_test::read(s, buffer.data(), 100);
    EXPECT_EQ(shortened.status, QV_SCSI_STATUS_DATA_OVERRUN);
    EXPECT_EQ(shortened.transferred, 40u);
    EXPECT_EQ(buffer[40], 0xEE) << "the device itself writes only what it sends";
    EXPECT_EQ(scanner_test::read(s, buffer.data(), 100).status, QV_SCSI_STATUS_DATA_OVERRUN);
    EXPECT_EQ(scanner_test::read(s, buffer.data(), 100).status, QV_SCSI_STATUS_SELECTION_TIMEOUT);
    EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SELECTION_TIMEOUT) << "vanished";
}

TEST(SimulatedScannerFaults, ReadPastTheFrameIsShort) {
    SimulatedScanner s(scanner_test::model("Lumora 800"), quiet_settings());
    Frame f;
    ASSERT_EQ(scanner_test::set_window(s, f).status, QV_SCSI_STATUS_SUCCESS);
    ASSERT_EQ(scanner_test::scan(s).status, QV_SCSI_STATUS_SUCCESS);
    // The frame is 8-bit grey, so it is 37 * 11 = 407 bytes and the buffer has 10 to spare. The
    // scanner sends what it has and reports the rest as a short transfer.
    std::vector<uint8_t> buffer(f.pixels * f.lines + 10);
    const ScsiResult r = scanner_test::read(s, buffer.data(), static_cast<uint32_t>(buffer.size()));
    EXPECT_EQ(r.status, QV_SCSI_STATUS_DATA_OVERRUN);
    EXPECT_EQ(r.transferred, f.pixels * f.lines);
}

TEST(SimulatedScannerFaults, HangGivesUpAsATimeOutOnTheClock) {
    // Held by a local object until the test ends, so the hanging command runs under the automatic
    // clock.
    platform::ScopedClock clock(platform::ClockMode::Automatic);
    auto settings = quiet_settings();
    settings.faults.hang_on_command = 1;
    SimulatedScanner s(scanner_test::model("Lumora 800"), settings);
    EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SELECTION_TIMEOUT);
}

TEST(SimulatedScannerFaults, DescriptorLengthOtherThan82IsWhatTheScannerExpects) {
    // A copy of the built-in profile, so the change stays within this test.
    auto profile = scanner_test::model("Lumora 800");
    profile.descriptor_length = 96;
    SimulatedScanner s(profile, quiet_settings());
    const auto d = s.inquiry_data();
    // The length a host should use is announced in the INQUIRY data, so a module that reads it
    // there can send the right size.
    EXPECT_EQ(d[146] << 8 | d[147], 96);
    Frame f;
    // The refusal leaves the scanner usable: the same window with 96-byte descriptors is accepted
    // by the next command.
    EXPECT_EQ(scanner_test::set_window(s, f).sense[12], 0x26) << "82-byte descriptors refused";
    f.descriptor_length = 96;
    EXPECT_EQ(scanner_test::set_window(s, f).status, QV_SCSI_STATUS_SUCCESS);
}

}  // namespace

// With CalibrationReportedOnce a scanner asks for its calibration lines once
// after a final SCAN only. Modules that send every SCAN with the same flags
// leave the scanner to tell a final scan by the gamma tables the host sends
// before one (and by line art, which no preview is). A one-pass batch asks at
// its first frame only: its later frames come with window mode 0x89.
TEST(SimulatedScannerSense, OnlyAFinalScanAsksForItsCalibration) {
    struct Case {
        const char* name;
        bool tables;
        uint8_t composition;
        uint8_t control;
        uint8_t scan_mode;
        bool asks;
    };
    // The rows also fix which rule wins. The preview flag 0x80 and window mode 0x89 each suppress
    // the request even when tables were sent, and 0x89 does so for line art as well.
    const Case cases[] = {
        {"colour after tables", true, 5, 0x20, 0, true},
        {"colour without tables (a preview)", false, 5, 0x20, 0, false},
        {"colour with the preview flag", true, 5, 0x80, 0, false},
        {"line art without tables", false, 0, 0x20, 0, true},
        {"first frame of a one-pass batch", true, 5, 0x20, 0x8A, true},
        {"later colour frame of a one-pass batch", true, 5, 0x20, 0x89, false},
        {"later line-art frame of a one-pass batch", false, 0, 0x20, 0x89, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = quiet_settings();
        settings.faults.calibration_pending = true;
        settings.faults.calibration_reported_once = true;
        SimulatedScanner s(scanner_test::model("Lumora 800"), settings);
        // The tables go out before the window, and this is the only thing that separates the first
        // two colour cases.
        if (c.tables) {
            auto block = gamma_block_8bit_inverting();
            uint8_t cdb[10] = {0x2A, 0, 0x03, 0, 0, 0, 0, 0, 0, 0};
            scanner_test::put_be(&cdb[6], static_cast<uint32_t>(block.size()), 3);
            ASSERT_EQ(s.execute(cdb, 10, block.data(), static_cast<uint32_t>(block.size())).status,
                      QV_SCSI_STATUS_SUCCESS);
        }
        Frame f;
        f.composition = c.composition;
        f.bits = c.composition == 0 ? 1 : 8;
        f.scan_mode = c.scan_mode;
        ASSERT_EQ(scanner_test::set_window(s, f).status, QV_SCSI_STATUS_SUCCESS);
        // Calibration is already pending in the settings, yet the unit must report ready here.
        // Without the reported-once setting, the state shows as soon as the window has been
        // processed.
        EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SUCCESS) << "nothing asked before SCAN";
        ASSERT_EQ(scanner_test::scan(s, c.control).status, QV_SCSI_STATUS_SUCCESS);
        const ScsiResult first = scanner_test::simple(s, 0x00);
        if (c.asks) {
            ASSERT_NE(first.status, QV_SCSI_STATUS_SUCCESS);
            // The mask keeps the sense key, since the upper bits of byte 2 are flags.
            EXPECT_EQ(first.sense[2] & 0x0F, 9);
            EXPECT_EQ(first.sense[12], 0x80);
            EXPECT_EQ(first.sense[13], 2);
        } else {
            EXPECT_EQ(first.status, QV_SCSI_STATUS_SUCCESS);
        }
        // The calibration lines were not read in between, so it is the report itself that ends the
        // request. A host that ignores this one answer gets no second chance to see it.
        EXPECT_EQ(scanner_test::simple(s, 0x00).status, QV_SCSI_STATUS_SUCCESS) << "asked once only";
    }
}
