/*
 * Puts CIccProfile through four kinds of input: profiles installed on the system, profiles written
 * through Little CMS, files assembled byte by byte with icc_test::build, and paths that lead to no
 * file. The reader takes a path, so crafted bytes go to a temporary file first, and the tests look
 * at IsValid before they rely on a getter. Two verdicts are kept apart throughout: a broken header
 * or tag table makes the whole profile invalid, while an unreadable description only makes its
 * getter return null. Where Little CMS can open the same file, its answers serve as the expected
 * values.
 */
#include "source/jobs/icc/icc_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>
#include <cstring>

#include "tests/platform/icm/profile_fixtures.h"
#include "tests/source/jobs/icc/profile_bytes.h"

namespace {

using icc_test::RawProfile;
using icc_test::RawTag;

// Opens the file on its own handle and closes it before returning, so the reading is independent
// of CIccProfile. A file that cannot be opened yields a marker text, which shows up as a failed
// comparison, and the zeroed buffer gives an empty string if nothing is written to it.
std::string lcms_text(const std::string& path, cmsInfoType info) {
    cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!p)
        return "<unopened>";
    char buffer[512] = {};
    cmsGetProfileInfoASCII(p, info, "en", "US", buffer, sizeof buffer);
    cmsCloseProfile(p);
    return buffer;
}

// The file exists exactly as long as this object, so it must outlive each use of its path. A
// failed write is recorded with EXPECT because a fatal ASSERT returns from its function and cannot
// be used in a constructor.
struct ProfileFile {
    std::string path;
    explicit ProfileFile(const std::string& name, const std::string& bytes)
        : path(icc_test::temp_path(name)) {
        EXPECT_TRUE(icc_test::write_file(path, bytes));
    }
    ~ProfileFile() { std::remove(path.c_str()); }
};

TEST(IccProfile, RealProfilesAgreeWithLittleCms) {
    const char* names[] = {"sRGB.icc", "compatibleWithAdobeRGB1998.icc", "Gray.icc", "ITULab.icc",
                           "LCMSLABI.ICM", "LStar-RGB.icc"};
    // Counts the profiles really compared. Names that are not installed are passed over, and with
    // none at all the test reports a skip instead of an empty success.
    int read = 0;
    for (const char* name : names) {
        const std::string path = icc_fixtures::system_profile(name);
        if (path.empty())
            continue;
        SCOPED_TRACE(name);
        CIccProfile profile(path.c_str());
        ASSERT_TRUE(profile.IsValid());
        cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(profile.GetDeviceClass(), static_cast<uint32_t>(cmsGetDeviceClass(p)));
        EXPECT_EQ(profile.GetColorSpace(), static_cast<uint32_t>(cmsGetColorSpace(p)));
        EXPECT_EQ(profile.IsRgb(), cmsGetColorSpace(p) == cmsSigRgbData);
        // The encoded version carries its major number in the top byte: 2.1 is 0x02100000 and lies
        // below the limit, 4.0 is the limit itself.
        const bool v2 = cmsGetEncodedICCversion(p) < 0x04000000;
        cmsCloseProfile(p);
        // A version 2 profile whose description the getter does not return is left out. The
        // comparison with a std::string is by content, not by pointer.
        if (v2 && profile.GetDescription()) {
            EXPECT_EQ(profile.GetDescription(), lcms_text(path, cmsInfoDescription));
        }
        if (!v2) {
            EXPECT_EQ(profile.GetDescription(), nullptr);
        }
        ++read;
    }
    if (read == 0)
        GTEST_SKIP() << "icc-profiles-free is not installed";
}

TEST(IccProfile, LittleCmsVersion2TextsAndVersion4Nulls) {
    icc_fixtures::ProfileTexts texts;
    texts.description = "Flatbed, reflective";
    texts.manufacturer = "Maker Q";
    texts.model = "Model 7";
    const std::string v2 = icc_test::temp_path("v2.icc");
    ASSERT_TRUE(icc_fixtures::write_srgb(v2, texts));
    CIccProfile two(v2.c_str());
    ASSERT_TRUE(two.IsValid());
    ASSERT_NE(two.GetDescription(), nullptr);
    EXPECT_STREQ(two.GetDescription(), "Flatbed, reflective");
    EXPECT_STREQ(two.GetManufacturerDescription(), "Maker Q");
    EXPECT_STREQ(two.GetModelDescription(), "Model 7");
    EXPECT_TRUE(two.IsRgb());
    EXPECT_FALSE(two.IsCmyk());

    // Only the version changes between the two files, so the nulls below come from the way version
    // 4 stores its texts and not from missing texts.
    texts.version = 4.3;
    const std::string v4 = icc_test::temp_path("v4.icc");
    ASSERT_TRUE(icc_fixtures::write_srgb(v4, texts));
    CIccProfile four(v4.c_str());
    ASSERT_TRUE(four.IsValid());
    EXPECT_EQ(four.GetDescription(), nullptr);  // 'mluc', not a text description
    EXPECT_EQ(four.GetModelDescription(), nullptr);
    std::remove(v2.c_str());
    std::remove(v4.c_str());
}

TEST(IccProfile, HeaderInMachineOrder) {
    RawProfile raw;
    raw.colour_space = "GRAY";
    raw.device_class = "prtr";
    // The explicit length 13 keeps the embedded NULs: 4 for the type, 4 reserved, 5 for the text.
    // One tag has to be there because a profile with an empty tag table is refused.
    raw.tags.push_back({"cprt", std::string("text\0\0\0\0none\0", 13)});
    ProfileFile file("gray.icc", icc_test::build(raw));
    CIccProfile profile(file.path.c_str());
    ASSERT_TRUE(profile.IsValid());
    // The file holds the letters 'p' 'r' 't' 'r' in that order, and the getter must give
    // 0x70727472 on any machine. An unswapped load on a little-endian one would give 0x72747270.
    EXPECT_EQ(profile.GetDeviceClass(), 0x70727472u);
    EXPECT_EQ(profile.GetColorSpace(), 0x47524159u);
    EXPECT_FALSE(profile.IsRgb());
    EXPECT_FALSE(profile.IsCmyk());
    uint16_t date[6];
    profile.creation_date(date);
    // The first and the last of the six values are checked, year and second, so a shift by one
    // field would show at one end.
    EXPECT_EQ(date[0], 2021);
    EXPECT_EQ(date[5], 9);
    // The argument is a byte offset into the header; 8 is where build puts the version.
    EXPECT_EQ(profile.header_u32(8), 0x02100000u);
    // No description tags at all: valid, three nulls.
    EXPECT_EQ(profile.GetDescription(), nullptr);
    EXPECT_EQ(profile.GetManufacturerDescription(), nullptr);
    EXPECT_EQ(profile.GetModelDescription(), nullptr);
}

// Each text is judged by the type inside its tag, not by the tag's signature. One unusable text
// neither invalidates the profile nor hides the other.
TEST(IccProfile, DescriptionOfAnotherTypeStaysNull) {
    RawProfile raw;
    raw.tags.push_back({"desc", icc_test::mluc_tag("Unicode")});
    raw.tags.push_back({"dmnd", icc_test::desc_tag("Maker")});
    ProfileFile file("mluc.icc", icc_test::build(raw));
    CIccProfile profile(file.path.c_str());
    ASSERT_TRUE(profile.IsValid());
    EXPECT_EQ(profile.GetDescription(), nullptr);
    EXPECT_STREQ(profile.GetManufacturerDescription(), "Maker");
}

// The tag claims 17 bytes, 12 of header and 5 letters. The reader has to end the string itself,
// since the padding NULs that build adds lie outside the claimed size.
TEST(IccProfile, TextWithoutTerminatorEndsWithItsTag) {
    RawProfile raw;
    // Count 5 and five letters, then the tag ends: no NUL inside the tag.
    raw.tags.push_back({"desc", std::string("desc\0\0\0\0\0\0\0\5Scan5", 17)});
    ProfileFile file("unterminated.icc", icc_test::build(raw));
    CIccProfile profile(file.path.c_str());
    ASSERT_TRUE(profile.IsValid());
    ASSERT_NE(profile.GetDescription(), nullptr);
    EXPECT_STREQ(profile.GetDescription(), "Scan5");
}

// The description flag says whether GetDescription returns a text. It is looked at only when the
// profile is expected to be valid.
struct DamageCase {
    const char* name;
    RawProfile profile;
    bool valid;
    bool description;
};

TEST(IccProfile, DamagedProfilesAreRefusedInsideTheirBounds) {
    std::vector<DamageCase> cases;
    // The cases with a damaged field start from a copy of this profile and change one thing, so a
    // refusal points at that change. The intact copy shows that the baseline itself is accepted.
    RawProfile good;
    good.tags.push_back({"desc", icc_test::desc_tag("Good")});
    good.tags.push_back({"cprt", std::string("text\0\0\0\0c\0", 10)});
    cases.push_back({"intact", good, true, true});
    RawProfile bad_signature = good;
    bad_signature.file_signature = "acsq";
    cases.push_back({"bad signature", bad_signature, false, false});
    RawProfile count = good;
    count.claimed_count = 0x10000000;
    cases.push_back({"tag count beyond the file", count, false, false});
    RawProfile count_wraps = good;
    // In 32 bits 0xFFFFFFFF × 12 is 0xFFFFFFF4, and adding the 132 bytes before the table gives
    // 120, which would look like a table inside the file.
    count_wraps.claimed_count = 0xFFFFFFFF;
    cases.push_back({"tag count times 12 wraps", count_wraps, false, false});
    RawProfile offset = good;
    offset.tags[1].claimed_offset = 0xFFFFFFF0;
    cases.push_back({"tag offset past the file", offset, false, false});
    RawProfile size = good;
    // This tag starts at 248, so its end computed in 32 bits would wrap to 247 and seem to lie
    // inside the file.
    size.tags[1].claimed_size = 0xFFFFFFFF;
    cases.push_back({"tag size past the file", size, false, false});
    RawProfile text = good;
    // The table entry is true here and only the count inside the tag is too large, so the profile
    // stays valid and just the description is lost.
    text.tags[0].bytes = icc_test::desc_tag("Long", 5000);
    cases.push_back({"desc text runs past its tag", text, true, false});
    RawProfile tiny = good;
    // Eight bytes hold the type and the reserved field but not the count that follows them.
    tiny.tags[0].bytes = std::string("desc\0\0\0\0", 8);
    cases.push_back({"desc shorter than its header", tiny, true, false});
    RawProfile none;
    cases.push_back({"no tags", none, false, false});

    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name serves each round, as the destructor removes the file at the end of the
        // loop body.
        ProfileFile file("damaged.icc", icc_test::build(c.profile));
        CIccProfile profile(file.path.c_str());
        EXPECT_EQ(profile.IsValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(profile.GetDescription() != nullptr, c.description);
        }
    }
}

TEST(IccProfile, ShortAndMissingFilesAreNotValid) {
    ProfileFile hundred("short.icc", std::string(100, 'a'));
    EXPECT_FALSE(CIccProfile(hundred.path.c_str()).IsValid());
    RawProfile raw;
    std::string bytes = icc_test::build(raw);
    // The full file is 132 bytes, so two of the four count bytes remain.
    bytes.resize(130);  // header, half a tag count
    ProfileFile cut("cut.icc", bytes);
    EXPECT_FALSE(CIccProfile(cut.path.c_str()).IsValid());
    EXPECT_FALSE(CIccProfile("/nonexistent/profile.icc").IsValid());
    EXPECT_FALSE(CIccProfile(nullptr).IsValid());
}

TEST(IccProfile, ManyTagsSharingOneBlockAreBounded) {
    // Four thousand entries all naming the same 60 KB block: a file of a
    // tenth of a megabyte may not make the reader copy 240 MB.
    RawProfile raw;
    std::string header = icc_test::build(raw).substr(0, 128);
    const uint32_t count = 4000;
    // The block starts at 132 + 48000 = 48132 and ends at 108132, exactly the end of the file.
    // Each entry passes a bounds check by itself; only the sum of the sizes is out of proportion.
    const uint32_t block_at = 132 + 12 * count;
    std::string table;
    for (uint32_t i = 0; i < count; ++i) {
        table += "zzzz";
        for (uint32_t field : {block_at, 60000u})
            for (int b = 0; b < 4; ++b)
                table.push_back(static_cast<char>(field >> (24 - 8 * b)));
    }
    // 0x0FA0 is 4000 and must agree with count above. The length is given because the bytes begin
    // with NULs.
    const std::string count_bytes("\0\0\x0f\xa0", 4);
    ProfileFile file("shared.icc", header + count_bytes + table + std::string(60000, 'x'));
    EXPECT_FALSE(CIccProfile(file.path.c_str()).IsValid());
}

// With an odd length the middle byte has no partner and must stay where it is.
TEST(IccProfile, SwapBytesReversesInPlace) {
    uint8_t b[5] = {1, 2, 3, 4, 5};
    SwapBytes(b, 5);
    const uint8_t want[5] = {5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(b, want, 5), 0);
}

}  // namespace
