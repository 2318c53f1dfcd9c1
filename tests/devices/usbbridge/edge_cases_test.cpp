// The bridge's failure cases, each with its status and in bounded clock
// time: readiness during a transfer, an unplugged bridge, busy and check
// condition answers, short and long bulk reads, a maximum bulk length of 0,
// the opening check's time-outs and identification, PE that never rises,
// and the busy repetition's bound.
#include <cstring>
#include <optional>
#include <vector>

#include "devices/usbbridge/bridge_access.h"
#include "devices/usbbridge/bridge_module.h"
#include "platform/win/system_info.h"
#include "simulated/scanner/chart.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/usbbridge/bridge_fixture.h"

namespace {

using bridge_test::BridgeFixture;
using platform::Clock;
using usbbridge::BridgeEventKind;
using usbbridge::BridgeFaults;

// Drives the module through its QVd calls while the simulated bridge plays a chosen fault, and
// judges each call by its status, the bridge's log and the clock time spent. Where the fault is
// set matters: before create() it meets the opening check, after create() it meets only the
// commands that follow. Tests that look at the log clear it just before the call of interest, so
// that traffic from the set-up is not counted. Two tests go below the QVd calls and build a
// BridgeAccess of their own to count resets and open handles.
class BridgeEdges : public BridgeFixture {
protected:
    // A grey frame read without reassembly (300 dpi), already scanning.
    scanner::ChartImage start_grey_scan(uint32_t pixels, uint32_t lines) {
        // EXPECT is used in this helper because the ASSERT macros return without a value and so do
        // not compile in a function that returns an image.
        scanner::ChartWindow window{300, 900, pixels, lines};
        ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kGrey8);
        EXPECT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
        EXPECT_EQ(QVdScan(m_handle, 0), QVD_OK);
        // Rendered from the same window and resolution as the frame, at one byte a pixel, so it is
        // what the reads must deliver: 50 pixels by 40 lines give 2000 bytes.
        return scanner::render_chart(window, {300, 300}, scanner::ChartMode::Grey8);
    }
    size_t count(BridgeEventKind kind) const {
        size_t n = 0;
        for (const auto& e : m_bridge->events())
            n += e.kind == kind;
        return n;
    }
};

TEST_F(BridgeEdges, ReadinessBetweenAReadAndTheNextScanSendsNothing) {
    ASSERT_EQ(create(), QVD_OK);
    start_grey_scan(40, 9);
    // Three of the nine lines are read, 120 of 360 bytes, so the frame is still unfinished when
    // readiness is asked.
    std::vector<uint8_t> part(40 * 3);
    uint32_t length = static_cast<uint32_t>(part.size());
    ASSERT_EQ(QVdRawRead(m_handle, part.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    m_bridge->clear_log();
    // Starts at 7 so that the 0 expected below proves the call wrote its answer.
    uint8_t out = 7;
    length = 0;
    EXPECT_EQ(QVdGetStatus(m_handle, 2, &out, &length), QVD_OK);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(m_bridge->events().empty());
    // The next SCAN ends that: readiness is asked of the bridge again.
    ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
    // Cleared after the SCAN, so that whatever the log holds next came from the readiness query
    // and not from the SCAN itself.
    m_bridge->clear_log();
    EXPECT_EQ(QVdGetStatus(m_handle, 2, &out, &length), QVD_OK);
    EXPECT_FALSE(m_bridge->events().empty());
}

TEST_F(BridgeEdges, AnUnpluggedBridgeFailsAndTheReadinessWaitGivesUpAfter300Polls) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    faults.no_device = true;
    set_faults(faults);
    uint8_t out = 7;
    uint32_t length = 0;
    EXPECT_EQ(QVdGetStatus(m_handle, 2, &out, &length), QVD_FAILURE);
    // The clock is read after the single query with code 2, so only the waiting query with code 3
    // is timed: 300 polls of 100 ms make exactly 30000 ms.
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(QVdGetStatus(m_handle, 3, &out, &length), QVD_FAILURE);
    EXPECT_EQ(Clock::now_ms() - start, 300u * 100u);
    // Even on failure the call leaves a defined answer: one byte, with the value 0.
    EXPECT_EQ(out, 0);
    EXPECT_EQ(length, 1u);
}

TEST_F(BridgeEdges, BusyIsAskedAgainAfter400Milliseconds) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    // Two busy answers cost two pauses of 400 ms, hence 800 ms, and the third attempt succeeds.
    // The whole command goes out again each time, which the three command and status pairs below
    // show.
    faults.busy_exchanges = 2;
    set_faults(faults);
    m_bridge->clear_log();
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_OK);
    EXPECT_EQ(Clock::now_ms() - start, 800u);
    EXPECT_EQ(m_bridge->phases(), (std::vector<std::string>{"command 16", "status 08", "command 16",
                                                            "status 08", "command 16", "status 00"}));
}

TEST_F(BridgeEdges, ABusyRepetitionEndsOnTheClock) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    // With -1 the busy answers do not run out, so only the time budget can end the repetition.
    faults.busy_exchanges = -1;
    set_faults(faults);
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_FAILURE);
    const uint64_t spent = Clock::now_ms() - start;
    EXPECT_GE(spent, bridge::BridgeTransport::kBusyBudgetMs);
    // One pause more than the budget is allowed, because a pause may begin shortly before the
    // budget is used up.
    EXPECT_LE(spent, bridge::BridgeTransport::kBusyBudgetMs + bridge::BridgeTransport::kBusyPauseMs);
}

// A command that fails before any status byte came is judged by itself,
// not by the busy byte the exchange before it left behind.
TEST_F(BridgeEdges, AFailureBeforeAnyStatusIsNotTakenForBusy) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    faults.busy_exchanges = -1;
    set_faults(faults);
    // This command ends on a busy status, which leaves the stale byte that the next command must
    // not be judged by.
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_FAILURE);
    // The status byte of the next command is lost on its way.
    faults.busy_exchanges = 0;
    // A status is a single byte, so a read that is one byte short delivers nothing at all.
    faults.short_read_bytes = 1;
    faults.short_reads = 1;
    set_faults(faults);
    m_bridge->clear_log();
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(QVdReleaseScanner(m_handle), QVD_FAILURE);
    // No time may pass: taking the old byte for a new busy answer would add at least one pause of
    // 400 ms.
    EXPECT_EQ(Clock::now_ms() - start, 0u);
    // The log is kept on the scanner's side, so it shows the status as sent although the host did
    // not receive it. A single pair also proves that the command was not repeated.
    EXPECT_EQ(m_bridge->phases(), (std::vector<std::string>{"command 17", "status 00"}));
}

TEST_F(BridgeEdges, CheckConditionGivesMinusEight) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    // The fault covers one exchange, so the second reservation shows that a check condition does
    // not stick.
    faults.check_condition_exchanges = 1;
    set_faults(faults);
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_COMMAND_FAILED);
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_OK);
}

TEST_F(BridgeEdges, APieceShortByLessThan128BytesCountsAsReadWithZerosAfterAReset) {
    ASSERT_EQ(create(), QVD_OK);
    const scanner::ChartImage chart = start_grey_scan(50, 40);
    // Set only after the frame and SCAN have gone out, so that the shortage falls on the image
    // read.
    BridgeFaults faults;
    faults.short_read_bytes = 127;
    faults.short_reads = 1;
    set_faults(faults);
    m_bridge->clear_log();
    // Filled with 0xA5 so that zeros at the end can only have been written by the read, not left
    // over from the buffer.
    std::vector<uint8_t> got(chart.data.size(), 0xA5);
    uint32_t length = static_cast<uint32_t>(got.size());
    ASSERT_EQ(QVdRawRead(m_handle, got.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    EXPECT_EQ(count(BridgeEventKind::DeviceReset), 1u);
    // Of 2000 bytes the first 1873 must match the chart, and the 127 that did not arrive must be
    // zero.
    const size_t kept = got.size() - 127;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + kept, chart.data.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + kept, got.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(BridgeEdges, APieceShortBy128BytesFails) {
    ASSERT_EQ(create(), QVD_OK);
    const scanner::ChartImage chart = start_grey_scan(50, 40);
    BridgeFaults faults;
    // One byte more than in the test above, and the first shortage that is no longer filled with
    // zeros.
    faults.short_read_bytes = 128;
    faults.short_reads = 1;
    set_faults(faults);
    std::vector<uint8_t> got(chart.data.size());
    uint32_t length = static_cast<uint32_t>(got.size());
    // Through the line-delay read path, a failing READ gives -1.
    EXPECT_EQ(QVdRawRead(m_handle, got.data(), &length, QVD_DATA_IMAGE), QVD_REASSEMBLY_FAILED);
    // The stuck transfer is cleared by the next command.
    EXPECT_EQ(QVdReleaseScanner(m_handle), QVD_OK);
}

TEST_F(BridgeEdges, AMaximumBulkLengthOfZeroMeans65472BytePieces) {
    BridgeFaults faults;
    // Set before create(), so the bridge reports the zero length from the opening on.
    faults.zero_max_bulk_length = true;
    set_faults(faults);
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{0, 0, 4800, 30};
    ScanFrameParameters frame = module_test::frame_for(window, 600, 600, module_test::kLineArt);
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
    const scanner::ChartImage chart = scanner::render_chart(window, {600, 600}, scanner::ChartMode::LineArt);
    // Line art packs eight pixels into a byte, so 4800 pixels take 600 bytes a line and 30 lines
    // take 18000, which fits in one piece.
    ASSERT_EQ(chart.data.size(), 600u * 30u);
    std::vector<uint8_t> got(126000);
    m_bridge->clear_log();
    uint32_t length = 18000;
    ASSERT_EQ(QVdRawRead(m_handle, got.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    EXPECT_TRUE(std::equal(chart.data.begin(), chart.data.end(), got.begin()));
    // A frame of 7 x 30 lines at 4800 pixels: 126000 bytes in pieces.
    scanner::ChartWindow tall{0, 0, 4800, 210};
    frame = module_test::frame_for(tall, 600, 600, module_test::kLineArt);
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), QVD_OK);
    ASSERT_EQ(QVdScan(m_handle, 0), QVD_OK);
    m_bridge->clear_log();
    length = 126000;
    ASSERT_EQ(QVdRawRead(m_handle, got.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    std::vector<uint32_t> pieces;
    // Reads of one byte are status bytes and are left out, so that only the image pieces remain:
    // 65472 + 60528 = 126000.
    for (const auto& e : m_bridge->events())
        if (e.kind == BridgeEventKind::BulkIn && e.first > 1)
            pieces.push_back(e.first);
    EXPECT_EQ(pieces, (std::vector<uint32_t>{65472, 60528}));
}

TEST_F(BridgeEdges, TheOpeningCheckPassesWhenTheScannerResetTimesOut) {
    BridgeFaults faults;
    faults.pe_stuck_requests = 1;
    set_faults(faults);
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(create(), QVD_OK);
    // The wait for PE ran its 25 s before the check went on.
    EXPECT_GE(Clock::now_ms() - start, 25000u);
    // The upper bound shows that only one wait of 25 s was spent; a second would bring the time to
    // 50 s.
    EXPECT_LT(Clock::now_ms() - start, 26000u);
}

TEST_F(BridgeEdges, TheOpeningCheckFailsOnAWrongIdentification) {
    BridgeFaults faults;
    faults.wrong_identification = true;
    set_faults(faults);
    EXPECT_EQ(create(), QVD_FAILURE);
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_FAILURE);
    // The log was not cleared, so this covers both calls: neither the failed creation nor the
    // reservation after it got a command through to the scanner.
    EXPECT_TRUE(m_bridge->phases().empty());
}

TEST_F(BridgeEdges, NoBridgeFailsTheCreation) {
    BridgeFaults faults;
    faults.no_device = true;
    set_faults(faults);
    EXPECT_EQ(create(), QVD_FAILURE);
}

class BridgeShortTimeouts : public BridgeEdges {
protected:
    // Shortens the single wait for PE to 1000 ms, so that the phase budget, and not one long wait,
    // decides when the test below ends.
    std::string settings() const override { return "WaitUSBEnableTimeOut=1000\n"; }
};

TEST_F(BridgeShortTimeouts, PEThatNeverRisesFailsThePhaseAfterItsBudget) {
    ASSERT_EQ(create(), QVD_OK);
    BridgeFaults faults;
    // Set after create(), so the opening check has passed and the reservation is the first to meet
    // a PE that stays low.
    faults.pe_stuck_requests = -1;
    set_faults(faults);
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_FAILURE);
    const uint64_t spent = Clock::now_ms() - start;
    EXPECT_GE(spent, bridge::Handshake::kPhaseBudgetMs);
    // A wait of 1000 ms may start just before the budget ends, and 100 ms are left as margin.
    EXPECT_LE(spent, bridge::Handshake::kPhaseBudgetMs + 1100);
}

TEST_F(BridgeEdges, ARegisterRequestTheDriverFailsReadsAs0xFF) {
    bridge::TransportState state;
    bridge::DebugMessages debug;
    bridge::BridgeAccess access(state, debug);
    BridgeFaults faults;
    faults.failing_register_reads = 1;
    set_faults(faults);
    EXPECT_EQ(access.read_register(usbbridge::kRegisterStatus), 0xFF);
    // Counted before the second read, so both resets belong to the failed one.
    EXPECT_EQ(count(BridgeEventKind::DeviceReset), 2u);
    EXPECT_EQ(access.read_register(usbbridge::kRegisterStatus), 0x00);
    // The flag follows the latest access, so the successful read has made it true again.
    EXPECT_TRUE(state.last_access);
    EXPECT_EQ(usbbridge::open_handle_count(), 0);
}

// An exchange holds the device and its pipes from its first access to its
// last; outside a hold every access opens and closes all three.
TEST_F(BridgeEdges, AHoldKeepsTheDeviceOpenFromOneAccessToTheNext) {
    // One opening takes three handles, the device and its pipes. Three reads without a hold
    // therefore open 3 x 3 = 9, while three reads under one hold open 3.
    struct Case {
        bool held;
        int reads;
        int opened;
    };
    const Case cases[] = {{false, 1, 3}, {false, 3, 9}, {true, 1, 3}, {true, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", reads " << c.reads);
        bridge::TransportState state;
        bridge::DebugMessages debug;
        bridge::BridgeAccess access(state, debug);
        // The total only grows, so each case is measured as a difference from here.
        const int before = usbbridge::opened_handle_total();
        {
            // The optional lets one block serve both kinds of case, and the block's end releases
            // the hold before the last two counts are taken.
            std::optional<bridge::BridgeAccess::Hold> hold;
            if (c.held)
                hold.emplace(access);
            for (int i = 0; i < c.reads; ++i)
                EXPECT_EQ(access.read_register(usbbridge::kRegisterStatus), 0x00);
            EXPECT_EQ(usbbridge::open_handle_count(), c.held ? 3 : 0);
        }
        EXPECT_EQ(usbbridge::opened_handle_total() - before, c.opened);
        EXPECT_EQ(usbbridge::open_handle_count(), 0);
    }
}

TEST_F(BridgeEdges, AnImageReadOpensTheDeviceOnceAndLeavesNothingOpen) {
    ASSERT_EQ(create(), QVD_OK);
    const scanner::ChartImage chart = start_grey_scan(40, 9);
    std::vector<uint8_t> part(40 * 9);
    uint32_t length = static_cast<uint32_t>(part.size());
    // Taken after creation and SCAN, whose own openings must not count. The full frame of 360
    // bytes then has to come through a single opening of three handles.
    const int before = usbbridge::opened_handle_total();
    ASSERT_EQ(QVdRawRead(m_handle, part.data(), &length, QVD_DATA_IMAGE), QVD_OK);
    EXPECT_EQ(usbbridge::opened_handle_total() - before, 3);
    EXPECT_EQ(usbbridge::open_handle_count(), 0);
    EXPECT_EQ(part, chart.data);
}

// Windows 98 and ME use other pipe names and overlapped transfers; a
// transfer that never completes is given up after its wait.
TEST_F(BridgeEdges, OverlappedTransfersAreWaitedForABoundedTime) {
    // Version 4.90 on the VER_PLATFORM_WIN32_WINDOWS platform is how Windows ME reports itself.
    OSVERSIONINFOA me{};
    me.dwOSVersionInfoSize = sizeof me;
    me.dwMajorVersion = 4;
    me.dwMinorVersion = 90;
    me.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    platform::set_version_override(&me);
    // The checks from here on are EXPECT, not ASSERT, so that a failure still reaches the last
    // line, which takes the version override back.
    EXPECT_EQ(create(), QVD_OK);
    EXPECT_EQ(QVdReserveScanner(m_handle), QVD_OK);
    BridgeFaults faults;
    faults.overlapped_never_completes = true;
    set_faults(faults);
    const uint64_t start = Clock::now_ms();
    EXPECT_EQ(QVdReleaseScanner(m_handle), QVD_FAILURE);
    const uint64_t spent = Clock::now_ms() - start;
    EXPECT_GE(spent, uint64_t{bridge::BridgeAccess::kOverlappedWaitMs});
    EXPECT_LT(spent, uint64_t{bridge::BridgeAccess::kOverlappedWaitMs} + 100);
    platform::set_version_override(nullptr);
}

}  // namespace
