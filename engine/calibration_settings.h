// The calibrating device's settings file, neloqapi.ini in the system folder:
// the debug switches read once per calibration, and the typed reads and
// writes of its thresholds and stored front-end values.
#pragma once

#include <string>

namespace engine {

inline constexpr char kCalibrationIni[] = "neloqapi.ini";
// "Not stored" for the front-end values kept in the file.
inline constexpr int kNoStoredValue = 99999;

// The switches of section "Debug": each on when its value is 1.
struct CalibrationSettings {
    std::string path;
    bool general = false;
    bool show_status = false;        // a message box for each step and result
    bool save_ler_raw = false;
    bool save_ser_raw = false;
    bool save_dc_raw = false;
    bool save_dc_data = false;
    bool save_vga_data = false;
    bool save_shading_raw = false;
    bool save_shading_data = false;
    bool test_even_odd = false;
    bool test_push_button = false;
    bool bypass_ler = false;
    bool bypass_ser = false;
    bool bypass_first_dc = false;
    bool bypass_vga = false;
    bool bypass_second_dc = false;
    bool bypass_pga = false;
    bool test_film_holder = false;   // "TestUTC": the film unit's second set of fixed positions
};

std::string calibration_ini_path();
CalibrationSettings read_calibration_settings();

int calibration_int(const std::string& section, const std::string& key, int def);
void write_calibration_int(const std::string& section, const std::string& key, int value);
void write_calibration_text(const std::string& section, const std::string& key, const std::string& value);
void delete_calibration_key(const std::string& section, const std::string& key);

// printf into a std::string, for the file's key and section names.
std::string formatted(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
