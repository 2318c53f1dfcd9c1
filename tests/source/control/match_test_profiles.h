// The texts of the test profiles that VentoraMatch's tests write with
// Little CMS: class, maker, model and description, each chosen per file.
#pragma once

#include <string>

#include "tests/platform/icm/profile_fixtures.h"

namespace match_test {

inline icc_fixtures::ProfileTexts texts(unsigned device_class, const std::string& manufacturer,
                                        const std::string& model, const std::string& description) {
    icc_fixtures::ProfileTexts t;
    t.device_class = device_class;
    t.manufacturer = manufacturer;
    t.model = model;
    t.description = description;
    return t;
}

}  // namespace match_test
