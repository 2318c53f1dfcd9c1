// The calibrating device's test folder and record readers.
#include "tests/engine/calibrating_device_fixture.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "engine/module_binding.h"
#include "outside/recorder/outside_record.h"
#include "platform/win/responder.h"

namespace calusb_test {

// The calibration module name goes in exactly as given, which lets a test pass one with a
// directory or drive part. The chip is written in decimal, so the default 11 becomes
// CHIPVENDOR=11.
std::string modules_ini(const std::string& calibration_module, int chip) {
    return "[USB_VID1a5e_PID70]\nEntries=1\nChipV1=AFE\n[AFE]\nLLMODULE =qvusb220.dll\nCALIBMODULE=" +
           calibration_module + "\nCHIPVENDOR=" + std::to_string(chip) + "\n";
}

ScannerListRecord usb_record() {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_USB;
    r.VendorId = 0x1A5E;
    r.ProductId = 0x70;
    std::strcpy(r.VendorText, "NELO");
    std::strcpy(r.ProductText, "Lumora 1240U");
    return r;
}

// The physical and pixel sizes agree at 300 dpi: 850 * 300 / 100 = 2550 pixels and 1100 * 300 /
// 100 = 3300 lines. Change one and the other must follow.
ScanFrameParameters test_frame() {
    ScanFrameParameters f{};
    f.UpperLeftX = 100;
    f.UpperLeftY = 50;
    f.NextFrameY = 7;
    f.Width = 850;
    f.Length = 1100;
    f.PixelsPerLine = 2550;
    f.Lines = 3300;
    f.ResolutionX = f.ResolutionY = 300;
    f.Source = 17;
    f.ScanMode = 0x40;
    f.ImageComposition = 5;
    f.ColorMode = 1;
    f.BitsPerSample = 8;
    f.Preview = 1;
    return f;
}

void CalibratingDevice::SetUp() {
    for (const char* name : {"libqvusb220.so", "libQVAfeCal.so", "libQVAfeCalPart.so"})
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
    ASSERT_TRUE(m_folder.write_file("SimScanner.ini", kSimulator));
    // The binding lives outside the fixture object, so one left by an earlier test would otherwise
    // carry over into this one.
    engine::reset_binding_for_tests();
    platform::responder_clear();
}

void CalibratingDevice::TearDown() {
    close();
    // The allocation switch is static, so it is put back to 0 here or it could reach into the next
    // test.
    engine::AfeUsbScannerDevice::fail_allocation_for_tests(0);
    platform::responder_clear();
}

// Closing first lets a test call this repeatedly, as the failure table does. The ini has to be on
// disk before the bind that looks up the module in it.
void CalibratingDevice::open(const std::string& calibration_module, int chip) {
    close();
    ASSERT_TRUE(m_folder.write_file("NeloModules.ini", modules_ini(calibration_module, chip)));
    ScannerListRecord record = usb_record();
    ASSERT_EQ(engine::BindScannerModule(&record), 0);
    m_device = std::make_unique<engine::AfeUsbScannerDevice>();
    ASSERT_EQ(m_device->GetCapabilities(&m_caps), 0);
}

void CalibratingDevice::close() {
    if (!m_device)
        return;
    // The device goes first, while the module it calls is still loaded; then the scanner object,
    // the module and the binding.
    m_device.reset();
    (void)engine::LLReleaseScannerObject();
    (void)engine::FreeLLModule();
    engine::reset_binding_for_tests();
}

void CalibratingDevice::script(const std::string& text) {
    ASSERT_TRUE(m_folder.write_file(outside::kScriptFile, text));
}

void CalibratingDevice::calibration_ini(const std::string& text) {
    ASSERT_TRUE(m_folder.write_file("neloqapi.ini", text));
}

std::vector<std::string> CalibratingDevice::record() const { return outside::read_record(m_folder.user_path()); }

std::vector<std::string> CalibratingDevice::record_since_start() const {
    const std::vector<std::string> all = record();
    // Starting at the end makes the result empty when no 826 was recorded. The loop runs on past a
    // match, so the last 826 wins.
    size_t from = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == "826")
            from = i;
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

std::vector<int> CalibratingDevice::values(const std::string& prefix, const std::string& key) const {
    std::vector<int> out;
    for (const std::string& line : record()) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The leading space keeps a key from matching the tail of a longer one. For " left=1240"
        // and key "left", 4 + 2 characters are skipped and atoi stops at the next blank. Lines
        // without the key add nothing, so the result can be shorter than count().
        const size_t at = line.find(" " + key + "=");
        if (at != std::string::npos)
            out.push_back(std::atoi(line.c_str() + at + key.size() + 2));
    }
    return out;
}

int CalibratingDevice::count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : record())
        n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

void CalibratingDevice::clear_record() { ASSERT_TRUE(m_folder.write_user_file(outside::kRecordFile, "")); }

bool CalibratingDevice::library_loaded(const std::string& file) const {
    // RTLD_NOLOAD only finds a library that is already mapped, so asking doesn't load it. A
    // successful dlopen still adds a reference, which dlclose gives back.
    void* handle = ::dlopen((m_folder.path() + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

}  // namespace calusb_test
