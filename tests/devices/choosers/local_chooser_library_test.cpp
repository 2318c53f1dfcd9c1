// libQVLocalChooser.so as a caller loads it: from a system folder that holds
// it, the configuration libraries and a SimScanner.ini, it lists the
// simulated scanners through its two exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interfaces/scanner_list.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"

namespace {

const char* const kLibraries[] = {"libQVLocalChooser.so", "libSetupApi.so", "libCfgMgr32.so", "libSimScanner.so"};

class LocalChooserLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kLibraries)
            ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
        ASSERT_TRUE(m_folder.write_file(
            "SimScanner.ini",
            "[Service]\nBackend=Simulated\n"
            "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
            "Description=Lumora 525\nManufacturer=NELO\n"
            "[Device 1]\nModel=Lumora 800\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"
            "Description=Lumora 800\nManufacturer=NELO\n"
            "[Device 2]\nModel=Lumora 530U\nConnection=USB\nUsbVendorId=2F1A\nUsbProductId=1130\n"
            "Serial=SIM0002\nDescription=Lumora 530U\nManufacturer=NELO\n"
            "[Device 3]\nModel=Lumora 510\nConnection=IEEE1394\nUniqueId=0C0DE50005100003\n"
            "Present=0\n"));
        m_module = platform::LoadLibraryA("QVLocalChooser.dll");
        ASSERT_NE(m_module, nullptr);
        m_get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(m_module, "QVcGetScannerList"));
        m_release = reinterpret_cast<QVcReleaseScannerListProc>(
            platform::GetProcAddress(m_module, "QVcReleaseScannerList"));
        ASSERT_NE(m_get, nullptr);
        ASSERT_NE(m_release, nullptr);
    }
    void TearDown() override {
        if (m_module)
            platform::FreeLibrary(m_module);
    }

    platform::TempSystemFolder m_folder;
    HMODULE m_module = nullptr;
    QVcGetScannerListProc m_get = nullptr;
    QVcReleaseScannerListProc m_release = nullptr;
};

TEST_F(LocalChooserLibrary, ListsThePresentSimulatedScanners) {
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    ASSERT_EQ(m_get(&filter, &list, &count), 0);
    ASSERT_EQ(count, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].ConnectionType, 100u);
    EXPECT_EQ(uint64_t{list[0].UniqueId}, 0x0C0DE50005100000ull);
    EXPECT_EQ(list[0].VendorId, 0x0C0DE5u);
    EXPECT_STREQ(list[0].ProductText, "Lumora 525");
    EXPECT_EQ(list[1].ConnectionType, 102u);
    EXPECT_EQ(list[1].ScsiPathId, 1);
    EXPECT_EQ(uint64_t{list[1].UniqueId}, 4u);
    EXPECT_STREQ(list[1].VendorText, "NELO");
    EXPECT_EQ(list[2].ConnectionType, 101u);
    EXPECT_EQ(list[2].VendorId, 0x2F1Au);
    EXPECT_EQ(list[2].ProductId, 0x1130u);
    EXPECT_STREQ(list[2].InstanceTail, "SIM0002");
    EXPECT_EQ(m_release(&list), 0);
}

TEST_F(LocalChooserLibrary, FiltersThroughTheExport) {
    ScannerListFilter filter{};
    filter.ConnectionType = 101;
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    ASSERT_EQ(m_get(&filter, &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].ProductText, "Lumora 530U");
    EXPECT_EQ(m_release(&list), 0);
    ScannerListRecord* none = nullptr;
    EXPECT_EQ(m_release(&none), 5);
    EXPECT_EQ(m_get(nullptr, &list, &count), -4);
}

}  // namespace
