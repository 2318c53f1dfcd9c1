// Device enumeration through the SetupAPI and configuration-manager calls:
// Windows-form instance ids of the simulated devices, properties, driver
// key values, fixtures, and the class driver's address query.
#include "platform/sti/setupapi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sti/device_enumerator.h"
#include "platform/sti/scsiscan_port.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/temp_system_folder.h"
#include "tests/simulated/in_process_hardware.h"

namespace {

const char* const kIni =
    "[Service]\n"
    "Backend=Simulated\n"
    "[Device 0]\n"
    "Model=Lumora 525\n"
    "Connection=IEEE1394\n"
    "UniqueId=0123456789ABCDEF\n"
    "Manufacturer=NELO\n"
    "[Device 2]\n"
    "Model=Lumora 800\n"
    "Connection=SCSI\n"
    "Path=1\n"
    "Target=4\n"
    "Lun=2\n"
    "Description=Lumora 800\n"
    "Manufacturer=NELO\n"
    "[Device 4]\n"
    "Model=Lumora 530U\n"
    "Connection=USB\n"
    "UsbVendorId=2F1A\n"
    "UsbProductId=1130\n"
    "Serial=SIM0004\n"
    "[Device 5]\n"
    "Model=Lumora 800\n"
    "Present=0\n"
    "[Device 6]\n"
    "Model=Lumora 800\n"
    "Connection=SCSI\n"
    "InstanceId=SCSI\\SCANNER&VEN_OTHER&PROD_X\\1&2\n"
    "DeviceType=2\n"
    "Description=\n";

struct Listed {
    std::string id, description, manufacturer, create_file_name;
    DWORD device_type = 0;
    bool description_ok = false;
};

std::string property(HDEVINFO set, SP_DEVINFO_DATA& data, DWORD which, bool& ok) {
    DWORD size = 0, type = 0;
    ok = false;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &data, which, &type, nullptr, 0, &size));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    if (size == 0)
        return {};
    std::vector<BYTE> buffer(size);
    ok = SetupDiGetDeviceRegistryPropertyA(set, &data, which, &type, buffer.data(), size, &size);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return reinterpret_cast<const char*>(buffer.data());
}

std::vector<Listed> list_all() {
    std::vector<Listed> out;
    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVCLASS_IMAGE, nullptr, nullptr, DIGCF_PRESENT);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_LIST_DETAIL_DATA_A detail{};
    detail.cbSize = 287;
    EXPECT_TRUE(SetupDiGetDeviceInfoListDetailA(set, &detail));
    for (DWORD i = 0;; ++i) {
        SP_DEVINFO_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInfo(set, i, &data)) {
            EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
            break;
        }
        Listed l;
        char id[MAX_DEVICE_ID_LEN] = {};
        EXPECT_EQ(CM_Get_Device_ID_ExA(data.DevInst, id, sizeof id, 0, nullptr), CR_SUCCESS);
        l.id = id;
        HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        EXPECT_NE(reinterpret_cast<HANDLE>(key), INVALID_HANDLE_VALUE);
        DWORD type = 0, size = sizeof l.device_type;
        EXPECT_EQ(RegQueryValueExA(key, "DeviceType", nullptr, &type, reinterpret_cast<BYTE*>(&l.device_type), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        char port[256] = {};
        size = sizeof port;
        if (RegQueryValueExA(key, "CreateFileName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size) ==
            ERROR_SUCCESS)
            l.create_file_name = port;
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        l.description = property(set, data, SPDRP_DEVICEDESC, l.description_ok);
        bool ok = false;
        l.manufacturer = property(set, data, SPDRP_MFG, ok);
        out.push_back(l);
    }
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return out;
}

class SetupApi : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.write_file("SimScanner.ini", kIni)); }
    void TearDown() override { sti::DeviceEnumerator::clear_fixture(); }
    platform::TempSystemFolder m_folder;
    simulated_test::InProcessHardware m_hardware;
};

TEST_F(SetupApi, SimulatedDevicesGetWindowsFormInstanceIds) {
    const auto listed = list_all();
    ASSERT_EQ(listed.size(), 4u) << "the absent device is left out";
    EXPECT_EQ(listed[0].id, "SBP2\\NELO&LUMORA_525&LUN0\\0123456789ABCDEF");
    EXPECT_EQ(listed[0].create_file_name, "\\\\.\\SimScan0");
    EXPECT_EQ(listed[0].description, "Lumora 525");
    EXPECT_EQ(listed[0].manufacturer, "NELO");
    EXPECT_EQ(listed[1].id, "SCSI\\SCANNER&VEN_NELO&PROD_LUMORA_800&REV_1.20\\1&4&2&SIM2");
    EXPECT_EQ(listed[1].create_file_name, "\\\\.\\SimScan2");
    EXPECT_EQ(listed[2].id, "USB\\VID_2F1A&PID_1130\\SIM0004");
    EXPECT_EQ(listed[2].create_file_name, "");
    EXPECT_EQ(listed[2].device_type, 1u);
    EXPECT_EQ(listed[3].id, "SCSI\\SCANNER&VEN_OTHER&PROD_X\\1&2");
    EXPECT_EQ(listed[3].device_type, 2u);
    EXPECT_EQ(listed[3].description, "Lumora 800") << "an empty setting falls back to the product";
}

TEST_F(SetupApi, FixtureReplacesTheSourcesAndEmptyTextsHaveNoSize) {
    sti::DeviceEnumerator::set_fixture({
        {"USB\\VID_04A7&PID_0310\\5&1A2B&0&1", 1, "", "Other Maker", ""},
        {"SBP2\\X\\Y", 0, "Camera", "Someone", ""},
    });
    const auto listed = list_all();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "USB\\VID_04A7&PID_0310\\5&1A2B&0&1");
    EXPECT_FALSE(listed[0].description_ok);
    EXPECT_EQ(listed[1].device_type, 0u);
    EXPECT_EQ(listed[1].manufacturer, "Someone");
}

TEST_F(SetupApi, CallsRefuseBadArguments) {
    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVCLASS_IMAGE, nullptr, nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA data{};
    data.cbSize = 3;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
    SP_DEVINFO_LIST_DETAIL_DATA_A detail{};
    detail.cbSize = 100;
    EXPECT_FALSE(SetupDiGetDeviceInfoListDetailA(set, &detail));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    char small[8];
    EXPECT_EQ(CM_Get_Device_ID_ExA(1, small, sizeof small, 0, nullptr), CR_BUFFER_SMALL);
    EXPECT_EQ(CM_Get_Device_ID_ExA(99, small, sizeof small, 0, nullptr), CR_NO_SUCH_DEVNODE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(set)), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    GUID other = GUID_DEVCLASS_IMAGE;
    other.Data1 ^= 1;
    HDEVINFO none = SetupDiGetClassDevsA(&other, nullptr, nullptr, DIGCF_PRESENT);
    data.cbSize = sizeof data;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(none, 0, &data));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(none));
}

TEST_F(SetupApi, AddressQueryAnswersPathTargetAndLun) {
    HANDLE port = sti::CreateFileA("\\\\.\\SimScan2", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    uint8_t buffer[SCSISCAN_INFO_SIZE] = {};
    buffer[0] = SCSISCAN_INFO_SIZE;
    DWORD returned = 0;
    ASSERT_TRUE(sti::DeviceIoControl(port, IOCTL_SCSISCAN_GET_INFO, buffer, sizeof buffer, buffer,
                                     sizeof buffer, &returned, nullptr));
    EXPECT_EQ(returned, SCSISCAN_INFO_SIZE);
    EXPECT_EQ(buffer[9], 1);   // path id
    EXPECT_EQ(buffer[10], 4);  // target id
    EXPECT_EQ(buffer[11], 2);  // logical unit
    EXPECT_FALSE(sti::DeviceIoControl(port, 0x190023, buffer, sizeof buffer, buffer, sizeof buffer,
                                      &returned, nullptr));
    EXPECT_FALSE(sti::DeviceIoControl(port, IOCTL_SCSISCAN_GET_INFO, buffer, sizeof buffer, buffer, 143,
                                      &returned, nullptr));
    EXPECT_EQ(sti::open_port_count(), 1);
    EXPECT_TRUE(sti::CloseHandle(port));
    EXPECT_EQ(sti::open_port_count(), 0);
    for (const char* bad : {"\\\\.\\SimScan5", "\\\\.\\SimScan77", "\\\\.\\Other0", "", "/dev/sg../x"})
        EXPECT_EQ(sti::CreateFileA(bad, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << bad;
}

}  // namespace

namespace {

// The two deliverables as the chooser loads them: every entry it asks for
// is there, and they enumerate the devices of the shipped SimScanner.ini.
TEST(SetupApiLibraries, ExportTheEntriesTheChooserLoads) {
    void* setupapi = dlopen(VENTORA_SYSTEM_DIR "libSetupApi.so", RTLD_NOW | RTLD_LOCAL);
    void* cfgmgr = dlopen(VENTORA_SYSTEM_DIR "libCfgMgr32.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(setupapi, nullptr) << dlerror();
    ASSERT_NE(cfgmgr, nullptr) << dlerror();
    for (const char* entry : {"SetupDiGetClassDevsA", "SetupDiDeleteDeviceInfo", "SetupDiEnumDeviceInfo",
                              "SetupDiGetDeviceInfoListDetailA", "SetupDiGetDeviceRegistryPropertyA",
                              "SetupDiOpenDevRegKey", "SetupDiGetDeviceInterfaceDetailA",
                              "SetupDiEnumDeviceInterfaces", "SetupDiDestroyDeviceInfoList",
                              "RegQueryValueExA", "RegCloseKey"})
        EXPECT_NE(dlsym(setupapi, entry), nullptr) << entry;
    auto get_devs = reinterpret_cast<SetupDiGetClassDevsAProc>(dlsym(setupapi, "SetupDiGetClassDevsA"));
    auto enum_info = reinterpret_cast<SetupDiEnumDeviceInfoProc>(dlsym(setupapi, "SetupDiEnumDeviceInfo"));
    auto destroy = reinterpret_cast<SetupDiDestroyDeviceInfoListProc>(dlsym(setupapi, "SetupDiDestroyDeviceInfoList"));
    auto device_id = reinterpret_cast<CM_Get_Device_ID_ExAProc>(dlsym(cfgmgr, "CM_Get_Device_ID_ExA"));
    ASSERT_NE(device_id, nullptr);
    HDEVINFO set = get_devs(&GUID_DEVCLASS_IMAGE, nullptr, nullptr, DIGCF_PRESENT);
    std::vector<std::string> ids;
    for (DWORD i = 0;; ++i) {
        SP_DEVINFO_DATA data{};
        data.cbSize = sizeof data;
        if (!enum_info(set, i, &data))
            break;
        char id[MAX_DEVICE_ID_LEN] = {};
        ASSERT_EQ(device_id(data.DevInst, id, sizeof id, 0, nullptr), CR_SUCCESS);
        ids.emplace_back(id);
    }
    EXPECT_TRUE(destroy(set));
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids[0], "SBP2\\NELO&LUMORA_525&LUN0\\0C0DE50005100000");
    EXPECT_EQ(ids[4], "USB\\VID_1A5E&PID_1130\\SIM0004");
    EXPECT_EQ(ids[5], "USB\\VID_1A5E&PID_0070\\SIM0005");
    dlclose(cfgmgr);
    dlclose(setupapi);
}

}  // namespace
