// The profile search over a colour folder of profiles Little CMS writes:
// scanner profiles by contained texts, output profiles by equal texts and
// colour space, fixed names for the generic cases, and the files it passes by.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>

#include "platform/win/temp_system_folder.h"
#include "source/control/profile_search.h"
#include "source/jobs/job.h"
#include "match_test_profiles.h"

namespace {

using match_test::texts;

// Asks the profile search for a chosen profile and compares the full path it returns. chosen()
// packs the request from three texts and a colour space byte, and the fixture fills a temporary
// colour folder with candidates that differ in device class, texts, extension or colour space. The
// tables then vary the request against that fixed folder, with a null file name standing for the
// empty string the search returns when nothing matches.
CProfileInfo chosen(const std::string& manufacturer, const std::string& model, const std::string& description,
                    uint8_t colour_space) {
    uint8_t reply[CProfileInfo::kReplyBytes] = {};
    reply[CProfileInfo::kDataSpaceOffset] = colour_space;  // 2 RGB, 6 CMYK
    CProfileInfo info;
    info.SetReply(reply, sizeof reply);
    info.SetManufacturer(manufacturer);
    info.SetModel(model);
    info.SetDescription(description);
    return info;
}

class ProfileSearch : public testing::Test {
protected:
    void SetUp() override {
        // Two hundred letters q hold no ICC signature, so the search has to pass this file by and
        // still find the profiles after it.
        ASSERT_TRUE(m_folder.write_file("color/a unreadable.icm", std::string(200, 'q')));
        Write("b scanner.icm", texts(cmsSigInputClass, "Maker", "Flat 7", "Flat 7 Reflective"));
        // The same texts in a file whose name the search never takes.
        Write("a scanner.icc", texts(cmsSigInputClass, "Maker", "Flat 7", "Flat 7 Reflective"));
        Write("c printer.icm", texts(cmsSigOutputClass, "Maker", "Jet 5", "Jet 5 Glossy"));
        // Carries the same texts as the printer profile, so only the device class tells the two
        // apart.
        Write("d display.icm", texts(cmsSigDisplayClass, "Maker", "Jet 5", "Jet 5 Glossy"));
        ASSERT_TRUE(icc_fixtures::write_cmyk_printer(m_folder.path() + "color/e cmyk.icm", "Jet 5 Glossy"));
        m_folder.seal();
    }
    void Write(const std::string& name, const icc_fixtures::ProfileTexts& t) {
        ASSERT_TRUE(icc_fixtures::write_srgb(m_folder.path() + "color/" + name, t));
    }
    // Expected paths start from the search's own folder, so the comparison covers the whole path
    // and not just the file name.
    static std::string In(const std::string& name) { return profile_search::colour_folder() + name; }

    platform::TempSystemFolder m_folder;
};

// The test runs one way: the profile's text must lie inside the chosen text. "NELO Flat 7 Pro"
// contains "Flat 7" and matches, while "Flat 8" does not. The printer's texts find nothing here
// because that profile is of the output class.
TEST_F(ProfileSearch, ScannerProfilesMatchByTextsTheChoiceContains) {
    const struct {
        const char* what;
        const char* model;
        const char* description;
        const char* found;  // null: none
    } cases[] = {
        {"equal", "Flat 7", "Flat 7 Reflective", "b scanner.icm"},
        {"more around both", "NELO Flat 7 Pro", "The Flat 7 Reflective, 48 bit", "b scanner.icm"},
        {"model not within", "Flat 8", "Flat 7 Reflective", nullptr},
        {"description not within", "Flat 7", "Flat 7 Film", nullptr},
        {"a printer's texts", "Jet 5", "Jet 5 Glossy", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The manufacturer is empty although the profile says Maker, so a match shows that it is
        // not compared.
        const std::string found = profile_search::find_scanner_profile(chosen("", c.model, c.description, 2));
        EXPECT_EQ(found, c.found != nullptr ? In(c.found) : std::string());
    }
}

// A colour space in the request outranks the scan mode: 6 with an RGB job still gives the generic
// CMYK name. Only a space of 0 lets the job's mode decide. The fixture writes neither the generic
// files nor pslabint.icm, so those names come back without the file having to exist.
TEST_F(ProfileSearch, OutputProfilesMatchByEqualTextsAndColourSpace) {
    const struct {
        const char* what;
        const char* manufacturer;
        const char* model;
        const char* description;
        uint8_t space;
        int scan_mode;
        const char* found;
    } cases[] = {
        {"equal RGB", "Maker", "Jet 5", "Jet 5 Glossy", 2, job_ids::kModeRgb, "c printer.icm"},
        {"more text is no match", "Maker", "Jet 5 Pro", "Jet 5 Glossy", 2, job_ids::kModeRgb, nullptr},
        {"other colour space", "Maker", "Jet 5", "Jet 5 Glossy", 6, job_ids::kModeCmyk, nullptr},
        {"CIE Lab, unchecked", "Maker", "Jet 5", "Jet 5 Glossy", 2, job_ids::kModeLab, "pslabint.icm"},
        {"generic CMYK", "", "", "", 6, job_ids::kModeRgb, "Generic CMYK Profile.icc"},
        {"generic RGB", "", "", "", 2, job_ids::kModeCmyk, "Generic RGB Profile.icc"},
        {"no space, CMYK job", "", "", "", 0, job_ids::kModeCmyk, "Generic CMYK Profile.icc"},
        {"no space, sRGB job", "", "", "", 0, job_ids::kModeSrgb, "sRGB Color Space Profile.icm"},
        {"no space, grey job", "", "", "", 0, job_ids::kModeGrey, "Generic RGB Profile.icc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string found =
            profile_search::find_output_profile(chosen(c.manufacturer, c.model, c.description, c.space), c.scan_mode);
        EXPECT_EQ(found, c.found != nullptr ? In(c.found) : std::string());
    }
}

}  // namespace
