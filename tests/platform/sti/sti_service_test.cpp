// The still-image service over simulated devices: listing, opening, the
// lock, escapes with status and sense, zero-filled short reads, the
// scripted failures and the backends its settings choose.
#include "platform/sti/sti_service.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "simulated/module/live_scanners.h"
#include "tests/simulated/in_process_hardware.h"

namespace {

const char* const kIni =
    "[Service]\n"
    "Backend=Simulated\n"
    "[Device 3]\n"
    "Model=Lumora 800\n"
    "Connection=SCSI\n"
    "Target=6\n"
    "Description=Lumora 800 Flatbed\n"
    "Manufacturer=NELO\n"
    "UnitAttentionAfterReset=0\n"
    "ShortReadBytes=5\n"
    "[Device 1]\n"
    "Model=Lumora 525\n"
    "Connection=IEEE1394\n"
    "UniqueId=0C0DE50000ABCDEF\n"
    "OpenFails=1\n"
    "LockFails=1\n"
    "[Device 2]\n"
    "Model=Lumora 530U\n"
    "Connection=USB\n";

class StiService : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini", kIni));
        sti::reset_service_state();
        m_sti = sti::create_still_image();
    }
    void TearDown() override {
        m_sti->Release();
        sti::reset_service_state();
    }

    IStiDevice* open(const wchar_t* name) {
        IStiDevice* device = nullptr;
        EXPECT_EQ(m_sti->CreateDevice(name, STI_DEVICE_CREATE_DATA, &device, nullptr), S_OK);
        return device;
    }

    platform::TempSystemFolder m_folder;
    simulated_test::InProcessHardware m_hardware;
    IStillImageW* m_sti = nullptr;
};

TEST_F(StiService, ListsScsiAndFireWireDevicesInIndexOrder) {
    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(m_sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 2u) << "the USB device sits behind the bridge, not here";
    const auto* records = static_cast<const STI_DEVICE_INFORMATIONW*>(list);
    EXPECT_EQ(std::wstring(records[0].szDeviceInternalName), L"SimScan1");
    EXPECT_EQ(GET_STIDEVICE_TYPE(records[0].DeviceType), StiDeviceTypeScanner);
    EXPECT_EQ(std::wstring(records[0].pszPortName), L"\\\\.\\SimScan1");
    EXPECT_EQ(std::wstring(records[1].szDeviceInternalName), L"SimScan3");
    EXPECT_EQ(std::wstring(records[1].pszDeviceDescription), L"Lumora 800 Flatbed");
    EXPECT_EQ(std::wstring(records[1].pszVendorDescription), L"NELO");
}

TEST_F(StiService, EscapeRunsInquiryAndStatusIsTwentyFourBytes) {
    IStiDevice* device = open(L"SimScan3");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->LockDevice(2000), S_OK);
    EXPECT_EQ(device->DeviceReset(), S_OK);
    STI_DEVICE_STATUS status{};
    EXPECT_EQ(device->GetStatus(&status), S_OK);
    EXPECT_EQ(status.dwSize, 24u);
    EXPECT_EQ(status.dwOnlineState, STI_ONLINESTATE_OPERATIONAL);

    uint8_t cdb[6] = {0x12, 0x00, 0x02, 0x00, 36, 0x00};
    uint8_t data[36] = {};
    ScsiCommandBlock block{cdb, 6, data, 36, 0x77, {}};
    DWORD returned = 99;
    EXPECT_EQ(device->Escape(0, &block, sizeof block, nullptr, 0, &returned), S_OK);
    EXPECT_EQ(block.Status, QV_SCSI_STATUS_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 16), 10), "Lumora 800");
    EXPECT_EQ(returned, 0u);

    const uint8_t bad_opcode[6] = {0x5F, 0, 0, 0, 0, 0};
    std::memcpy(cdb, bad_opcode, 6);
    ScsiCommandBlock check{cdb, 6, nullptr, 0, 0, {}};
    EXPECT_EQ(device->Escape(0, &check, sizeof check, nullptr, 0, &returned), S_OK);
    EXPECT_EQ(check.Status, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID);
    EXPECT_EQ(check.SenseData[0], 0x70);
    EXPECT_EQ(check.SenseData[2], 5);
    EXPECT_EQ(check.SenseData[12], 0x20);

    EXPECT_EQ(device->Escape(1, &check, sizeof check, nullptr, 0, &returned), STIERR_INVALID_PARAM);
    EXPECT_EQ(device->Escape(0, &check, sizeof check - 1, nullptr, 0, &returned), STIERR_INVALID_PARAM);
    device->Release();
}

TEST_F(StiService, ShortImageReadZeroFillsTheRest) {
    IStiDevice* device = open(L"SimScan3");
    ASSERT_NE(device, nullptr);
    uint8_t window[8 + 82] = {};
    window[7] = 82;
    uint8_t* d = window + 8;
    d[3] = 100;    // 100 dpi
    d[5] = 100;
    d[25] = 2;     // grey
    d[26] = 8;
    d[71] = 16;    // 16 pixels
    d[75] = 4;     // 4 lines
    uint8_t set_window[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, sizeof window, 0};
    ScsiCommandBlock w{set_window, 10, window, sizeof window, 0, {}};
    DWORD returned = 0;
    ASSERT_EQ(device->Escape(0, &w, sizeof w, nullptr, 0, &returned), S_OK);
    ASSERT_EQ(w.Status, QV_SCSI_STATUS_SUCCESS);
    uint8_t scan[6] = {0x1B, 0, 0, 0, 0, 0};
    ScsiCommandBlock s{scan, 6, nullptr, 0, 0, {}};
    ASSERT_EQ(device->Escape(0, &s, sizeof s, nullptr, 0, &returned), S_OK);
    uint8_t read[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 16, 0};
    uint8_t data[16];
    std::memset(data, 0xEE, sizeof data);
    ScsiCommandBlock r{read, 10, data, 16, 0, {}};
    ASSERT_EQ(device->Escape(0, &r, sizeof r, nullptr, 0, &returned), S_OK);
    EXPECT_EQ(r.Status, QV_SCSI_STATUS_DATA_OVERRUN);
    for (int i = 5; i < 16; ++i)
        EXPECT_EQ(data[i], 0) << i;
    EXPECT_NE(data[0], 0xEE);
    device->Release();
}

TEST_F(StiService, ScriptedOpenAndLockFailuresCountAcrossObjects) {
    IStiDevice* device = nullptr;
    EXPECT_EQ(m_sti->CreateDevice(L"SimScan1", STI_DEVICE_CREATE_DATA, &device, nullptr),
              STIERR_DEVICE_NOTREADY);
    EXPECT_EQ(device, nullptr);
    device = open(L"SimScan1");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->LockDevice(2000), STIERR_DEVICE_LOCKED);
    EXPECT_EQ(device->LockDevice(2000), S_OK);
    device->Release();
    EXPECT_EQ(m_sti->CreateDevice(L"NoSuch", STI_DEVICE_CREATE_DATA, &device, nullptr),
              STIERR_INVALID_DEVICE_NAME);
}

TEST_F(StiService, SecondHolderWaitsForTheLockOnTheClock) {
    platform::ScopedClock clock(platform::ClockMode::Automatic);
    IStiDevice* first = open(L"SimScan3");
    IStiDevice* second = open(L"SimScan3");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->LockDevice(2000), S_OK);
    const uint64_t before = platform::Clock::now_ms();
    EXPECT_EQ(second->LockDevice(2000), STIERR_DEVICE_LOCKED);
    EXPECT_GE(platform::Clock::now_ms() - before, 2000u);
    EXPECT_EQ(first->UnLockDevice(), S_OK);
    EXPECT_EQ(second->LockDevice(2000), S_OK);
    second->Release();
    first->Release();
}

TEST_F(StiService, ObjectsOfOneDeviceDriveTheOneScanner) {
    IStiDevice* first = open(L"SimScan3");
    IStiDevice* second = open(L"SimScan3");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto scanner = simulated::live_scanner(3);
    ASSERT_NE(scanner, nullptr);
    uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
    ScsiCommandBlock block{cdb, 6, nullptr, 0, 0, {}};
    DWORD returned = 0;
    ASSERT_EQ(first->Escape(0, &block, sizeof block, nullptr, 0, &returned), S_OK);
    ASSERT_EQ(second->Escape(0, &block, sizeof block, nullptr, 0, &returned), S_OK);
    EXPECT_EQ(scanner->commands_executed(), 2);
    second->Release();
    first->Release();
}

// [Service] Backend= chooses what the service lists; the SCSI generic nodes
// come from a sysfs tree of the test's own.
TEST(StiServiceBackends, BackendSettingChoosesTheDevicesListed) {
    platform::TempSystemFolder folder;
    simulated_test::InProcessHardware hardware;
    const std::string root = folder.path() + "sys";
    ASSERT_TRUE(folder.write_file("sys/class/scsi_generic/sg4/device/type", "6\n"));
    ASSERT_TRUE(folder.write_file("sys/class/scsi_generic/sg4/device/model", "LUMORA 900\n"));
    struct Case {
        const char* backend;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {"Simulated", {L"SimScan1", L"SimScan3"}},
        {"scsigeneric", {L"sg4"}},
        {"Both", {L"SimScan1", L"SimScan3", L"sg4"}},
        {"", {L"SimScan1", L"SimScan3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backend);
        const std::string ini = std::string("[Service]\nBackend=") + c.backend + "\nSysfsRoot= " + root + " \n" +
                                std::string(kIni).substr(std::strlen("[Service]\nBackend=Simulated\n"));
        ASSERT_TRUE(folder.write_file("SimScanner.ini", ini));
        IStillImageW* sti = sti::create_still_image();
        DWORD count = 0;
        void* list = nullptr;
        ASSERT_EQ(sti->GetDeviceList(0, 0, &count, &list), S_OK);
        std::vector<std::wstring> names;
        for (DWORD i = 0; i < count; ++i)
            names.emplace_back(static_cast<const STI_DEVICE_INFORMATIONW*>(list)[i].szDeviceInternalName);
        EXPECT_EQ(names, c.names);
        sti->Release();
    }
}

// The deliverable itself, loaded from the build's system folder, with the
// SimScanner.ini shipped there.
TEST(StiEntry, LibraryExportsCreateInstanceAndListsTheShippedDevices) {
    void* library = dlopen(VENTORA_SYSTEM_DIR "libSTI.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<StiCreateInstanceWProc>(dlsym(library, "StiCreateInstanceW"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(dlsym(library, "_ZN3sti18create_still_imageEv"), nullptr) << "only the entry is visible";
    IStillImageW* sti = nullptr;
    EXPECT_EQ(create(nullptr, STI_VERSION, nullptr, nullptr), STIERR_INVALID_PARAM);
    int outer = 0;
    EXPECT_EQ(create(nullptr, STI_VERSION, &sti, &outer), STIERR_INVALID_PARAM);
    EXPECT_EQ(sti, nullptr);
    ASSERT_EQ(create(nullptr, STI_VERSION, &sti, nullptr), S_OK);
    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 4u);
    const auto* records = static_cast<const STI_DEVICE_INFORMATIONW*>(list);
    EXPECT_EQ(std::wstring(records[0].pszDeviceDescription), L"Lumora 525");
    EXPECT_EQ(std::wstring(records[3].pszDeviceDescription), L"Lumora 900");
    EXPECT_EQ(sti->AddRef(), 2u);
    EXPECT_EQ(sti->Release(), 1u);
    EXPECT_EQ(sti->Release(), 0u);
    dlclose(library);
}

}  // namespace
