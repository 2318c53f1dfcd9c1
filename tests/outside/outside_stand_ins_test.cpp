// The outside-module stand-ins as the engine meets them: the calibrating USB
// scanner's device module over the simulated scanner, with its modelled
// front end, and the calibration module, each loaded from a system folder
// of the test's own and answering from the script file there.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "interfaces/calibrate_scanner_record.h"
#include "outside/recorder/outside_record.h"
#include "outside/usb_device/front_end.h"
#include "platform/win/temp_system_folder.h"

namespace {

// One simulated USB scanner whose ids, read as hexadecimal, are the 0x1A5E and 0x70 that open()
// asks for.
const char kSimulator[] =
    "[Service]\nBackend=Simulated\n"
    "[Model Lumora 1240U]\nVendor=NELO\nProduct=Lumora 1240U\nRevision=1.00\nLayout=Plain\n"
    "[Device 0]\nModel=Lumora 1240U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=0070\nSerial=T1\n";

class Library {
public:
    explicit Library(const std::string& path) : m_handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
    }
    template <typename Proc>
    Proc get(const char* name) const {
        // A library that did not load and a name it does not export both give null.
        return m_handle == nullptr ? nullptr : reinterpret_cast<Proc>(::dlsym(m_handle, name));
    }
    // The raw handle, which the calibration test passes on so that the module can reach the device
    // library already loaded.
    void* handle() const { return m_handle; }

private:
    void* m_handle;
};

// Each test gets its own folder with copies of the modules. A test writes its script there before
// it loads a module, and record() reads back the lines the modules left.
class OutsideStandIns : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"libqvusb220.so", "libQVAfeCal.so", "libQVAfeCalPart.so"})
            ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini", kSimulator));
    }
    void script(const std::string& text) { ASSERT_TRUE(m_folder.write_file(outside::kScriptFile, text)); }
    std::vector<std::string> record() const { return outside::read_record(m_folder.user_path()); }

    // Opens the device module's scanner object.
    void open(const Library& device) {
        // A failed assertion here leaves open() but not the calling test, which would go on with
        // m_handle still 0.
        auto create = device.get<QVdCreateScannerObjectProc>("QVdCreateScannerObject");
        ASSERT_NE(create, nullptr);
        ScannerListRecord r{};
        r.ConnectionType = QV_CONNECTION_USB;
        r.VendorId = 0x1A5E;
        r.ProductId = 0x70;
        ASSERT_EQ(create(&m_handle, &r), 0);
    }

    platform::TempSystemFolder m_folder;
    uint32_t m_handle = 0;
};

// Sets offsets and gains by channel, 1 to 3, and checks one line of 300 pixels at byte 3 * pixel +
// channel - 1. Offsets 100, 107 and 111 give dark levels 10, 7 and 1; gains 10 and 30 give lit
// levels 50 and 115.
TEST(FrontEnd, BlackLevelFollowsTheOffsetAndThePeakTheGain) {
    outside::FrontEnd fe({});
    uint8_t line[3 * 300] = {};
    DriverCommandRecord c{};
    c.Data = line;
    c.DataLength = sizeof line;
    c.Value52 = 300;
    QV_AFE_READ_MODE(&c) = QV_AFE_READ_COLOUR;
    fe.set_offset(1, 100);
    fe.set_offset(2, 107);
    fe.set_offset(3, 111);
    fe.set_gain(1, 10);
    fe.set_gain(3, 30);
    fe.read_line(c);
    // Pixel 0 lies under the shield, pixel 299 under the lamp.
    EXPECT_EQ(line[0], 10);
    EXPECT_EQ(line[1], 7);
    EXPECT_EQ(line[2], 1);
    EXPECT_EQ(line[3 * 299 + 0], 20 + 3 * 10);
    EXPECT_EQ(line[3 * 299 + 2], 25 + 3 * 30);
    // The lit part starts right after the shield's edge: 2 * 37 + 1 + 77 + 1.
    EXPECT_EQ(line[3 * 152], 10);
    // The shield's edge works out at 75 + 77 = 152, so pixel 152 is still dark and 153 is the
    // first lit one.
    EXPECT_EQ(line[3 * 153], 50);
}

TEST(FrontEnd, AReadNeverWritesPastItsBlock) {
    outside::FrontEnd fe({});
    uint8_t block[8];
    std::memset(block, 0xEE, sizeof block);
    DriverCommandRecord c{};
    c.Data = block;
    // 1000 colour pixels would take 3000 bytes, so the length has to end the read. Five bytes stop
    // it inside the second pixel: byte 4 is written and byte 5 keeps its 0xEE.
    c.DataLength = 5;
    c.Value52 = 1000;
    QV_AFE_READ_MODE(&c) = QV_AFE_READ_COLOUR;
    fe.read_line(c);
    EXPECT_EQ(block[5], 0xEE);
    EXPECT_NE(block[4], 0xEE);
}

TEST_F(OutsideStandIns, DeviceModuleAnswersRangesDistanceAndBlackBounds) {
    script("[UsbDevice]\nDistance=17\nBlackStart=6\nBlackEnd=40\nShieldStart=21\n");
    Library device(m_folder.path() + "libqvusb220.so");
    open(device);
    auto send = device.get<QVdSendCommandProc>("QVdSendCommand");
    auto caps_of = device.get<QVdGetScannerCapabilitiesProc>("QVdGetScannerCapabilities");
    uint32_t cells[3] = {};
    DriverCommandRecord c{};
    // The range commands answer through these pointers, whereas the position command answers in
    // the record's own LineCount.
    c.InOut16 = &cells[0];
    c.InOut20 = &cells[1];
    c.InOut24 = &cells[2];
    ASSERT_EQ(send(m_handle, QV_AFE_CMD_OFFSET_RANGE, &c), 0);
    EXPECT_EQ(cells[0], 255u);
    EXPECT_EQ(cells[1], 128u);
    EXPECT_EQ(cells[2], 0u);
    ASSERT_EQ(send(m_handle, QV_AFE_CMD_GAIN_RANGE, &c), 0);
    EXPECT_EQ(cells[0], 63u);
    EXPECT_EQ(cells[1], 20u);
    ASSERT_EQ(send(m_handle, QV_AFE_CMD_POSITION, &c), 0);
    EXPECT_EQ(c.LineCount, 17);
    ScannerCapabilities caps{};
    ASSERT_EQ(caps_of(m_handle, &caps), 0);
    EXPECT_EQ(caps.Network86, 6);
    EXPECT_EQ(caps.Network88, 40);
    EXPECT_EQ(caps.Network90, 21);
    // Compares exactly the 12 characters of the name, so it does not matter how the rest of the
    // field is filled.
    EXPECT_EQ(std::string(caps.ProductId, 12), "Lumora 1240U");
    // A handle the module did not give is refused.
    EXPECT_NE(send(m_handle + 1, QV_AFE_CMD_POSITION, &c), 0);
    const std::vector<std::string> lines = record();
    // The three accepted commands are recorded in the order sent; the capabilities call and the
    // refused command leave no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"QVdCreateScannerObject vendor=1a5e product=70", "807", "806", "824"}));
}

TEST_F(OutsideStandIns, DeviceModuleIsInstalledUnderTheTableNames) {
    for (const char* name : {"libbrk210.so", "libqvusb220.so", "libusq210.so", "libbrk230.so", "libusq240.so"}) {
        SCOPED_TRACE(name);
        // Loaded from the system directory itself, as SetUp copies just one of these names into
        // the test's folder.
        Library library(std::string(VENTORA_SYSTEM_DIR) + name);
        EXPECT_NE(library.get<QVdSendCommandProc>("QVdSendCommand"), nullptr);
        EXPECT_NE(library.get<QVdStopIOProc>("QVdStopIO"), nullptr);
    }
}

TEST_F(OutsideStandIns, CalibrationModuleReportsTheScriptedResultsAndSendsThroughTheDevice) {
    script("[Calibration]\nXOffset=-7\nYOffset=250\nLineCount=12\nCommands=826,824\n");
    Library device(m_folder.path() + "libqvusb220.so");
    open(device);
    // Declared after device, so it is closed first and the device library stays loaded for as long
    // as the calibration module may use it.
    Library calibration(m_folder.path() + "libQVAfeCal.so");
    auto set_handle = calibration.get<QVSetLLHandleProc>("QVSetLLHandle");
    auto calibrate = calibration.get<QVeCallibrateScannerProc>("QVeCallibrateScanner");
    ASSERT_NE(set_handle, nullptr);
    ASSERT_NE(calibrate, nullptr);
    // Comes before the calibration, which sends its scripted commands through this device library.
    ASSERT_EQ(set_handle(device.handle()), 0);

    ScanFrameParameters frame{};
    frame.UpperLeftX = 1200;
    frame.UpperLeftY = 600;
    frame.Width = 2550;
    frame.Length = 3300;
    DriverCommandRecord command{};
    ScannerCapabilities caps{};
    int32_t y = 0, x = 0, lines = 0;
    // The address of y comes before that of x. The script's -7 and 250 differ, so a swap would
    // fail the checks below.
    CalibrateScannerRecord r{&frame, &caps, m_handle, &command, &y, &x, &lines, 11};
    ASSERT_EQ(calibrate(&r), 0);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 250);
    EXPECT_EQ(lines, 12);
    // The last two lines are written by the device module, which shows that 826 and 824 reached it
    // in the script's order.
    EXPECT_EQ(record(),
              (std::vector<std::string>{
                  "QVdCreateScannerObject vendor=1a5e product=70", "QVSetLLHandle device=found",
                  "QVeCallibrateScanner left=1200 top=600 width=2550 length=3300 chip=11 handle=23057 caps=yes "
                  "command=yes",
                  "826", "824"}));
}

TEST_F(OutsideStandIns, CalibrationModuleFailsOnRequestAndCanLackItsEntry) {
    script("[Calibration]\nSetHandleResult=3\nCalibrateResult=-9\n");
    Library calibration(m_folder.path() + "libQVAfeCal.so");
    // Even without a device library the call returns the scripted 3, and the record notes that
    // none was given.
    EXPECT_EQ(calibration.get<QVSetLLHandleProc>("QVSetLLHandle")(nullptr), 3);
    ScanFrameParameters frame{};
    int32_t y = 0, x = 0, lines = 0;
    // Capabilities and command may be null here, as the scripted failure is still returned.
    CalibrateScannerRecord r{&frame, nullptr, 0, nullptr, &y, &x, &lines, 0};
    EXPECT_EQ(calibration.get<QVeCallibrateScannerProc>("QVeCallibrateScanner")(&r), -9);
    EXPECT_EQ(record().front(), "QVSetLLHandle device=none");

    Library part(m_folder.path() + "libQVAfeCalPart.so");
    EXPECT_NE(part.get<QVSetLLHandleProc>("QVSetLLHandle"), nullptr);
    // This variant loads and exports the first entry but lacks the second, so each entry has to be
    // looked up and checked separately.
    EXPECT_EQ(part.get<QVeCallibrateScannerProc>("QVeCallibrateScanner"), nullptr);
}

TEST_F(OutsideStandIns, TheLocalChooserListsTheShippedCalibratingScanner) {
    // The shipped SimScanner.ini takes the place of the one SetUp wrote, whose single device has
    // the serial T1 and not the SIM0005 looked for below.
    for (const char* name : {"libQVLocalChooser.so", "libSetupApi.so", "libCfgMgr32.so", "libSimScanner.so", "SimScanner.ini"})
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
    Library chooser(m_folder.path() + "libQVLocalChooser.so");
    auto get = chooser.get<QVcGetScannerListProc>("QVcGetScannerList");
    auto release = chooser.get<QVcReleaseScannerListProc>("QVcReleaseScannerList");
    ASSERT_NE(get, nullptr);
    ASSERT_NE(release, nullptr);
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    ASSERT_EQ(get(&filter, &list, &count), 0);
    bool found = false;
    for (int16_t i = 0; i < count; ++i)
        found = found || (list[i].ConnectionType == QV_CONNECTION_USB && list[i].VendorId == 0x1A5E &&
                          list[i].ProductId == 0x70 && std::string(list[i].InstanceTail) == "SIM0005");
    // An EXPECT and not an ASSERT, so that the list is released even when the scanner was not
    // found.
    EXPECT_TRUE(found);
    release(&list);
}

}  // namespace

