// Test profiles written with Little CMS: sRGB in version 2 or 4 with chosen
// descriptions and private tags, and a small printer profile in CMYK whose
// tables are sampled from sRGB, for tests that need an RGB-to-CMYK route.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace icc_fixtures {

struct ProfileTexts {
    double version = 2.1;
    std::string description = "Fixture sRGB";
    std::string manufacturer;  // empty: no tag
    std::string model;
    // Private tags written raw: signature and the tag's whole bytes.
    std::vector<std::pair<std::string, std::string>> raw_tags;
    unsigned device_class = 0;  // 0: keep the class Little CMS gives
};

// The bytes of a 'text' tag holding s.
std::string text_tag(const std::string& s);

bool write_srgb(const std::string& path, const ProfileTexts& texts = {});
bool write_cmyk_printer(const std::string& path, const std::string& description = "Fixture CMYK");
// A scanner's RGB profile of its own: wide primaries, gamma 1.8, D50.
bool write_scanner_rgb(const std::string& path, const std::string& description = "Fixture scanner");
// Little CMS's Lab profile (D50), version 2.
bool write_lab(const std::string& path);

// Debian's free profiles, when installed.
std::string system_profile(const std::string& name);

}  // namespace icc_fixtures
