// AfeUsbScannerDevice's frame start and end against the stand-in device
// module over the simulated calibrating scanner and the stand-in
// calibration module: what the module is given, how its results move the
// window, the commands around it, and every failure with nothing left loaded.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/calibration_module.h"
#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/status.h"
#include "platform/win/library.h"
#include "tests/engine/calibrating_device_fixture.h"

namespace {

using calusb_test::CalibratingDevice;
using calusb_test::test_frame;
using Lines = std::vector<std::string>;

// The corner is converted from 1/100 inch, 100 * 12 = 1200 and 50 * 12 = 600, while width and
// length are the frame's PixelsPerLine and Lines, not its 850 by 1100.
TEST_F(CalibratingDevice, TheModuleSeesTheFrameIn1200thsWithPixelsAndLines) {
    open();
    const ScanFrameParameters frame = test_frame();
    ASSERT_EQ(m_device->StartScan(&frame, nullptr), status::kOk);
    const Lines lines = record_since_start();
    // This has to be an ASSERT: with fewer lines, lines[2] below would read past the end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2],
              "QVeCallibrateScanner left=1200 top=600 width=2550 length=3300 chip=11 handle=23057 caps=yes command=yes");
}

TEST_F(CalibratingDevice, ResultsMoveTheWindowAndTheLineCountGrowsByTheDistance) {
    script("[Calibration]\nXOffset=40\nYOffset=100\nLineCount=30\n[UsbDevice]\nDistance=12\n");
    open();
    const ScanFrameParameters frame = test_frame();
    ScanFrameParameters before;
    // A byte copy, matched by the memcmp further down, catches a change to any field of the
    // caller's frame, including those this test never names.
    std::memcpy(&before, &frame, sizeof before);
    ASSERT_EQ(m_device->StartScan(&frame, nullptr), status::kOk);
    // The left edge goes from 1200 to 1200 + 40 = 1240. The top goes from 600 to 670, which is 600
    // + 100 less the 30 lines. The whole list is compared, so an extra, absent or reordered
    // command fails too.
    EXPECT_EQ(record_since_start(),
              (Lines{"826", "QVSetLLHandle device=found",
                     "QVeCallibrateScanner left=1200 top=600 width=2550 length=3300 chip=11 handle=23057 caps=yes "
                     "command=yes",
                     "QVdSetScanFrameParameter left=1240 top=670 width=2550 length=3300 x=300 y=300 source=17 "
                     "halftone=3",
                     "824", "800 channel=1 count=256 width=1 data=null", "800 channel=2 count=256 width=1 data=null",
                     "800 channel=3 count=256 width=1 data=null"}));
    // The 30 is LineCount from the calibration script and the 12 is Distance from the device
    // script, 42 in all. The length sent with the window stays 3300.
    EXPECT_EQ(m_device->line_count(), 30 + 12);
    EXPECT_EQ(m_device->x_offset(), 40);
    EXPECT_EQ(m_device->y_offset(), 100);
    // The copy is kept in 1/100 inch again; the caller's frame is untouched.
    const ScanFrameParameters* copy = m_device->frame_copy();
    ASSERT_NE(copy, nullptr);
    // Integer division drops the remainder: 1240 / 12 is 103 and 670 / 12 is 55. Width and length
    // come back to 850 and 1100 exactly.
    EXPECT_EQ(copy->UpperLeftX, 1240u / 12);
    EXPECT_EQ(copy->UpperLeftY, 670u / 12);
    EXPECT_EQ(copy->Width, 2550u * 100 / 300);
    EXPECT_EQ(copy->Length, 3300u * 100 / 300);
    EXPECT_EQ(copy->HalftoneSelector, 3);
    EXPECT_EQ(std::memcmp(&before, &frame, sizeof frame), 0);
    // Read by value: the record is packed, its pointer slots unaligned.
    const ScanFrameParameters* linked = m_device->command_record()->Frame;
    EXPECT_EQ(linked, copy);
    // The calibration module is only needed during StartScan, so it must be unmapped again after a
    // success as well as after a failure.
    EXPECT_FALSE(library_loaded("libQVAfeCal.so"));
}

TEST_F(CalibratingDevice, EndScanStopsThenFinishesWithTheFlagSet) {
    open();
    // Before any frame there is no command record to finish with.
    EXPECT_EQ(m_device->EndScan(), status::kOk);
    const ScanFrameParameters frame = test_frame();
    ASSERT_EQ(m_device->StartScan(&frame, nullptr), status::kOk);
    // Clearing after StartScan leaves only the lines of EndScan, so the exact comparison below
    // needs no knowledge of the start sequence.
    clear_record();
    EXPECT_EQ(m_device->EndScan(), status::kOk);
    EXPECT_EQ(record(), (Lines{"QVdStopIO", "809 finish=1 reset=0"}));
}

// The stop's own status comes back from EndScan unchanged, and the finishing command is skipped
// because the stop did not succeed.
TEST_F(CalibratingDevice, EndScanWhoseStopFailsSendsNo809) {
    script("[UsbDevice]\nStopStatus=5\n");
    open();
    const ScanFrameParameters frame = test_frame();
    ASSERT_EQ(m_device->StartScan(&frame, nullptr), status::kOk);
    clear_record();
    EXPECT_EQ(m_device->EndScan(), 5);
    EXPECT_EQ(record(), (Lines{"QVdStopIO"}));
}

// One row of the failure table. window_set tells whether the window command was sent, not whether
// it was accepted, so the refused window has it true.
struct FailureCase {
    const char* name;
    const char* calibration_module;
    const char* script;
    int32_t expected;
    bool module_called;
    bool window_set;
};

TEST_F(CalibratingDevice, FailuresAnswerTheirStatusWithNothingLeftLoaded) {
    // Names that can't be loaded give kLibraryNotLoaded. Once the library is loaded, a lacking
    // entry or a non-zero answer gives kError, so the scripted 4 and 2 are not passed on. The
    // device module's own -9 is.
    const FailureCase cases[] = {
        {"missing entry", "QVAfeCalPart.dll", "", status::kError, false, false},
        {"calibration answers non-zero", "QVAfeCal.dll", "[Calibration]\nCalibrateResult=4\n", status::kError, true,
         false},
        {"handle refused", "QVAfeCal.dll", "[Calibration]\nSetHandleResult=2\n", status::kError, false, false},
        {"module absent", "QVAbsent.dll", "", status::kLibraryNotLoaded, false, false},
        {"directory part", "sub/QVAfeCal.dll", "", status::kLibraryNotLoaded, false, false},
        {"drive part", "C:QVAfeCal.dll", "", status::kLibraryNotLoaded, false, false},
        {"window refused", "QVAfeCal.dll", "[UsbDevice]\nWindowStatus=-9\n", -9, true, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.script);
        // Each pass closes the previous row's device and binds again, so the script just written
        // takes effect. The record is cleared afterwards to drop whatever the bind and the
        // capabilities call left in it.
        open(c.calibration_module);
        clear_record();
        const ScanFrameParameters frame = test_frame();
        EXPECT_EQ(m_device->StartScan(&frame, nullptr), c.expected);
        const Lines lines = record();
        EXPECT_EQ(count("QVeCallibrateScanner"), c.module_called ? 1 : 0);
        EXPECT_EQ(count("QVdSetScanFrameParameter"), c.window_set ? 1 : 0);
        // The trailing space ties the prefix to command 800 itself. None may go out after a
        // failure, not even after a refused window.
        EXPECT_EQ(count("800 "), 0);
        if (c.window_set) {
            // The position is still taken after a refused window.
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines.back(), "824");
        }
        // Both libraries are checked on every row, so a leftover from an earlier row would show as
        // well.
        EXPECT_FALSE(library_loaded("libQVAfeCal.so"));
        EXPECT_FALSE(library_loaded("libQVAfeCalPart.so"));
    }
}

TEST_F(CalibratingDevice, AnAllocationFailureGivesMinus2BeforeAnythingLoads) {
    // The fake has no entries; it is there for its load counter, which must stay at 0 if the
    // allocation fails before the load.
    platform::register_fake_module("QVFakeCal", {});
    open("QVFakeCal.dll");
    // The command record and the frame copy come first; the calibration
    // record is the third allocation.
    engine::AfeUsbScannerDevice::fail_allocation_for_tests(3);
    const ScanFrameParameters frame = test_frame();
    EXPECT_EQ(m_device->StartScan(&frame, nullptr), status::kNoMemory);
    EXPECT_EQ(platform::fake_module_stats("QVFakeCal").loads, 0);
    // The same device is started again, this time with the first allocation failing, so a failed
    // start must leave it usable for another try.
    engine::AfeUsbScannerDevice::fail_allocation_for_tests(1);
    EXPECT_EQ(m_device->StartScan(&frame, nullptr), status::kNoMemory);
    EXPECT_EQ(platform::fake_module_stats("QVFakeCal").loads, 0);
    platform::unregister_fake_module("QVFakeCal");
}

TEST_F(CalibratingDevice, OnlyPlainNamesTheModuleIniListsMayLoad) {
    // The sections cover a plain name, one with blanks around it, one with a directory part and
    // one under LLMODULE, a key that doesn't count as a calibration module.
    ASSERT_TRUE(m_folder.write_file("NeloModules.ini", "[A]\nCALIBMODULE=QVAfeCal.dll\n[B]\nCALIBMODULE= Other.dll \n"
                                                       "[C]\nCALIBMODULE=sub\\Third.dll\n[D]\nLLMODULE =Fourth.dll\n"));
    struct NameCase {
        const char* name;
        bool allowed;
    };
    // Case is ignored and surrounding blanks are trimmed. A listed name with a directory part is
    // refused as written, and its last part alone is refused too, since "Third.dll" is not what
    // the ini lists.
    const NameCase cases[] = {
        {"QVAfeCal.dll", true}, {"qvafecal.DLL", true}, {"Other.dll", true}, {"sub\\Third.dll", false},
        {"Third.dll", false},   {"Fourth.dll", false},  {"../QVAfeCal.dll", false}, {"", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::calibration_module_allowed(c.name), c.allowed);
    }
}

TEST_F(CalibratingDevice, EveryUsbScannerButTheBridgeGetsTheCalibratingDevice) {
    ASSERT_TRUE(m_folder.write_file("NeloModules.ini", calusb_test::modules_ini("QVAfeCal.dll")));
    platform::register_fake_module("QVDSP", {{"QVeSetScannerID", nullptr}});
    engine::ScanEngine engine;
    ScannerListRecord record = calusb_test::usb_record();
    // The image library is missing, which the choice answers; the scanner is open.
    EXPECT_EQ(engine.ChooseScanner(&record), status::kUnsupportedFunction);
    // The engine holds the device through a base pointer, so the cast is what tells which class
    // was chosen: it gives null for any other kind.
    EXPECT_NE(dynamic_cast<engine::AfeUsbScannerDevice*>(engine.device.get()), nullptr);
    // The length is given because "Lumora 1240U" is exactly 12 characters, so the comparison
    // doesn't depend on a terminator in the field.
    EXPECT_EQ(std::string(engine.capabilities.ProductId, 12), "Lumora 1240U");
    EXPECT_EQ(engine.ReleaseScanner(), status::kOk);
    platform::unregister_fake_module("QVDSP");
}

// The copies replace the ini files of the same names that the other tests write, so the chip and
// model checked here come from the installed settings.
TEST_F(CalibratingDevice, TheShippedFilesCalibrateTheShippedScanner) {
    // The system folder's own module ini and simulator list, as installed.
    for (const char* name : {"NeloModules.ini", "SimScanner.ini"})
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
    ScannerListRecord record = calusb_test::usb_record();
    ASSERT_EQ(engine::BindScannerModule(&record), status::kOk);
    // With a local device m_device stays null and close() in TearDown returns at once, so this
    // test has to release the scanner object and the module itself.
    engine::AfeUsbScannerDevice device;
    ScannerCapabilities caps{};
    ASSERT_EQ(device.GetCapabilities(&caps), status::kOk);
    EXPECT_EQ(std::string(caps.ProductId, 12), "Lumora 1240U");
    const ScanFrameParameters frame = test_frame();
    EXPECT_EQ(device.StartScan(&frame, nullptr), status::kOk);
    // count() matches prefixes, so the text stops at chip=11 and leaves the handle and the flags
    // after it unchecked.
    EXPECT_EQ(count("QVeCallibrateScanner left=1200 top=600 width=2550 length=3300 chip=11"), 1);
    EXPECT_EQ(device.EndScan(), status::kOk);
    (void)engine::LLReleaseScannerObject();
    (void)engine::FreeLLModule();
}

}  // namespace
