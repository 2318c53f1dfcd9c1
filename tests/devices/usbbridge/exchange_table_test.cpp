// Each operation code's exchange as the simulated bridge logs it: the
// phases in order on the scanner's side, with a status byte closing each
// one the command needs. SEND DIAGNOSTIC succeeds without traffic; an
// unknown code fails without traffic.
#include <cstring>
#include <string>
#include <vector>

#include "devices/core/window_builder.h"
#include "devices/usbbridge/bridge_module.h"
#include "tests/devices/module_test_support.h"
#include "tests/devices/usbbridge/bridge_fixture.h"

namespace {

using bridge_test::BridgeFixture;
using Phases = std::vector<std::string>;

// Hands command blocks directly to the module's transport and compares what the simulated bridge
// logs with a table of expected phases; a second test goes through QVdGetStatus and checks the
// order of the events before the command. Both use the transport of the one module, so create()
// has to come first. The table's rows run in sequence against the same scanner and build on each
// other: the window is set before SCAN, and SCAN comes before READ.
class ExchangeTable : public BridgeFixture {};

// One row: the command block, the size of its data phase, the result dispatch must return and the
// phases it must log. An empty list of phases means that the bridge must see nothing at all.
struct ExchangeCase {
    const char* name;
    std::vector<uint8_t> cdb;
    uint32_t data_length;
    int32_t result;
    Phases phases;
};

TEST_F(ExchangeTable, EveryOperationCodeRunsItsPhasesInOrder) {
    ASSERT_EQ(create(), QVD_OK);
    scanner::ChartWindow window{600, 600, 40, 10};
    ScanFrameParameters frame = module_test::frame_for(window, 300, 300, module_test::kGrey8);
    devcore::WindowList list;
    ASSERT_TRUE(devcore::build_window_list(frame, 82, devcore::WindowFlavour::LineScanner, list));
    // The length goes into byte 8 of the SET WINDOW block alone, the lowest byte of its transfer
    // length, so the list must stay under 256 bytes for block and data to agree.
    const uint32_t w = list.length;
    const std::string window_out = "data-out " + std::to_string(w);
    // A command with data has a status after the block and another after the data; one without
    // data has a single status. The READ asks for 200 of the frame's 40 x 10 = 400 bytes.
    const ExchangeCase cases[] = {
        {"TEST UNIT READY", {0x00, 0, 0, 0, 0, 0}, 0, 0, {"command 00", "status 00"}},
        {"REQUEST SENSE", {0x03, 0, 0, 0, 31, 0}, 31, 0, {"command 03", "status 00", "data-in 31", "status 00"}},
        {"INQUIRY", {0x12, 0, 2, 0, 36, 0}, 36, 0, {"command 12", "status 00", "data-in 36", "status 00"}},
        {"RESERVE UNIT", {0x16, 0, 0, 0, 0, 0}, 0, 0, {"command 16", "status 00"}},
        {"SET WINDOW", {0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(w), 0}, w, 0,
         {"command 24", "status 00", window_out, "status 00"}},
        {"SCAN", {0x1B, 0, 0, 0, 0, 0x20}, 0, 0, {"command 1B", "status 00"}},
        {"READ(10)", {0x28, 0, 0, 0, 0, 0, 0, 0, 200, 0}, 200, 0,
         {"command 28", "status 00", "data-in 200", "status 00"}},
        {"SEND(10) calibration", {0x2A, 0, 0x80, 0, 0, 0, 0, 0, 12, 0}, 12, 0,
         {"command 2A", "status 00", "data-out 12", "status 00"}},
        {"RELEASE UNIT", {0x17, 0, 0, 0, 0, 0}, 0, 0, {"command 17", "status 00"}},
        {"OBJECT POSITION", {0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, {"command 31", "status 00"}},
        {"SEND DIAGNOSTIC", {0x1D, 0, 0, 0, 0, 0}, 0, 0, {}},
        {"refused 0x25", {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 4, {}},
    };
    bridge::BridgeTransport& transport = bridge::module().transport();
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> cdb = c.cdb;
        std::vector<uint8_t> data(c.data_length + 1, 0);
        // Only SET WINDOW needs meaningful content; the other rows send zeros or have the buffer
        // filled.
        if (c.cdb[0] == 0x24)
            std::memcpy(data.data(), list.bytes, w);
        m_bridge->clear_log();
        EXPECT_EQ(transport.dispatch(cdb.data(), static_cast<uint32_t>(cdb.size()),
                                     c.data_length ? data.data() : nullptr, c.data_length),
                  c.result);
        EXPECT_EQ(m_bridge->phases(), c.phases);
        if (c.phases.empty()) {
            // The phases show only the scanner's side, so the events are checked too: a reset or
            // register access would appear only there.
            EXPECT_TRUE(m_bridge->events().empty());
        }
    }
}

// TEST UNIT READY checks the bridge first: a fresh start and its
// identification come before the command.
TEST_F(ExchangeTable, TestUnitReadyStartsTheBridgeAndChecksItsIdentity) {
    ASSERT_EQ(create(), QVD_OK);
    m_bridge->clear_log();
    uint8_t out = 9;
    uint32_t length = 0;
    ASSERT_EQ(QVdGetStatus(m_handle, 2, &out, &length), QVD_OK);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(length, 1u);
    const auto events = m_bridge->events();
    // The event count stands for "not seen yet", which also keeps the first event of each kind. A
    // missing reset or identification then fails the comparisons below, while a missing command is
    // caught by the check of the phases.
    size_t reset = events.size(), identity = events.size(), first_out = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == usbbridge::BridgeEventKind::DeviceReset && reset == events.size())
            reset = i;
        if (events[i].kind == usbbridge::BridgeEventKind::Identification && identity == events.size())
            identity = i;
        if (events[i].kind == usbbridge::BridgeEventKind::BulkOut && first_out == events.size())
            first_out = i;
    }
    EXPECT_LT(reset, identity);
    EXPECT_LT(identity, first_out);
    EXPECT_EQ(m_bridge->phases(), (Phases{"command 00", "status 00"}));
}

}  // namespace
