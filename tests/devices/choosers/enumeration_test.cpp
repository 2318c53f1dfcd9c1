// The chooser over the configuration functions registered as fake
// "SetupApi" and "CfgMgr32" modules (the stand-in's calls, fed a fixture of
// devices): which devices become records, the SCSI address query, the five
// filter passes and the count handling of QVcGetScannerList.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/choosers/local_chooser.h"
#include "devices/choosers/local_enumeration.h"
#include "devices/choosers/scanner_filter.h"
#include "interfaces/device_module.h"
#include "platform/sti/device_enumerator.h"
#include "platform/sti/setupapi.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "tests/simulated/in_process_hardware.h"

namespace {

std::vector<platform::FakeEntry> setupapi_entries() {
    return {
        {"SetupDiGetClassDevsA", reinterpret_cast<void*>(&SetupDiGetClassDevsA)},
        {"SetupDiDeleteDeviceInfo", reinterpret_cast<void*>(&SetupDiDeleteDeviceInfo)},
        {"SetupDiEnumDeviceInfo", reinterpret_cast<void*>(&SetupDiEnumDeviceInfo)},
        {"SetupDiGetDeviceInfoListDetailA", reinterpret_cast<void*>(&SetupDiGetDeviceInfoListDetailA)},
        {"SetupDiGetDeviceRegistryPropertyA", reinterpret_cast<void*>(&SetupDiGetDeviceRegistryPropertyA)},
        {"SetupDiOpenDevRegKey", reinterpret_cast<void*>(&SetupDiOpenDevRegKey)},
        {"SetupDiGetDeviceInterfaceDetailA", reinterpret_cast<void*>(&SetupDiGetDeviceInterfaceDetailA)},
        {"SetupDiEnumDeviceInterfaces", reinterpret_cast<void*>(&SetupDiEnumDeviceInterfaces)},
        {"SetupDiDestroyDeviceInfoList", reinterpret_cast<void*>(&SetupDiDestroyDeviceInfoList)},
        {"RegQueryValueExA", reinterpret_cast<void*>(&RegQueryValueExA)},
        {"RegCloseKey", reinterpret_cast<void*>(&RegCloseKey)},
    };
}

// The id of the second device cannot be read.
CONFIGRET failing_device_id(DEVINST dev_inst, char* buffer, ULONG length, ULONG flags, HMACHINE machine) {
    if (dev_inst == 2)
        return CR_NO_SUCH_DEVNODE;
    return CM_Get_Device_ID_ExA(dev_inst, buffer, length, flags, machine);
}

sti::EnumeratedDevice device(const char* id, const char* description, const char* manufacturer,
                             uint32_t type = 1, const char* port = "") {
    sti::EnumeratedDevice d;
    d.instance_id = id;
    d.description = description;
    d.manufacturer = manufacturer;
    d.device_type = type;
    d.create_file_name = port;
    return d;
}

class ChooserEnumeration : public ::testing::Test {
protected:
    void SetUp() override {
        // The SCSI address query asks the port of simulated device 1.
        ASSERT_TRUE(m_folder.write_file("SimScanner.ini",
                                        "[Service]\nBackend=Simulated\n"
                                        "[Device 1]\nModel=Lumora 800\nConnection=SCSI\n"
                                        "Path=3\nTarget=6\nLun=1\n"));
        platform::register_fake_module("SetupApi", setupapi_entries());
        register_cfgmgr(reinterpret_cast<void*>(&CM_Get_Device_ID_ExA));
    }
    void TearDown() override {
        // The enumerator keeps the functions it bound until a release.
        chooser::discard_enumerator();
        sti::DeviceEnumerator::clear_fixture();
        platform::unregister_fake_module("SetupApi");
        platform::unregister_fake_module("CfgMgr32");
    }
    static void register_cfgmgr(void* get_device_id) {
        platform::register_fake_module("CfgMgr32", {{"CM_Get_Device_ID_ExA", get_device_id}});
    }
    static std::vector<ScannerListRecord> enumerate(int32_t& status) {
        chooser::ConfigurationFunctions functions;
        std::vector<ScannerListRecord> records;
        status = chooser::enumerate_image_devices(functions, records);
        return records;
    }

    platform::TempSystemFolder m_folder;
    simulated_test::InProcessHardware m_hardware;
};

TEST_F(ChooserEnumeration, KeepsTheMakersScannersOnly) {
    sti::DeviceEnumerator::set_fixture({
        device("SBP2\\NELO&LUMORA_525&LUN0\\0C0DE50005100000", "Lumora 525", "Nelo"),
        // Another maker's USB scanner: only the manufacturer text can admit it.
        device("USB\\VID_04A7&PID_0310\\7&1", "Other scanner", "Acme"),
        device("USB\\VID_04A7&PID_0311\\7&2", "Rebadged", "NELO Imaging"),
        device("USB\\VID_1A5E&PID_1130\\SIM4", "Lumora 530U", "Acme"),
        // Not a scanner, no description, an unknown bus.
        device("USB\\VID_1A5E&PID_1131\\CAM", "Camera", "NELO", 2),
        device("USB\\VID_1A5E&PID_1132\\X", "", "NELO"),
        device("PCI\\VEN_NELO&DEV_0001\\3", "Card", "NELO"),
        device("SCSI\\SCANNER&VEN_NELO&PROD_LUMORA\\3&6&1&SIM1", "Lumora 800", "NELO", 1,
               "\\\\.\\SimScan1"),
        device("SCSI\\SCANNER&PROD_LUMORA\\0&1&0", "Lumora 700", "NELO"),
    });
    int32_t status = -99;
    const std::vector<ScannerListRecord> records = enumerate(status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].ConnectionType, QV_CONNECTION_IEEE1394);
    EXPECT_EQ(uint64_t{records[0].UniqueId}, 0x0C0DE50005100000ull);
    EXPECT_STREQ(records[0].VendorText, "Nelo");
    EXPECT_STREQ(records[0].ProductText, "Lumora 525");
    EXPECT_EQ(records[1].ProductId, 0x0311u);
    EXPECT_STREQ(records[1].InstanceTail, "7&2");
    EXPECT_EQ(records[2].VendorId, QV_MAKER_USB_VENDOR_ID);
    // The SCSI scanner's address came from its port; the properties
    // replaced the texts of the id.
    EXPECT_EQ(records[3].ConnectionType, QV_CONNECTION_SCSI);
    EXPECT_EQ(records[3].ScsiPathId, 3);
    EXPECT_EQ(uint64_t{records[3].UniqueId}, 6u);
    EXPECT_EQ(records[3].ScsiLun, 1);
    EXPECT_STREQ(records[3].ProductText, "Lumora 800");
    EXPECT_STREQ(records[3].InstanceTail, "3&6&1&SIM1");
}

TEST_F(ChooserEnumeration, AnUnreadableIdFailsTheWholeEnumeration) {
    sti::DeviceEnumerator::set_fixture({
        device("USB\\VID_1A5E&PID_1130\\A", "One", "NELO"),
        device("USB\\VID_1A5E&PID_1130\\B", "Two", "NELO"),
        device("USB\\VID_1A5E&PID_1130\\C", "Three", "NELO"),
    });
    register_cfgmgr(reinterpret_cast<void*>(&failing_device_id));
    int32_t status = 0;
    const std::vector<ScannerListRecord> records = enumerate(status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(records.size(), 1u);
    // And the chooser then writes neither output.
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 7;
    EXPECT_EQ(chooser::get_scanner_list(&filter, &list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 7);
}

TEST_F(ChooserEnumeration, AMissingFunctionMeansNoEnumeration) {
    sti::DeviceEnumerator::set_fixture({device("USB\\VID_1A5E&PID_1130\\A", "One", "NELO")});
    std::vector<platform::FakeEntry> entries = setupapi_entries();
    entries.erase(entries.begin() + 6);  // SetupDiGetDeviceInterfaceDetailA: never called, still needed
    platform::register_fake_module("SetupApi", entries);
    int32_t status = 0;
    EXPECT_TRUE(enumerate(status).empty());
    EXPECT_EQ(status, 5);
}

struct CountCase {
    int16_t asked;
    int16_t returned;
};

TEST_F(ChooserEnumeration, TheCountCapsTheList) {
    sti::DeviceEnumerator::set_fixture({
        device("USB\\VID_1A5E&PID_1130\\A", "One", "NELO"),
        device("USB\\VID_1A5E&PID_1130\\B", "Two", "NELO"),
        device("USB\\VID_1A5E&PID_1130\\C", "Three", "NELO"),
    });
    const CountCase cases[] = {{1, 1}, {0, 3}, {-1, 3}, {2, 2}, {3, 3}, {5, 3}};
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.asked);
        ScannerListFilter filter{};
        ScannerListRecord* list = nullptr;
        int16_t count = c.asked;
        ASSERT_EQ(chooser::get_scanner_list(&filter, &list, &count), 0);
        ASSERT_EQ(count, c.returned);
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list[0].ProductText, "One");
        EXPECT_STREQ(list[count - 1].InstanceTail, c.returned == 1 ? "A" : c.returned == 2 ? "B" : "C");
        EXPECT_EQ(chooser::release_scanner_list(&list), 0);
    }
}

TEST_F(ChooserEnumeration, ListArgumentsAreChecked) {
    sti::DeviceEnumerator::set_fixture({});
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    EXPECT_EQ(chooser::get_scanner_list(nullptr, &list, &count), QVD_BAD_ARGUMENT);
    ScannerListFilter filter{};
    // Nothing found: the count becomes 0 and the list stays unwritten.
    count = 4;
    EXPECT_EQ(chooser::get_scanner_list(&filter, &list, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(chooser::release_scanner_list(&list), QVD_FAILURE);
    ScannerListRecord stranger{};
    ScannerListRecord* not_ours = &stranger;
    EXPECT_EQ(chooser::release_scanner_list(&not_ours), QVD_FAILURE);
}

ScannerListRecord listed(uint32_t connection, uint32_t vendor_id, uint32_t product_id, const char* vendor,
                         const char* product) {
    ScannerListRecord r{};
    r.ConnectionType = connection;
    r.VendorId = vendor_id;
    r.ProductId = product_id;
    std::strcpy(r.VendorText, vendor);
    std::strcpy(r.ProductText, product);
    return r;
}

struct FilterCase {
    const char* name;
    uint32_t connection, vendor_id, product_id;
    const char* vendor_exclude;
    const char* product_exclude;
    std::vector<int> kept;  // indices into the records below
};

TEST(ChooserFilter, IdsKeepAndTextsRemove) {
    const std::vector<ScannerListRecord> records = {
        listed(100, 0x0C0DE5, 0, "NELO", "LUMORA 525"),
        listed(101, 0x1A5E, 0x1130, "Nelo Imaging", "Lumora 530U"),
        listed(101, 0x1B7C, 0x2001, "Partner", "FilmScan"),
        listed(102, 0, 0, "NELO", "LUMORA 800"),
    };
    const FilterCase cases[] = {
        {"no filter", 0, 0, 0, "", "", {0, 1, 2, 3}},
        {"connection", 101, 0, 0, "", "", {1, 2}},
        {"vendor id", 0, 0x1B7C, 0, "", "", {2}},
        {"product id", 0, 0, 0x1130, "", "", {1}},
        {"vendor text", 0, 0, 0, "NELO", "", {1, 2}},
        {"product text", 0, 0, 0, "", "LUMORA", {1, 2}},
        {"both texts", 0, 0, 0, "Partner", "525", {1, 3}},
        {"all passes", 101, 0x1A5E, 0x1130, "Other", "Film", {1}},
        {"emptied early", 100, 0x1A5E, 0, "", "", {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScannerListFilter filter{};
        filter.NetworkFlag = 0xFF;  // never read
        filter.ConnectionType = c.connection;
        filter.VendorId = c.vendor_id;
        filter.ProductId = c.product_id;
        std::strcpy(filter.VendorExclude, c.vendor_exclude);
        std::strcpy(filter.ProductExclude, c.product_exclude);
        std::vector<ScannerListRecord> kept = records;
        chooser::filter_scanner_list(kept, filter);
        ASSERT_EQ(kept.size(), c.kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(std::memcmp(&kept[i], &records[static_cast<size_t>(c.kept[i])], sizeof kept[i]), 0);
    }
}

TEST(ChooserFilter, VendorAcceptance) {
    EXPECT_TRUE(chooser::is_accepted_vendor(listed(101, QV_PARTNER_USB_VENDOR_ID, 1, "", "")));
    EXPECT_TRUE(chooser::is_accepted_vendor(listed(101, QV_MAKER_USB_VENDOR_ID, 1, "", "")));
    EXPECT_TRUE(chooser::is_accepted_vendor(listed(100, QV_MAKER_1394_VENDOR_ID, 0, "", "")));
    EXPECT_TRUE(chooser::is_accepted_vendor(listed(101, 0x04A7, 1, "xNELOx", "")));
    // The maker's name is matched with its case.
    EXPECT_FALSE(chooser::is_accepted_vendor(listed(101, 0x04A7, 1, "Nelo", "")));
}

}  // namespace
