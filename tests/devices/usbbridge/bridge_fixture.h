// Shared by the bridge module's tests: a system folder with one scanner
// behind the simulated bridge (the maker's ids, the bridge's line-delay
// model) of the in-process simulated hardware, the automatic clock, a fresh
// bridge per test and the module's entries as the tests call them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/usbbridge/simulated_bridge.h"
#include "tests/simulated/in_process_hardware.h"

extern "C" {
// The entries the bridge tests share, declared once. As they have C linkage, a change to a
// signature in the module must be repeated here by hand; the linker does not compare them.
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdReserveScanner(uint32_t);
int32_t QVdReleaseScanner(uint32_t);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdRawReadAsync(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback);
int32_t QVdGetScannerCapabilities(uint32_t, ScannerCapabilities*);
int32_t QVdSetStatus(uint32_t, uint32_t, void*, uint32_t);
int32_t QVdGetStatus(uint32_t, uint32_t, uint8_t*, uint32_t*);
int32_t QVdRawWrite(uint32_t, void*, uint32_t*, uint32_t);
int32_t QVdSendCommand(uint32_t, uint32_t, DriverCommandRecord*);
int32_t QVdStopIO(uint32_t);
}

namespace bridge_test {

// The product id must stay the one create() puts in its record. The text ends inside [Device 0]
// with a line break, so a fixture can append more keys for that device before it opens another
// section.
inline constexpr char kBridgeScanner[] =
    "[Service]\nBackend=Simulated\n"
    "[Device 0]\nModel=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=1130\n"
    "Serial=BRIDGE0\nManufacturer=NELO\n";

// A file that cannot be opened gives an empty string, which tests use to show that nothing was
// written. Binary mode keeps the carriage returns of the log.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BridgeFixture : public ::testing::Test {
protected:
    // Derived fixtures vary the set-up through simulator_ini() and settings(). They are called
    // here and not in a constructor, where the overrides would not be reached.
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini", simulator_ini()));
        // settings() holds the keys of the one section; when it is empty, no ppdrv.ini is written.
        if (!settings().empty()) {
            ASSERT_TRUE(m_folder.write_file("ppdrv.ini", "[SCAN_PP]\n" + settings()));
        }
        // The reset comes before the bridge is fetched, so m_bridge is the new one and carries no
        // faults or events from an earlier test.
        usbbridge::reset_simulated_bridge();
        platform::responder_clear();
        m_bridge = usbbridge::simulated_bridge();
    }
    void TearDown() override {
        // Released while the bridge still exists.
        QVdReleaseScannerObject(&m_handle);
        m_bridge.reset();
        usbbridge::reset_simulated_bridge();
        platform::responder_clear();
    }
    virtual std::string simulator_ini() const { return kBridgeScanner; }
    virtual std::string settings() const { return std::string(); }

    int32_t create() {
        ScannerListRecord record{};
        record.ConnectionType = QV_CONNECTION_USB;
        record.VendorId = QV_MAKER_USB_VENDOR_ID;
        record.ProductId = 0x1130;
        return QVdCreateScannerObject(&m_handle, &record);
    }
    void set_faults(const usbbridge::BridgeFaults& faults) { m_bridge->set_faults(faults); }
    std::vector<std::string> message_texts() const {
        std::vector<std::string> texts;
        // Text and caption are joined as "text | caption", for example "Please plug PV8630 |
        // NOTE".
        for (const auto& r : platform::responder_log())
            texts.push_back(r.text + " | " + r.caption);
        return texts;
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    simulated_test::InProcessHardware m_hardware;
    std::shared_ptr<usbbridge::SimulatedBridge> m_bridge;
    uint32_t m_handle = 0;
};

}  // namespace bridge_test
