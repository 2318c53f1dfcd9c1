/*
 * Checks icc::tag_text, which turns a tag into a string either from raw bytes or from a profile
 * and a signature. It accepts the 'desc', 'mluc' and 'text' types and answers with an empty string
 * when a tag is missing, of another type or too short for what it claims. The first tests feed it
 * bytes directly; the last goes through a file and takes the descriptions read by Little CMS as
 * the expected values.
 */
#include "source/jobs/icc/icc_tags.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>

#include "tests/platform/icm/profile_fixtures.h"
#include "tests/source/jobs/icc/profile_bytes.h"

namespace {

// Passes the real length of the bytes, which is the bound the reader must keep even when a count
// inside the tag claims more.
std::string tag(const std::string& bytes) {
    return icc::tag_text(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()));
}

TEST(IccTags, EachTextTypeReadsItsText) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    };
    // The cut 'mluc' case keeps 30 of 34 bytes: its record promises 6 bytes of text at offset 28
    // and only 2 are left. The short 'text' case ends one byte before its 8-byte header does.
    const Case cases[] = {
        {"desc", icc_test::desc_tag("Film scanner"), "Film scanner"},
        {"mluc", icc_test::mluc_tag("Unicode name"), "Unicode name"},
        {"text", icc_fixtures::text_tag("1"), "1"},
        {"other type", std::string("curv\0\0\0\0\0\0\0\0", 12), ""},
        {"desc count past tag", icc_test::desc_tag("x", 900), ""},
        {"mluc record past tag", icc_test::mluc_tag("abc").substr(0, 30), ""},
        {"mluc header only", std::string("mluc\0\0\0\0\0\0\0\1", 12), ""},
        {"text header only", std::string("text\0\0\0", 7), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag(c.bytes), c.text);
    }
}

// A long text is cut, not refused. The limit counts characters: the 'mluc' text takes 600 bytes in
// the tag and still gives 255 letters.
TEST(IccTags, LongTextsStopAt255) {
    const std::string long_text(300, 'd');
    EXPECT_EQ(tag(icc_test::desc_tag(long_text)), std::string(255, 'd'));
    EXPECT_EQ(tag(icc_test::mluc_tag(long_text)), std::string(255, 'd'));
    EXPECT_EQ(tag(icc_fixtures::text_tag(long_text)), std::string(255, 'd'));
}

TEST(IccTags, PrivateTagsOfLittleCmsProfilesAgreeWithItsReading) {
    // Both versions run through the same checks, because the description is stored as a different
    // type in each while the private text tags stay the same.
    for (double version : {2.1, 4.3}) {
        SCOPED_TRACE(version);
        icc_fixtures::ProfileTexts texts;
        texts.version = version;
        texts.description = "Described";
        texts.model = "Model Nine";
        texts.raw_tags = {{"K007", icc_fixtures::text_tag("Setting A")},
                          {"K018", icc_fixtures::text_tag("1")}};
        const std::string path = icc_test::temp_path("private.icc");
        ASSERT_TRUE(icc_fixtures::write_srgb(path, texts));
        CIccProfile profile(path.c_str());
        ASSERT_TRUE(profile.IsValid());
        EXPECT_EQ(icc::tag_text(profile, icc::signature("K007")), "Setting A");
        EXPECT_EQ(icc::tag_text(profile, icc::signature("K018")), "1");
        // This tag was not written, so the lookup itself fails and gives an empty string.
        EXPECT_EQ(icc::tag_text(profile, icc::signature("K021")), "");

        cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char want[256] = {};
        cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", want, sizeof want);
        EXPECT_EQ(icc::tag_text(profile, icc::signature("desc")), want);
        cmsGetProfileInfoASCII(p, cmsInfoModel, "en", "US", want, sizeof want);
        EXPECT_EQ(icc::tag_text(profile, icc::signature("dmdd")), want);
        cmsCloseProfile(p);
        std::remove(path.c_str());
    }
}

}  // namespace
