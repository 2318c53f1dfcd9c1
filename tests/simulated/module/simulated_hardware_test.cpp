// The simulated hardware module's entries: the device records the system
// reads, one scanner per device index shared by every handle, commands with
// their status and sense, and the bridge's requests.
#include "interfaces/simulated_hardware.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "interfaces/status.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/module/live_scanners.h"
#include "simulated/usbbridge/simulated_bridge.h"

namespace {

const std::string kLongSerial(300, 'S');

const std::string kIni =
    "[Device 7]\n"
    "Model=Lumora 800\nConnection=SCSI\nPath=2\nTarget=5\nLun=1\n"
    "Description=Flatbed Seven\nOpenFails=3\nEscapeFails=2\nDeviceType=4\n"
    "[Device 2]\n"
    "Model=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE500000ABCDE\nPresent=0\n"
    "[Device 4]\n"
    "Model=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=1130\nSerial=" + kLongSerial + "\n"
    "[Device 9]\n"
    "Model=No Such Model\nConnection=SCSI\n";

std::vector<SimDeviceDescription> list() {
    uint32_t count = 0;
    EXPECT_EQ(SimListDevices(nullptr, 0, &count), status::kOk);
    std::vector<SimDeviceDescription> devices(count);
    EXPECT_EQ(SimListDevices(devices.data(), count, &count), status::kOk);
    return devices;
}

class SimulatedHardware : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini", kIni));
        simulated::forget_live_scanners();
        usbbridge::reset_simulated_bridge();
    }
    void TearDown() override {
        simulated::forget_live_scanners();
        usbbridge::reset_simulated_bridge();
    }

    platform::TempSystemFolder m_folder;
};

TEST_F(SimulatedHardware, ListsEveryDeviceOfTheIniInIndexOrder) {
    const auto devices = list();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].Index, 2);
    EXPECT_EQ(devices[0].Connection, SIM_CONNECTION_IEEE1394);
    EXPECT_EQ(devices[0].Present, 0);
    EXPECT_EQ(devices[0].UniqueId, 0x0C0DE500000ABCDEull);
    EXPECT_STREQ(devices[0].Product, "Lumora 525");

    const SimDeviceDescription& usb = devices[1];
    EXPECT_EQ(usb.Connection, SIM_CONNECTION_USB);
    EXPECT_EQ(usb.UsbVendorId, 0x1A5E);
    EXPECT_EQ(usb.UsbProductId, 0x1130);
    EXPECT_EQ(std::string(usb.Serial), kLongSerial.substr(0, SIM_TEXT_LENGTH - 1)) << "cut, not overrun";

    const SimDeviceDescription& scsi = devices[2];
    EXPECT_EQ(scsi.Index, 7);
    EXPECT_EQ(scsi.Connection, SIM_CONNECTION_SCSI);
    EXPECT_EQ(scsi.Present, 1);
    EXPECT_EQ(scsi.ModelKnown, 1);
    EXPECT_EQ(scsi.Path, 2);
    EXPECT_EQ(scsi.Target, 5);
    EXPECT_EQ(scsi.Lun, 1);
    EXPECT_EQ(scsi.DeviceType, 4u);
    EXPECT_EQ(scsi.OpenFails, 3);
    EXPECT_EQ(scsi.LockFails, 0);
    EXPECT_EQ(scsi.EscapeFails, 2);
    EXPECT_STREQ(scsi.Vendor, "NELO");
    EXPECT_STREQ(scsi.Product, "Lumora 800");
    EXPECT_STREQ(scsi.Description, "Flatbed Seven");
    EXPECT_STREQ(scsi.Manufacturer, "") << "left for the reader to default";
    EXPECT_STREQ(scsi.CreateFileName, "");

    EXPECT_EQ(devices[3].Index, 9);
    EXPECT_EQ(devices[3].ModelKnown, 0);
    EXPECT_STREQ(devices[3].Vendor, "");
}

TEST_F(SimulatedHardware, ShortListSaysHowManyThereAre) {
    SimDeviceDescription first{};
    uint32_t count = 0;
    EXPECT_EQ(SimListDevices(&first, 1, &count), status::kOk);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(first.Index, 2);
    EXPECT_EQ(SimListDevices(nullptr, 1, &count), status::kBadArgument);
    EXPECT_EQ(SimListDevices(&first, 1, nullptr), status::kBadArgument);
}

TEST_F(SimulatedHardware, HandlesOfOneIndexDriveOneScanner) {
    SimDevice* a = nullptr;
    SimDevice* b = nullptr;
    ASSERT_EQ(SimOpenDevice(7, &a), status::kOk);
    ASSERT_EQ(SimOpenDevice(7, &b), status::kOk);
    const auto live = simulated::live_scanner(7);
    ASSERT_NE(live, nullptr);
    uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
    ScsiCommandBlock block{cdb, 6, nullptr, 0, 0, {}};
    uint32_t moved = 99;
    ASSERT_EQ(SimExecute(a, &block, 1, &moved), status::kOk);
    ASSERT_EQ(SimExecute(b, &block, 2, &moved), status::kOk);
    EXPECT_EQ(live->commands_executed(), 2) << "both handles reach the scanner the test holds";
    EXPECT_EQ(SimCloseDevice(a), status::kOk);
    EXPECT_EQ(SimCloseDevice(b), status::kOk);

    SimDevice* none = reinterpret_cast<SimDevice*>(1);
    EXPECT_EQ(SimOpenDevice(3, &none), status::kDeviceNotFound);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(SimOpenDevice(9, &none), status::kDeviceNotFound) << "no profile of its model";
}

TEST_F(SimulatedHardware, LastHandleGoneTheNextOpenMeetsAFreshScanner) {
    SimDevice* device = nullptr;
    ASSERT_EQ(SimOpenDevice(7, &device), status::kOk);
    uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
    ScsiCommandBlock block{cdb, 6, nullptr, 0, 0, {}};
    uint32_t moved = 0;
    ASSERT_EQ(SimExecute(device, &block, 1, &moved), status::kOk);
    ASSERT_EQ(SimCloseDevice(device), status::kOk);
    ASSERT_EQ(SimOpenDevice(7, &device), status::kOk);
    EXPECT_EQ(simulated::live_scanner(7)->commands_executed(), 0);
    EXPECT_EQ(SimCloseDevice(device), status::kOk);
}

TEST_F(SimulatedHardware, SenseIsWrittenOnlyWhenTheStatusSaysItIsValid) {
    SimDevice* device = nullptr;
    ASSERT_EQ(SimOpenDevice(7, &device), status::kOk);
    struct Case {
        const char* name;
        uint8_t cdb[6];
        uint32_t status;
        uint8_t sense0;
    };
    const Case cases[] = {
        {"inquiry", {0x12, 0, 0, 0, 36, 0}, QV_SCSI_STATUS_SUCCESS, 0xEE},
        {"unknown opcode", {0x5F, 0, 0, 0, 0, 0}, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID, 0x70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t cdb[6];
        std::memcpy(cdb, c.cdb, sizeof cdb);
        uint8_t data[36] = {};
        ScsiCommandBlock block{cdb, 6, data, c.cdb[4], 0, {}};
        std::memset(block.SenseData, 0xEE, sizeof block.SenseData);
        uint32_t moved = 99;
        ASSERT_EQ(SimExecute(device, &block, 1, &moved), status::kOk);
        EXPECT_EQ(block.Status, c.status);
        EXPECT_EQ(block.SenseData[0], c.sense0);
        EXPECT_EQ(moved, c.cdb[4]);
    }
    EXPECT_EQ(SimExecute(device, nullptr, 1, nullptr), status::kBadArgument);
    EXPECT_EQ(SimCloseDevice(device), status::kOk);
}

TEST_F(SimulatedHardware, BridgeAnswersItsRequestsAndOpensOnlyAtItsDigit) {
    SimBridge* bridge = nullptr;
    EXPECT_EQ(SimOpenBridge(1, &bridge), status::kDeviceNotFound);
    ASSERT_EQ(SimOpenBridge(0, &bridge), status::kOk);
    uint32_t answer = 0, second = 0;
    ASSERT_EQ(SimBridgeRequest(bridge, SIM_BRIDGE_IDENTIFICATION, 0, &answer, &second), status::kOk);
    EXPECT_EQ(answer, 0x1130u);
    EXPECT_EQ(second, 0x1A5Eu);
    ASSERT_EQ(SimBridgeRequest(bridge, SIM_BRIDGE_MAX_BULK_LENGTH, 0, &answer, &second), status::kOk);
    EXPECT_EQ(answer, 0xFFC0u);
    ASSERT_EQ(SimBridgeRequest(bridge, SIM_BRIDGE_TRANSFERS_COMPLETE, 0, &answer, &second), status::kOk);
    EXPECT_EQ(answer, 1u);
    usbbridge::BridgeFaults faults;
    faults.overlapped_never_completes = true;
    faults.zero_max_bulk_length = true;
    usbbridge::simulated_bridge()->set_faults(faults);
    ASSERT_EQ(SimBridgeRequest(bridge, SIM_BRIDGE_TRANSFERS_COMPLETE, 0, &answer, &second), status::kOk);
    EXPECT_EQ(answer, 0u);
    ASSERT_EQ(SimBridgeRequest(bridge, SIM_BRIDGE_MAX_BULK_LENGTH, 0, &answer, &second), status::kOk);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(SimBridgeRequest(bridge, 99, 0, &answer, &second), status::kBadArgument);

    ASSERT_EQ(SimBridgeRequest(bridge, SIM_BRIDGE_BULK_IN_LENGTH, 0x12345, &answer, &second), status::kOk);
    const auto events = usbbridge::simulated_bridge()->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, usbbridge::BridgeEventKind::BulkInLength);
    EXPECT_EQ(events.back().first, 0x12345u);
    EXPECT_EQ(SimCloseBridge(bridge), status::kOk);
}

// The deliverable as built: its entries and nothing else.
TEST(SimulatedHardwareModule, LibraryExportsOnlyItsEntries) {
    void* library = dlopen(VENTORA_SYSTEM_DIR "libSimScanner.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"SimListDevices", "SimOpenDevice", "SimExecute", "SimResetDevice", "SimCloseDevice",
                             "SimOpenBridge", "SimCloseBridge", "SimBridgeReadRegister", "SimBridgeWriteRegister",
                             "SimBridgeBulkIn", "SimBridgeBulkOut", "SimBridgeRequest"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    EXPECT_EQ(dlsym(library, "_ZN9simulated12live_scannerEi"), nullptr) << "only the entries are visible";
    dlclose(library);
}

}  // namespace
