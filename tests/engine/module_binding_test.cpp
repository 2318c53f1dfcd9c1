// Module selection and binding: the module ini with its exact key and
// section names, the refusal of names that are not plain files of the
// system folder, and the statuses of a missing library or entry point.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine_state.h"
#include "engine/generic_scanner_device.h"
#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/status.h"
#include "platform/win/library.h"
#include "tests/engine/fake_modules.h"

namespace {

using fakes::FakeSystem;

// Drives the engine's binding calls against fake device, image and writer modules, and checks the
// status returned and the libraries loaded. A test registers the fakes it needs, writes a module
// ini where the choice depends on it, then binds a scanner record directly or through a
// ScanEngine. The binding is global to the engine, so the tests that bind in a loop reset it at
// the start of each round.
class ModuleBinding : public FakeSystem {};

// One module ini with the status its binding must give. The load count tells a name refused before
// loading from a library that was really opened.
struct IniCase {
    const char* name;
    const char* ini;
    int32_t expected;
    int fake_loads;  // loads of FakeScsi
};

TEST_F(ModuleBinding, TheSCSISectionNamesAPlainFileOfTheSystemFolder) {
    const IniCase cases[] = {
        {"named module", "[SCSI]\nLLMODULE =FakeScsi.dll\n", status::kOk, 1},
        // Without its trailing blank the key is another key.
        {"key without blank", "[SCSI]\nLLMODULE=FakeScsi.dll\n", status::kDeviceFailure, 0},
        {"folder in the name", "[SCSI]\nLLMODULE =sub/FakeScsi.dll\n", status::kDeviceFailure, 0},
        {"parent folder", "[SCSI]\nLLMODULE =..\\FakeScsi.dll\n", status::kDeviceFailure, 0},
        {"absolute path", "[SCSI]\nLLMODULE =/tmp/FakeScsi.dll\n", status::kDeviceFailure, 0},
        {"not in the folder", "[SCSI]\nLLMODULE =Elsewhere.dll\n", status::kDeviceFailure, 0},
        // A file that is there but does not load.
        {"does not load", "[SCSI]\nLLMODULE =Broken.dll\n", status::kLibraryNotLoaded, 0},
    };
    // Puts the file in the folder without registering a module under that name. The last case
    // therefore gets past the check for the file and fails at loading, with kLibraryNotLoaded
    // instead of kDeviceFailure.
    place("Broken");
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected counts are per case, 1 in the first and 0 in the second, so each round has
        // to start with no binding and a newly registered fake.
        engine::reset_binding_for_tests();
        fakes::register_device_module("FakeScsi");
        write_modules_ini(c.ini);
        const ScannerListRecord record = fakes::scsi_record();
        EXPECT_EQ(engine::BindScannerModule(&record), c.expected);
        EXPECT_EQ(platform::fake_module_stats("FakeScsi").loads, c.fake_loads);
    }
}

TEST_F(ModuleBinding, AModuleWithoutItsCreationEntryAnswersFive) {
    // The listed entry point is left out of the fake. Binding then answers kDeviceFailure, the
    // same status as for a name the ini may not give, and not kLibraryNotLoaded.
    fakes::register_device_module("FakeScsi", {"QVdCreateScannerObject"});
    const ScannerListRecord record = fakes::scsi_record();
    EXPECT_EQ(engine::BindScannerModule(&record), status::kDeviceFailure);
}

TEST_F(ModuleBinding, TheModulesOwnCreationFailureIsTheAnswer) {
    fakes::register_device_module("FakeScsi");
    // Here the module is complete and its creation function runs. Its own status has to pass
    // through BindScannerModule unchanged, so that a busy scanner can be told from a failed
    // binding.
    fakes::device().create_result = status::kDeviceBusy;
    const ScannerListRecord record = fakes::scsi_record();
    EXPECT_EQ(engine::BindScannerModule(&record), status::kDeviceBusy);
}

TEST_F(ModuleBinding, USBSectionsAreNamedByLowerCaseHexIds) {
    fakes::register_device_module("FakeScsi");
    // The lookup takes two steps: the ids lead to the USB section, and its ChipV1 value names the
    // section with the module keys. LLMODULE keeps its trailing blank there too, while CALIBMODULE
    // and CHIPVENDOR have none.
    write_modules_ini("[USB_VID1a5e_PID1130]\nEntries=1\nChipV1=Bridge\n"
                      "[Bridge]\nLLMODULE =FakeScsi.dll\nCALIBMODULE=Calib.dll\nCHIPVENDOR=23\n");
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_USB;
    record.VendorId = 0x1A5E;
    record.ProductId = 0x1130;
    ASSERT_EQ(engine::BindScannerModule(&record), status::kOk);
    const engine::ModuleEntry* entry = engine::GetModuleEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ConnectionType, QV_CONNECTION_USB);
    EXPECT_EQ(entry->ChipVendorCode, 23);
    EXPECT_STREQ(entry->CalibrationModule, "Calib.dll");
}

TEST_F(ModuleBinding, AUSBSectionWithoutEntriesFailsTheBinding) {
    // The section is found but offers no chip to try. The answer is kLibraryNotLoaded, where an
    // SCSI section without a usable name gives kDeviceFailure.
    write_modules_ini("[USB_VID1a5e_PID1130]\nEntries=0\n");
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_USB;
    record.VendorId = 0x1A5E;
    record.ProductId = 0x1130;
    EXPECT_EQ(engine::BindScannerModule(&record), status::kLibraryNotLoaded);
}

TEST_F(ModuleBinding, AfterAMissingFirstChipTheSecondsFailureIsFinal) {
    fakes::register_device_module("FakeScsi");
    fakes::register_device_module("FakeThird");
    // The third module is both registered and placed, so it could load; its count of 0 below shows
    // that the search never reached it.
    place("FakeThird");
    fakes::device().create_result = status::kDeviceFailure;
    write_modules_ini("[USB_VID2f1a_PID21]\nEntries=3\nChipV1=One\nChipV2=Two\nChipV3=Three\n"
                      "[One]\nLLMODULE =Missing.dll\n[Two]\nLLMODULE =FakeScsi.dll\n"
                      "[Three]\nLLMODULE =FakeThird.dll\n");
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_USB;
    record.VendorId = 0x2F1A;
    // The section name holds the id without leading zeros: 0x21 becomes PID21, not PID0021.
    record.ProductId = 0x21;
    // A library that is not there lets the search go on to the next chip, but one that loads and
    // then fails its creation ends it. Chip one is skipped, chip two is loaded once and its
    // failure is returned.
    EXPECT_EQ(engine::BindScannerModule(&record), status::kDeviceFailure);
    EXPECT_EQ(platform::fake_module_stats("FakeScsi").loads, 1);
    EXPECT_EQ(platform::fake_module_stats("FakeThird").loads, 0);
}

TEST_F(ModuleBinding, TheBridgeScannerAsAnIEEE1394RecordIsLookedUpInItsUSBSection) {
    fakes::register_device_module("FakeScsi");
    // The FIREWIRE section names a module that does not exist, so success is possible only if the
    // vendor and product ids led to the USB section in spite of the record's bus.
    write_modules_ini("[FIREWIRE]\nLLMODULE =Missing.dll\n"
                      "[USB_VID1a5e_PID1130]\nEntries=1\nChipV1=Bridge\n[Bridge]\nLLMODULE =FakeScsi.dll\n");
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_IEEE1394;
    record.VendorId = 0x1A5E;
    record.ProductId = 0x1130;
    EXPECT_EQ(engine::BindScannerModule(&record), status::kOk);
}

TEST_F(ModuleBinding, AMissingDeviceEntryFailsOnlyTheCallThatNeedsIt) {
    fakes::register_device_module("FakeScsi", {"QVdScan"});
    const ScannerListRecord record = fakes::scsi_record();
    // A lacking creation entry fails the binding, but a lacking QVdScan does not: it shows up when
    // LLScan is called, and the other wrappers keep working.
    ASSERT_EQ(engine::BindScannerModule(&record), status::kOk);
    EXPECT_EQ(engine::LLScan(0), status::kDeviceFailure);
    EXPECT_EQ(engine::LLReserveScanner(), status::kOk);
}

TEST_F(ModuleBinding, WithoutAnyModuleTheWrappersAnswerTwentyTwoAndTheWindowFive) {
    // No module bound, and the built-in table's module is not there.
    const ScannerListRecord record = fakes::scsi_record();
    write_modules_ini("");
    EXPECT_EQ(engine::BindScannerModule(&record), status::kDeviceFailure);
    ScanFrameParameters frame{};
    // The frame wrapper answers kDeviceFailure (5) without a module, unlike the two wrappers
    // below, which answer kLibraryNotLoaded (22). A caller cannot test for one status alone.
    EXPECT_EQ(engine::LLSetScanFrameParameter(&frame), status::kDeviceFailure);
    EXPECT_EQ(engine::LLScan(0), status::kLibraryNotLoaded);
    EXPECT_EQ(engine::LLStopIO(), status::kLibraryNotLoaded);
}

TEST_F(ModuleBinding, TheImageLibraryAndFileWriterAnswerTwentyTwoThenSix) {
    ScanJob job{};
    EXPECT_EQ(engine::DspProcessImage(QV_CMD_BEGIN_SCAN, &job), status::kLibraryNotLoaded);
    EXPECT_EQ(engine::DspSetScannerID(0), status::kLibraryNotLoaded);
    EXPECT_EQ(engine::CallFileFormat(FILEFORMAT_END, 3, nullptr), status::kLibraryNotLoaded);
    // A failed load is tried again at the next call.
    fakes::register_image_library({"QVeSetScannerID"});
    fakes::register_file_writer(false);
    // The image library now loads but lacks this one entry point, so the status changes from
    // kLibraryNotLoaded to kUnsupportedFunction, while DspProcessImage already succeeds through
    // the same library.
    EXPECT_EQ(engine::DspSetScannerID(0), status::kUnsupportedFunction);
    EXPECT_EQ(engine::DspProcessImage(QV_CMD_END_SCAN, &job), status::kOk);
    EXPECT_EQ(engine::CallFileFormat(FILEFORMAT_END, 3, nullptr), status::kUnsupportedFunction);
    EXPECT_EQ(engine::FreeFileFormatLibrary(), status::kOk);
    // The writer library stayed loaded although its entry point was not found, so the first free
    // had something to release. The second finds nothing and says so with kDeviceFailure.
    EXPECT_EQ(engine::FreeFileFormatLibrary(), status::kDeviceFailure);
    EXPECT_EQ(engine::FreeDspLibrary(), status::kOk);
}

// A product text on one bus and the ids the image library must receive for it. An empty list means
// that no id may be sent at all: "Lumora 510" gives 6 on IEEE 1394 but nothing on SCSI.
struct ModelCase {
    const char* name;
    bool firewire;
    const char* product;
    std::vector<int32_t> ids;
};

TEST_F(ModuleBinding, TheModelIdFollowsTheBusAndTheProductText) {
    const ModelCase cases[] = {
        {"1394 510", true, "Lumora 510      ", {6}},
        {"1394 520", true, "Lumora 520      ", {1}},
        {"1394 525", true, "Lumora 525      ", {7}},
        {"1394 other", true, "Lumora 900      ", {}},
        {"SCSI C", false, "Lumora C2       ", {4}},
        {"SCSI 810X", false, "Lumora 810X     ", {5}},
        {"SCSI other", false, "Lumora 510      ", {}},
    };
    fakes::register_image_library();
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::reset_binding_for_tests();
        // The ids are compared as a whole list, so those of the case before must be gone.
        fakes::dsp().reset();
        fakes::register_device_module(c.firewire ? "FakeWire" : "FakeScsi");
        fakes::device().caps = ScannerCapabilities{};
        // Copies 16 characters without a terminator; the texts in the table are padded with blanks
        // to exactly that length and have to stay so.
        std::memcpy(fakes::device().caps.ProductId, c.product, 16);
        engine::ScanEngine engine;
        const ScannerListRecord record = c.firewire ? fakes::firewire_record() : fakes::scsi_record();
        EXPECT_EQ(engine.ChooseScanner(&record), status::kOk);
        EXPECT_EQ(fakes::dsp().scanner_ids, c.ids);
        (void)engine.ReleaseScanner();
    }
}

TEST_F(ModuleBinding, ASecondChoiceKeepsTheFirstScanner) {
    fakes::register_device_module("FakeScsi");
    fakes::register_image_library();
    engine::ScanEngine engine;
    const ScannerListRecord first = fakes::scsi_record();
    ASSERT_EQ(engine.ChooseScanner(&first), status::kOk);
    const ScannerListRecord other = fakes::firewire_record();
    // The second record names another bus, and no module for that bus is registered. It still
    // succeeds because the scanner already chosen is kept: the device is created once, and only
    // the capabilities are asked for again.
    EXPECT_EQ(engine.ChooseScanner(&other), status::kOk);
    const std::vector<std::string> calls = fakes::device().call_log();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Create"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Caps"), 2);
    EXPECT_EQ(engine::bound_connection_type(), QV_CONNECTION_SCSI);
    EXPECT_EQ(engine.ReleaseScanner(), status::kOk);
    // Releasing must undo every load of the module, including any made by the second choice.
    EXPECT_EQ(platform::fake_module_stats("FakeScsi").frees, platform::fake_module_stats("FakeScsi").loads);
}

struct RefusedCase {
    const char* name;
    uint32_t connection;
    uint32_t vendor, product;
    int32_t expected;
};

TEST_F(ModuleBinding, RecordsWithoutAPlainDeviceAreRefusedUnbound) {
    const RefusedCase cases[] = {
        {"unknown bus", 7, 0, 0, status::kDeviceWrongType},
    };
    fakes::register_device_module("FakeScsi");
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScanEngine engine;
        ScannerListRecord record{};
        record.ConnectionType = c.connection;
        record.VendorId = c.vendor;
        record.ProductId = c.product;
        EXPECT_EQ(engine.ChooseScanner(&record), c.expected);
        // A refusal must leave nothing behind, neither a device object nor a module entry that a
        // later call could take for a valid binding.
        EXPECT_EQ(engine.device, nullptr);
        EXPECT_EQ(engine::GetModuleEntry(), nullptr);
    }
    // The SCSI fake was ready to load, so a count of 0 shows that an unknown bus does not fall
    // back to it.
    EXPECT_EQ(platform::fake_module_stats("FakeScsi").loads, 0);
}

TEST_F(ModuleBinding, TheBridgeScannerGetsThePlainDevice) {
    fakes::register_device_module("FakeScsi");
    fakes::register_image_library();
    write_modules_ini("[USB_VID1a5e_PID1130]\nEntries=1\nChipV1=Bridge\n[Bridge]\nLLMODULE =FakeScsi.dll\n");
    engine::ScanEngine engine;
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_USB;
    record.VendorId = QV_MAKER_USB_VENDOR_ID;
    record.ProductId = 0x1130;
    EXPECT_EQ(engine.ChooseScanner(&record), status::kOk);
    // The cast also gives null when there is no device, so this covers both a missing device and
    // one of another class.
    EXPECT_NE(dynamic_cast<engine::GenericScannerDevice*>(engine.device.get()), nullptr);
    // USB scanners tell the image library model 0.
    EXPECT_EQ(fakes::dsp().scanner_ids, std::vector<int32_t>{0});
    (void)engine.ReleaseScanner();
}

}  // namespace
