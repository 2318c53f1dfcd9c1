// The bridge driver stand-in as the module calls it: device and pipe names
// (also under Windows 98/ME), the 8-byte requests, the handshake of the
// simulated bridge register by register, and its faults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/usbbridge/bridge_driver.h"
#include "platform/usbbridge/device_names.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/system_info.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/usbbridge/simulated_bridge.h"
#include "tests/simulated/in_process_hardware.h"

namespace {

using namespace usbbridge;

struct Reply {
    uint8_t bytes[8];
    uint32_t u32(int at) const {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
};

class BridgeDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Device 3]\nModel=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\n"
                                        "UsbProductId=1130\nSerial=B3\n"));
        reset_simulated_bridge();
        m_bridge = simulated_bridge();
    }
    void TearDown() override {
        close_all();
        platform::set_version_override(nullptr);
        m_bridge.reset();
        reset_simulated_bridge();
    }
    HANDLE open(const std::string& name, DWORD flags = 0) {
        HANDLE h = usbbridge::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            m_open.push_back(h);
        return h;
    }
    void close_all() {
        for (HANDLE h : m_open)
            usbbridge::CloseHandle(h);
        m_open.clear();
    }
    Reply request(HANDLE device, DWORD code, uint16_t low = 0, uint16_t high = 0) {
        Reply r{};
        r.bytes[0] = static_cast<uint8_t>(low);
        r.bytes[1] = static_cast<uint8_t>(low >> 8);
        r.bytes[2] = static_cast<uint8_t>(high);
        r.bytes[3] = static_cast<uint8_t>(high >> 8);
        DWORD returned = 0;
        EXPECT_TRUE(usbbridge::DeviceIoControl(device, code, r.bytes, 8, r.bytes, 8, &returned, nullptr));
        EXPECT_EQ(returned, 8u);
        return r;
    }
    uint8_t status(HANDLE device) { return request(device, kReadRegister, 0, kRegisterStatus).bytes[0]; }
    void write(HANDLE device, uint8_t reg, uint8_t value) {
        EXPECT_EQ(request(device, kWriteRegister, value, reg).u32(4), 0u);
    }

    platform::TempSystemFolder m_folder;
    simulated_test::InProcessHardware m_hardware;
    std::shared_ptr<SimulatedBridge> m_bridge;
    std::vector<HANDLE> m_open;
};

TEST(BridgeNames, TenDevicesWithTheirPipes) {
    EXPECT_EQ(device_name(0), "\\\\.\\PV8630000");
    EXPECT_EQ(device_name(9), "\\\\.\\PV8630009");
    EXPECT_EQ(bulk_in_pipe_name(device_name(4), false), "\\\\.\\PV8630004\\PIPE01");
    EXPECT_EQ(bulk_out_pipe_name(device_name(4), false), "\\\\.\\PV8630004\\PIPE00");
    EXPECT_EQ(bulk_in_pipe_name(device_name(4), true), "\\\\.\\PV8630004\\0\\0\\0\\1");
    EXPECT_EQ(bulk_out_pipe_name(device_name(4), true), "\\\\.\\PV8630004\\0\\0\\0\\0");
}

TEST_F(BridgeDriver, OnlyThePresentDeviceAndItsPipesOpen) {
    use_simulated_bridge(std::make_shared<SimulatedBridge>(nullptr, BridgeSetup{}));
    EXPECT_EQ(open(device_name(0)), INVALID_HANDLE_VALUE);  // no scanner behind it
    reset_simulated_bridge();
    m_bridge = simulated_bridge();
    EXPECT_NE(open(device_name(0)), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open(device_name(1)), INVALID_HANDLE_VALUE);
    EXPECT_NE(open(bulk_in_pipe_name(device_name(0), false)), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open(bulk_in_pipe_name(device_name(0), true)), INVALID_HANDLE_VALUE);
    OSVERSIONINFOA me{};
    me.dwOSVersionInfoSize = sizeof me;
    me.dwMajorVersion = 4;
    me.dwMinorVersion = 90;
    me.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    platform::set_version_override(&me);
    EXPECT_TRUE(running_on_win98());
    EXPECT_NE(open(bulk_out_pipe_name(device_name(0), true)), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open(bulk_out_pipe_name(device_name(0), false)), INVALID_HANDLE_VALUE);
    BridgeFaults faults;
    faults.no_device = true;
    m_bridge->set_faults(faults);
    EXPECT_EQ(open(device_name(0)), INVALID_HANDLE_VALUE);
    const int before = open_handle_count();
    close_all();
    EXPECT_EQ(open_handle_count(), before - 3);
}

TEST_F(BridgeDriver, IdentificationAndBulkLengthComeFromTheBuffer) {
    HANDLE device = open(device_name(0));
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    const Reply id = request(device, kIdentification);
    EXPECT_EQ(id.u32(0), 0x1130u);
    EXPECT_EQ(id.u32(4), 0x1A5Eu);
    EXPECT_EQ(request(device, kMaxBulkLength).u32(0), 0xFFC0u);
    BridgeFaults faults;
    faults.zero_max_bulk_length = true;
    faults.wrong_identification = true;
    m_bridge->set_faults(faults);
    EXPECT_EQ(request(device, kMaxBulkLength).u32(0), 0u);
    EXPECT_NE(request(device, kIdentification).u32(0), 0x1130u);
    request(device, kSetBulkInLength, 0x2345, 0x0001);
    EXPECT_EQ(m_bridge->events().back().first, 0x12345u);
    DWORD returned = 0;
    uint8_t small[4] = {};
    EXPECT_FALSE(usbbridge::DeviceIoControl(device, kReadRegister, small, 4, small, 4, &returned, nullptr));
}

// One INQUIRY of 5 bytes, register by register as the module's handshake
// runs it: request, PE up, command block, status byte, data, status byte.
TEST_F(BridgeDriver, AnExchangeFollowsTheHandshake) {
    HANDLE device = open(device_name(0));
    HANDLE in = open(bulk_in_pipe_name(device_name(0), false));
    HANDLE out = open(bulk_out_pipe_name(device_name(0), false));
    write(device, kRegisterMode, kModeIdle);
    EXPECT_EQ(status(device), 0x00);
    write(device, kRegisterControl, kControlRequest);
    EXPECT_EQ(status(device), kStatusPaperEnd);
    write(device, kRegisterControl, kControlRelease);
    EXPECT_EQ(status(device), kStatusPaperEnd);
    const uint8_t inquiry[6] = {0x12, 0, 2, 0, 5, 0};
    DWORD done = 0;
    // Bulk transfers need transfer mode.
    ASSERT_TRUE(usbbridge::WriteFile(out, inquiry, 6, &done, nullptr));
    EXPECT_EQ(done, 0u);
    write(device, kRegisterMode, kModeTransfer);
    ASSERT_TRUE(usbbridge::WriteFile(out, inquiry, 6, &done, nullptr));
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(status(device), kStatusFault | kStatusPaperEnd);
    uint8_t byte = 0xEE;
    ASSERT_TRUE(usbbridge::ReadFile(in, &byte, 1, &done, nullptr));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(byte, 0);
    uint8_t data[5] = {};
    ASSERT_TRUE(usbbridge::ReadFile(in, data, 5, &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(data[4], m_bridge->scanner()->inquiry_data()[4]);  // the additional length
    EXPECT_EQ(request(device, kBulkCount).u32(4), 5u);
    EXPECT_EQ(status(device), kStatusFault | kStatusPaperEnd);
    ASSERT_TRUE(usbbridge::ReadFile(in, &byte, 1, &done, nullptr));
    EXPECT_EQ(status(device), 0x00);
    EXPECT_EQ(m_bridge->phases(), (std::vector<std::string>{"command 12", "status 00", "data-in 5", "status 00"}));
}

TEST_F(BridgeDriver, ARequestInTheMiddleOfAnExchangeResetsIt) {
    HANDLE device = open(device_name(0));
    HANDLE out = open(bulk_out_pipe_name(device_name(0), false));
    write(device, kRegisterControl, kControlRequest);
    write(device, kRegisterMode, kModeTransfer);
    const uint8_t reserve[6] = {0x16, 0, 0, 0, 0, 0};
    DWORD done = 0;
    ASSERT_TRUE(usbbridge::WriteFile(out, reserve, 6, &done, nullptr));
    EXPECT_EQ(status(device), kStatusFault | kStatusPaperEnd);
    write(device, kRegisterControl, kControlRequest);
    EXPECT_EQ(status(device), kStatusFault);
    write(device, kRegisterControl, kControlRelease);
    EXPECT_EQ(status(device), 0x00);
}

TEST_F(BridgeDriver, FaultsOnRequest) {
    HANDLE device = open(device_name(0));
    BridgeFaults faults;
    faults.failing_register_reads = 1;
    faults.pe_stuck_requests = 1;
    m_bridge->set_faults(faults);
    const Reply failed = request(device, kReadRegister, 0, kRegisterStatus);
    EXPECT_NE(failed.u32(4), 0u);
    EXPECT_EQ(request(device, kReadRegister, 0, kRegisterStatus).u32(4), 0u);
    write(device, kRegisterControl, kControlRequest);
    EXPECT_EQ(status(device), 0x00);  // PE stayed down once
    write(device, kRegisterControl, kControlRequest);
    EXPECT_EQ(status(device), kStatusPaperEnd);
}

TEST_F(BridgeDriver, AnOverlappedTransferThatNeverEndsIsWaitedForOnlyItsTime) {
    platform::ScopedClock clock(platform::ClockMode::Automatic);
    HANDLE in = open(bulk_in_pipe_name(device_name(0), false), kFileFlagOverlapped);
    BridgeFaults faults;
    faults.overlapped_never_completes = true;
    m_bridge->set_faults(faults);
    OVERLAPPED overlapped{};
    uint8_t byte = 0;
    DWORD done = 7;
    EXPECT_FALSE(usbbridge::ReadFile(in, &byte, 1, &done, &overlapped));
    EXPECT_EQ(platform::GetLastError(), kErrorIoPending);
    const uint64_t start = platform::Clock::now_ms();
    EXPECT_FALSE(usbbridge::WaitOverlapped(in, &overlapped, &done, 3000));
    EXPECT_EQ(platform::Clock::now_ms() - start, 3000u);
    EXPECT_EQ(done, 0u);
}

}  // namespace
