// Shared by the calibrating device's tests: a private system folder holding
// the stand-in USB device module and calibration modules, the simulated
// calibrating scanner and a module ini naming them; the device bound to
// that module; and readers of what the stand-ins recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/calibrating_device.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"

namespace calusb_test {

inline constexpr char kSimulator[] =
    "[Service]\nBackend=Simulated\n"
    "[Model Lumora 1240U]\nVendor=NELO\nProduct=Lumora 1240U\nRevision=1.00\nLayout=Plain\n"
    "OpticalX=12\nOpticalY=12\nMaxResolution=1200\n"
    "[Device 0]\nModel=Lumora 1240U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=0070\nSerial=T1\n"
    "Description=Lumora 1240U\nManufacturer=NELO\n";

// NeloModules.ini for the scanner with the given calibration module and chip.
std::string modules_ini(const std::string& calibration_module, int chip = 11);
ScannerListRecord usb_record();
// Left 100, top 50 (1/100 inch), 2550 pixels, length 1100, 300 dpi colour flatbed.
ScanFrameParameters test_frame();

class CalibratingDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds the module afresh (the stand-ins read their script then) and
    // makes the device with its capabilities.
    void open(const std::string& calibration_module = "QVAfeCal.dll", int chip = 11);
    void close();
    void script(const std::string& text);
    void calibration_ini(const std::string& text);

    std::vector<std::string> record() const;
    // Record lines from the last StartScan on (its 826).
    std::vector<std::string> record_since_start() const;
    // The numbers after key= in the record lines that start with prefix.
    std::vector<int> values(const std::string& prefix, const std::string& key) const;
    int count(const std::string& prefix) const;
    void clear_record();
    // True while the system folder's copy of the library is mapped.
    bool library_loaded(const std::string& file) const;

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    std::unique_ptr<engine::AfeUsbScannerDevice> m_device;
    ScannerCapabilities m_caps{};
};

}  // namespace calusb_test
