// The built profile library over Debian's free profiles and profiles that
// Little CMS writes, checked against Little CMS's own reading; then the
// colour-profile module loading that library by name.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "interfaces/colour_profile_module.h"
#include "interfaces/icc_profile_library.h"
#include "platform/win/files.h"
#include "platform/win/temp_system_folder.h"
#include "tests/platform/icm/profile_fixtures.h"

namespace {

// Paired by index with kKinds below: the search takes the class signature, while the tag and
// header calls take the kind number. The module test matches the four, in this order, with its
// scanner, monitor, printer and space counts.
constexpr uint32_t kClasses[4] = {0x73636E72u, 0x6D6E7472u, 0x70727472u, 0x73706163u};
constexpr uint32_t kKinds[4] = {0, 1, 2, 4};

// Packs four characters with the first in the highest byte, as ICC signatures are written: "desc"
// gives 0x64657363. The casts to uint8_t stop a negative char from spreading its sign over the
// other bytes. The text must have at least four characters.
uint32_t sig(const char* s) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

// Keeps a shared library loaded for as long as the object lives; function pointers taken from it
// must not be used after that.
class Library {
public:
    explicit Library(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (m_handle)
            dlclose(m_handle);
    }
    template <typename Fn>
    Fn entry(const char* name) const {
        // A failed load gives null here, which the tests catch when they check the entry. Without
        // the test for null, dlsym on glibc would take the handle as RTLD_DEFAULT and search the
        // whole process.
        return m_handle ? reinterpret_cast<Fn>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle;
};

class ProfileLibrary : public testing::Test {
protected:
    // Fills the color folder with system profiles, four profiles written here and one file that is
    // no profile. The tests compare against lists worked out from the folder, because the system
    // profiles present differ between machines.
    void SetUp() override {
        ::setenv("VENTORA_HOME", m_folder.path().c_str(), 1);
        for (const char* name : {"sRGB.icc", "compatibleWithAdobeRGB1998.icc", "Gray.icc", "ITULab.icc",
                                 "LCMSLABI.ICM", "LStar-RGB.icc"}) {
            const std::string path = icc_fixtures::system_profile(name);
            // A profile that is not installed is left out and does not fail the test.
            if (!path.empty()) {
                ASSERT_TRUE(m_folder.copy_in(path, std::string("color/") + name));
            }
        }
        icc_fixtures::ProfileTexts scanner;
        // 300 characters, more than the 255 a reply holds; the change from a to b shows where the
        // text was cut.
        scanner.description = std::string(150, 'a') + std::string(150, 'b');
        scanner.manufacturer = "Maker Q";
        scanner.model = "Flatbed 9";
        scanner.device_class = cmsSigInputClass;
        // The module test reads these back as the setting text, k018 and k021.
        scanner.raw_tags = {{"K007", icc_fixtures::text_tag("Reflective, 48 bit")},
                            {"K018", icc_fixtures::text_tag("1")},
                            {"K021", icc_fixtures::text_tag("yes")}};
        ASSERT_TRUE(icc_fixtures::write_srgb(color("a scanner v2.icc"), scanner));
        icc_fixtures::ProfileTexts printer;
        printer.version = 4.3;
        printer.description = "Printer in version 4";
        printer.device_class = cmsSigOutputClass;
        printer.raw_tags = {{"K007", icc_fixtures::text_tag("Glossy")}};
        ASSERT_TRUE(icc_fixtures::write_srgb(color("Printer v4.ICM"), printer));
        ASSERT_TRUE(icc_fixtures::write_cmyk_printer(color("cmyk.icc")));
        // A scanner profile whose description claims more text than its tag.
        icc_fixtures::ProfileTexts damaged;
        damaged.device_class = cmsSigInputClass;
        damaged.description = "x";
        // The length field reads 0x1000, so 4096 characters are claimed where six bytes follow,
        // "Maker" and its NUL. The explicit length of 18 is needed because the string would
        // otherwise end at the first NUL.
        damaged.raw_tags = {{"dmnd", std::string("desc\0\0\0\0\0\0\x10\0Maker\0", 18)}};
        ASSERT_TRUE(icc_fixtures::write_srgb(color("damaged.icc"), damaged));
        // Longer than the 128 bytes of an ICC header, so its size alone does not rule it out; the
        // contents have to.
        ASSERT_TRUE(m_folder.write_file("color/not a profile.icc", std::string(300, 'z')));
        // Puts the library beside the color folder, where the module can find it by name.
        ASSERT_EQ(::symlink(VENTORA_SYSTEM_DIR "libQVICCProfiles.so", (m_folder.path() + "libQVICCProfiles.so").c_str()), 0);
        m_folder.seal();
    }
    void TearDown() override { ::unsetenv("VENTORA_HOME"); }
    std::string color(const std::string& name) const { return m_folder.path() + "color/" + name; }

    // Little CMS's view: the files of each class in the folder's order.
    std::map<uint32_t, std::vector<std::string>> expected_lists() {
        // Names stay in the order the search returns them, since the tests use a position in a
        // list as the library's index. A class with no files reads as an empty list through
        // operator[].
        std::map<uint32_t, std::vector<std::string>> lists;
        WIN32_FIND_DATAA data;
        HANDLE find = platform::FindFirstFileA((m_folder.path() + "color/*.icm").c_str(), &data);
        EXPECT_NE(find, INVALID_HANDLE_VALUE);
        do {
            cmsHPROFILE p = cmsOpenProfileFromFile(color(data.cFileName).c_str(), "r");
            // In a do-while loop, continue goes to the condition, so the next file is still
            // fetched.
            if (!p)
                continue;
            lists[static_cast<uint32_t>(cmsGetDeviceClass(p))].push_back(data.cFileName);
            cmsCloseProfile(p);
        } while (platform::FindNextFileA(find, &data));
        platform::FindClose(find);
        return lists;
    }

    platform::TempSystemFolder m_folder;
};

std::string lcms_info(const std::string& path, cmsInfoType info) {
    cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
    char text[1024] = {};
    cmsGetProfileInfoASCII(p, info, "en", "US", text, sizeof text);
    cmsCloseProfile(p);
    // Cut to what fits the library's 256-byte text buffer beside its NUL, so that long texts
    // compare equal.
    return std::string(text).substr(0, 255);
}

TEST_F(ProfileLibrary, ListsTextsAndHeadersAgreeWithLittleCms) {
    Library library(VENTORA_SYSTEM_DIR "libQVICCProfiles.so");
    auto search = library.entry<QVIProfileSearchFn>("QVIProfileSearch");
    auto get_tag = library.entry<QVIGetTagByIdFn>("QVIGetTagById");
    auto get_header = library.entry<QVIGetProfileHeaderFn>("QVIGetProfileHeader");
    ASSERT_TRUE(search && get_tag && get_header);
    auto lists = expected_lists();
    int listed = 0;
    for (int k = 0; k < 4; ++k) {
        // Filled with 0xFF so that a count the library did not write reads as 65535 and fails the
        // comparison.
        uint8_t result[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_EQ(search(kClasses[k], result), 0);
        // The count is in the first two bytes, low byte first: 2 and 0 give 2.
        const uint16_t count = static_cast<uint16_t>(result[0] | result[1] << 8);
        const std::vector<std::string>& want = lists[kClasses[k]];
        ASSERT_EQ(count, want.size()) << k;
        for (uint32_t i = 0; i < count; ++i, ++listed) {
            const std::string path = color(want[i]);
            SCOPED_TRACE(want[i]);
            char text[256];
            // The filler shows up in the comparison if the library leaves the buffer alone or
            // forgets the closing NUL.
            std::memset(text, 'q', sizeof text);
            ASSERT_EQ(get_tag(kKinds[k], i, sig("desc"), text), 0);
            EXPECT_EQ(text, lcms_info(path, cmsInfoDescription));
            ASSERT_EQ(get_tag(kKinds[k], i, sig("dmdd"), text), 0);
            EXPECT_EQ(text, lcms_info(path, cmsInfoModel));
            uint16_t date[6];
            uint32_t space = 0, pcs = 0;
            ASSERT_EQ(get_header(kKinds[k], i, date, &space, &pcs), 0);
            cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
            struct tm when {};
            ASSERT_TRUE(cmsGetHeaderCreationDateTime(p, &when));
            // struct tm counts years from 1900 and months from 0, while the library gives calendar
            // numbers.
            EXPECT_EQ(date[0], when.tm_year + 1900);
            EXPECT_EQ(date[1], when.tm_mon + 1);
            EXPECT_EQ(date[2], when.tm_mday);
            EXPECT_EQ(date[3], when.tm_hour);
            EXPECT_EQ(date[4], when.tm_min);
            EXPECT_EQ(date[5], when.tm_sec);
            EXPECT_EQ(space, static_cast<uint32_t>(cmsGetColorSpace(p)));
            EXPECT_EQ(pcs, static_cast<uint32_t>(cmsGetPCS(p)));
            cmsCloseProfile(p);
        }
    }
    // The four profiles SetUp writes itself are there even when no system profile is installed.
    EXPECT_GE(listed, 4);
    // The long description comes back as 255 characters and a NUL; private
    // tags are read whatever their type; the damaged tag reads as empty.
    const std::vector<std::string>& scanners = lists[kClasses[0]];
    EXPECT_EQ(scanners, (std::vector<std::string>{"a scanner v2.icc", "damaged.icc"}));
    for (uint32_t i = 0; i < scanners.size(); ++i) {
        char text[256];
        if (scanners[i] == "a scanner v2.icc") {
            get_tag(0, i, sig("desc"), text);
            // 255 characters less the 150 a's leaves 105 b's.
            EXPECT_EQ(std::string(text), std::string(150, 'a') + std::string(105, 'b'));
            get_tag(0, i, sig("K007"), text);
            EXPECT_STREQ(text, "Reflective, 48 bit");
        }
        if (scanners[i] == "damaged.icc") {
            get_tag(0, i, sig("dmnd"), text);
            EXPECT_STREQ(text, "");
        }
    }
    // Starts non-empty to show that an index past the end clears the text as well as returning -1.
    char text[256] = "x";
    EXPECT_EQ(get_tag(0, 99, sig("desc"), text), -1);
    EXPECT_STREQ(text, "");
    uint8_t result[4];
    // A class outside the four in kClasses is refused, which differs from an empty list, where the
    // search returns 0 with a count of 0.
    EXPECT_EQ(search(sig("abst"), result), -1);
}

TEST_F(ProfileLibrary, TheModuleListsThroughTheLibrary) {
    Library module(VENTORA_SYSTEM_DIR "libQCMSP_32.so");
    auto qcm = module.entry<QCM_CommandFn>("QCM_Command");
    ASSERT_NE(qcm, nullptr);
    auto lists = expected_lists();
    // Starts non-zero so that the 0 expected below must have been written by the open command.
    uint32_t handle = 7;
    ASSERT_EQ(qcm(QCM_OPEN, &handle), 0u);
    EXPECT_EQ(handle, 0u);
    QcmProfileCounts counts{};
    counts.length = sizeof counts;
    // The spaces-only flag may come with a good result, so it is masked out before the comparison.
    EXPECT_EQ(qcm(QCM_COUNTS, &counts) & ~QCM_FLAG_SPACES_ONLY, 0u);
    // The unary plus passes a plain value, because EXPECT_EQ binds references to its arguments.
    EXPECT_EQ(+counts.scanner, lists[kClasses[0]].size());
    EXPECT_EQ(+counts.monitor, lists[kClasses[1]].size());
    EXPECT_EQ(+counts.printer, lists[kClasses[2]].size());
    EXPECT_EQ(+counts.space, lists[kClasses[3]].size());
    const std::vector<std::string>& scanners = lists[kClasses[0]];
    ASSERT_FALSE(scanners.empty());
    for (uint16_t i = 0; i < scanners.size(); ++i) {
        // The reply is asked for by index, so the file's place in the list has to be found first.
        if (scanners[i] != "a scanner v2.icc")
            continue;
        QcmProfileInfoReply reply{};
        reply.length = sizeof reply;
        reply.kind = QCM_KIND_SCANNER;
        reply.index = i;
        ASSERT_EQ(qcm(QCM_PROFILE_INFO, &reply), 0u);
        EXPECT_STREQ(reply.manufacturer, "Maker Q");
        EXPECT_STREQ(reply.model, "Flatbed 9");
        EXPECT_STREQ(reply.setting, "Reflective, 48 bit");
        EXPECT_EQ(std::strlen(reply.description), 255u);
        EXPECT_EQ(+reply.k018, 1);
        // The tag's text "yes" comes back as 2, while the "1" in K018 comes back as 1.
        EXPECT_EQ(+reply.k021, 2);
        EXPECT_EQ(+reply.colour_space, 2);
        EXPECT_EQ(+reply.connection_space, 8);  // XYZ
        EXPECT_EQ(+reply.flags, 0x300u);
    }
    EXPECT_EQ(qcm(QCM_CLOSE, nullptr), 0u);
}

}  // namespace
