// Module selection from NeloModules.ini over fake candidate modules: which
// module loads for a record, and the module loader's one attempt per
// candidate.
#include "netshare/module_selection.h"

#include <gtest/gtest.h>

#include "netshare/module_loader.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "tests/netshare/fake_device_module.h"

namespace {

using namespace netshare;
using netshare_test::FakeDeviceModules;

ScannerListRecord usb_record() {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_USB;
    r.VendorId = 0x1A5E;
    r.ProductId = 0x02F0;
    return r;
}

class ModuleSelectionTest : public ::testing::Test {
protected:
    void write_ini(const std::string& usb_section) {
        ASSERT_TRUE(m_folder.write_file(kModuleIniName,
                                        "[USB_VID1a5e_PID2f0]\n" + usb_section +
                                            "[A]\nLLMODULE =ChipA.dll\nCALIBMODULE=CalA.dll\nCHIPVENDOR=17\n"
                                            "[B]\nLLMODULE =ChipB.dll\nCALIBMODULE=CalB.dll\nCHIPVENDOR=18\n"
                                            "[C]\nLLMODULE =ChipC.dll\n"
                                            "[Missing]\nLLMODULE =NoSuchModule.dll\n"
                                            "[FIREWIRE]\nLLMODULE =ChipC.dll\n[SCSI]\n"));
    }
    HMODULE select(const ScannerListRecord& record, ModuleSelection* selection, std::string* path) {
        return select_and_load_module(record, UsbAs1394Ids{0x1A5E, 0x1130}, selection, path);
    }

    platform::TempSystemFolder m_folder;
    FakeDeviceModules m_fakes{m_folder};
};

TEST_F(ModuleSelectionTest, UsbSectionNameIsLowerCaseHexWithoutLeadingZeros) {
    EXPECT_EQ(usb_section_name(usb_record()), "USB_VID1a5e_PID2f0");
    ScannerListRecord bridge{};
    bridge.ConnectionType = QV_CONNECTION_IEEE1394;
    bridge.VendorId = 0x1A5E;
    bridge.ProductId = 0x1130;
    EXPECT_TRUE(handled_as_usb(bridge, UsbAs1394Ids{0x1A5E, 0x1130}));
    bridge.ProductId = 0x1131;
    EXPECT_FALSE(handled_as_usb(bridge, UsbAs1394Ids{0x1A5E, 0x1130}));
}

TEST_F(ModuleSelectionTest, NoCandidatesLoadNothing) {
    for (const char* section : {"Entries=0\nChipV1=A\n", "ChipV1=A\n"}) {
        SCOPED_TRACE(section);
        write_ini(section);
        ModuleSelection selection;
        EXPECT_EQ(select(usb_record(), &selection, nullptr), nullptr);
        EXPECT_EQ(platform::fake_module_stats("ChipA").loads, 0);
    }
}

TEST_F(ModuleSelectionTest, AMissingFirstCandidateFileMovesOnToTheSecond) {
    write_ini("Entries=3\nChipV1=Missing\nChipV2=B\nChipV3=C\n");
    ModuleSelection selection;
    std::string path;
    HMODULE module = select(usb_record(), &selection, &path);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(selection.candidate_count, 3);
    EXPECT_EQ(selection.candidate_position, 2);
    EXPECT_EQ(path, m_folder.path() + "ChipB.dll");
    read_calibration_entries(usb_record(), &selection);
    EXPECT_STREQ(selection.calibration_module, "CalB.dll");
    EXPECT_EQ(selection.chip_vendor, 18);
    platform::FreeLibrary(module);
}

TEST_F(ModuleSelectionTest, BusSectionsNameTheModuleOfIeee1394AndScsi) {
    write_ini("Entries=1\nChipV1=A\n");
    ScannerListRecord firewire{};
    firewire.ConnectionType = QV_CONNECTION_IEEE1394;
    firewire.VendorId = 0x0C0DE5;
    ModuleSelection selection;
    HMODULE module = select(firewire, &selection, nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(platform::fake_module_stats("ChipC").loads, 1);
    platform::FreeLibrary(module);
    ScannerListRecord scsi{};
    scsi.ConnectionType = QV_CONNECTION_SCSI;
    EXPECT_EQ(select(scsi, &selection, nullptr), nullptr);
    ScannerListRecord other{};
    other.ConnectionType = 7;
    EXPECT_EQ(select(other, &selection, nullptr), nullptr);
}

TEST_F(ModuleSelectionTest, LoaderTriesEachFurtherCandidateOnce) {
    write_ini("Entries=2\nChipV1=A\nChipV2=B\n");
    m_fakes.script(0, -1);
    CModuleLoader loader(UsbAs1394Ids{0x1A5E, 0x1130});
    EXPECT_EQ(loader.ProbeModulePath(usb_record()), m_folder.path() + "ChipB.dll");
    EXPECT_EQ(m_fakes.calls(0).creations, 1);
    EXPECT_EQ(m_fakes.calls(0).releases, 1);
    EXPECT_EQ(m_fakes.calls(1).creations, 1);
    EXPECT_EQ(m_fakes.calls(1).releases, 1);
    EXPECT_EQ(platform::fake_module_stats("ChipB").frees, platform::fake_module_stats("ChipB").loads);
    EXPECT_EQ(platform::fake_module_stats("ChipA").frees, platform::fake_module_stats("ChipA").loads);
}

TEST_F(ModuleSelectionTest, AProbeWhoseCreationsAllFailReleasesEachOnce) {
    write_ini("Entries=2\nChipV1=A\nChipV2=B\n");
    m_fakes.script(0, -1);
    m_fakes.script(1, -1);
    CModuleLoader loader(UsbAs1394Ids{0x1A5E, 0x1130});
    EXPECT_EQ(loader.ProbeModulePath(usb_record()), m_folder.path() + "ChipB.dll");
    for (int chip : {0, 1}) {
        SCOPED_TRACE(chip);
        EXPECT_EQ(m_fakes.calls(chip).creations, 1);
        EXPECT_EQ(m_fakes.calls(chip).releases, 1);
    }
}

}  // namespace
