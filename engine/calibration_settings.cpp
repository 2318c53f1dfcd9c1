/*
 * Reads and writes the calibration ini file, with integers kept as decimal text. Each read or
 * write builds the path anew and goes to the profile functions, so nothing is cached here; the
 * debug switches are a snapshot that read_calibration_settings returns in one struct. Integer
 * writes go through the text write, and formatted builds the names and values callers pass in.
 */
#include "engine/calibration_settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/library_loader.h"
#include "platform/win/profile.h"

namespace engine {

namespace {

// A number other than 1 is off, as are a missing key and text without a number.
bool switch_on(const char* key) { return calibration_int("Debug", key, 0) == 1; }

}  // namespace

std::string calibration_ini_path() { return system_folder() + kCalibrationIni; }

CalibrationSettings read_calibration_settings() {
    CalibrationSettings s;
    s.path = calibration_ini_path();
    s.general = switch_on("General");
    s.show_status = switch_on("ShowCalibrationStatus");
    s.save_ler_raw = switch_on("SaveLerRawImage");
    s.save_ser_raw = switch_on("SaveSerRawData");
    s.save_dc_raw = switch_on("SaveDCRawImage");
    s.save_dc_data = switch_on("SaveDCData");
    s.save_vga_data = switch_on("SaveVGAData");
    s.save_shading_raw = switch_on("SaveShadingRawImage");
    s.save_shading_data = switch_on("SaveShadingData");
    s.test_even_odd = switch_on("TestEvenOdd");
    s.test_push_button = switch_on("TestPushButton");
    s.bypass_ler = switch_on("BypassLER");
    s.bypass_ser = switch_on("BypassSER");
    s.bypass_first_dc = switch_on("Bypass1stDC");
    s.bypass_vga = switch_on("BypassVGA");
    s.bypass_second_dc = switch_on("Bypass2ndDC");
    s.bypass_pga = switch_on("BypassPGA");
    s.test_film_holder = switch_on("TestUTC");
    return s;
}

int calibration_int(const std::string& section, const std::string& key, int def) {
    // Read as text: stored values may be negative, which the integer read
    // cannot default to.
    char buffer[64] = {};
    platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                       calibration_ini_path().c_str());
    // A missing key and an empty value both come back as an empty string, so both give def.
    if (buffer[0] == '\0')
        return def;
    char* end = nullptr;
    const long value = std::strtol(buffer, &end, 10);
    // strtol leaves end at buffer when it finds no digits: -12 gives -12, 12abc gives 12, and abc
    // gives def.
    return end == buffer ? def : static_cast<int>(value);
}

void write_calibration_int(const std::string& section, const std::string& key, int value) {
    write_calibration_text(section, key, std::to_string(value));
}

void write_calibration_text(const std::string& section, const std::string& key, const std::string& value) {
    platform::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                         calibration_ini_path().c_str());
}

void delete_calibration_key(const std::string& section, const std::string& key) {
    // A null value removes the key, where an empty one would keep it in the file.
    platform::WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, calibration_ini_path().c_str());
}

std::string formatted(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    // At most 511 characters and the ending zero fit; longer text is cut without notice.
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

}  // namespace engine
