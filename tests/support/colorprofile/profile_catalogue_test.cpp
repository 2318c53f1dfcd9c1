// QCM_Command over a recording profile library: the edge cases, the replies
// at their offsets byte for byte, the cut copy, and a missing library.
#include "support/colorprofile/profile_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interfaces/colour_profile_module.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "tests/support/colorprofile/fake_profile_library.h"

namespace qcm_test {
namespace {

uint32_t sig(const char* s) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

std::string name_of(uint32_t s) {
    return {static_cast<char>(s >> 24), static_cast<char>(s >> 16), static_cast<char>(s >> 8), static_cast<char>(s)};
}

int32_t search(uint32_t device_class, void* result) {
    uint32_t seen;
    std::memcpy(&seen, result, 4);
    fake().result_words_seen.push_back(seen);
    fake().calls.push_back("search " + name_of(device_class));
    const uint32_t kinds[4][2] = {{sig("scnr"), 0}, {sig("mntr"), 1}, {sig("prtr"), 2}, {sig("spac"), 4}};
    for (const auto& k : kinds)
        if (k[0] == device_class) {
            const uint16_t n = static_cast<uint16_t>(fake().by_kind[k[1]].size());
            std::memcpy(result, &n, 2);
        }
    return 0;
}

int32_t get_tag(uint32_t kind, uint32_t index, uint32_t tag, char* text) {
    fake().calls.push_back("tag " + std::to_string(kind) + " " + std::to_string(index) + " " + name_of(tag));
    const std::string value = fake().by_kind[kind].at(index).tags[name_of(tag)];
    std::memcpy(text, value.c_str(), std::min<size_t>(value.size(), 255));
    text[std::min<size_t>(value.size(), 255)] = '\0';
    return 0;
}

int32_t get_header(uint32_t kind, uint32_t index, uint16_t* date, uint32_t* space, uint32_t* pcs) {
    fake().calls.push_back("header " + std::to_string(kind) + " " + std::to_string(index));
    const FakeProfile& p = fake().by_kind[kind].at(index);
    std::memcpy(date, p.date, sizeof p.date);
    *space = p.colour_space;
    *pcs = p.pcs;
    return 0;
}

}  // namespace

FakeLibrary& fake() {
    static FakeLibrary f;
    return f;
}

void register_fake_library(const char* missing) {
    std::vector<platform::FakeEntry> entries;
    const platform::FakeEntry all[] = {{"QVIProfileSearch", reinterpret_cast<void*>(&search)},
                                       {"QVIGetTagById", reinterpret_cast<void*>(&get_tag)},
                                       {"QVIGetProfileHeader", reinterpret_cast<void*>(&get_header)}};
    for (const auto& e : all)
        if (!missing || std::strcmp(missing, e.name) != 0)
            entries.push_back(e);
    platform::register_fake_module("QVICCProfiles", entries);
}

void unregister_fake_library() { platform::unregister_fake_module("QVICCProfiles"); }

namespace {

uint32_t qcm(uint32_t command, void* block) { return colorprofile::run_command(command, block); }

class QcmCommand : public testing::Test {
protected:
    void SetUp() override {
        colorprofile::reset_catalogue_for_tests();
        fake() = FakeLibrary{};
        ASSERT_TRUE(m_folder.write_file("color/a.icm", "x"));
        ASSERT_TRUE(m_folder.write_file("color/B.ICC", "x"));
        ASSERT_TRUE(m_folder.write_file("color/notes.txt", "x"));
        FakeProfile scanner;
        scanner.tags = {{"dmnd", "Maker"}, {"dmdd", "Model 7"}, {"K007", "Reflective"},
                        {"desc", std::string(300, 'd')}, {"K018", "1"}, {"K021", "0"}};
        fake().by_kind[0] = {FakeProfile{}, scanner};
        fake().by_kind[1] = {FakeProfile{}};
        fake().by_kind[4] = {FakeProfile{}, FakeProfile{}, FakeProfile{}};
        register_fake_library();
    }
    void TearDown() override {
        colorprofile::reset_catalogue_for_tests();
        unregister_fake_library();
    }
    uint32_t open() {
        uint8_t block[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const uint32_t status = qcm(QCM_OPEN, block);
        if (status == 0) {
            EXPECT_EQ(std::memcmp(block, "\0\0\0\0", 4), 0);
        }
        return status;
    }
    platform::TempSystemFolder m_folder;
};

void put16(uint8_t* b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t get32(const uint8_t* b, size_t at) { return get16(b, at) | static_cast<uint32_t>(get16(b, at + 2)) << 16; }

TEST_F(QcmCommand, OpenAsksEachClassInOrderAndCounts) {
    ASSERT_EQ(open(), 0u);
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"search scnr", "search mntr", "search prtr", "search spac"}));
    for (uint32_t word : fake().result_words_seen)
        EXPECT_EQ(word, 0u);
    uint8_t block[28];
    std::memset(block, 0xCC, sizeof block);
    put16(block, 0, 28);
    EXPECT_EQ(qcm(QCM_COUNTS, block), 0u);
    const uint8_t want[28] = {28, 0, 2, 0, 1, 0, 0, 0, 3, 0};
    EXPECT_EQ(std::memcmp(block, want, 28), 0);
    EXPECT_EQ(open(), QCM_ALREADY_OPEN);
}

TEST_F(QcmCommand, CutCopiesOfCountsForShortAndLongBlocks) {
    ASSERT_EQ(open(), 0u);
    uint8_t block[40];
    std::memset(block, 0xCC, sizeof block);
    put16(block, 0, 8);
    EXPECT_EQ(qcm(QCM_COUNTS, block), QCM_FLAG_CUT);
    const uint8_t want[10] = {28, 0, 2, 0, 1, 0, 0, 0, 0xCC, 0xCC};
    EXPECT_EQ(std::memcmp(block, want, 10), 0);
    std::memset(block, 0xCC, sizeof block);
    put16(block, 0, 40);
    EXPECT_EQ(qcm(QCM_COUNTS, block), QCM_FLAG_CUT);
    EXPECT_EQ(get16(block, 0), 28);
    EXPECT_EQ(block[27], 0);
    EXPECT_EQ(block[28], 0xCC);  // nothing beyond the reply
}

TEST_F(QcmCommand, ProfileInformationAtItsOffsets) {
    ASSERT_EQ(open(), 0u);
    fake().calls.clear();
    std::vector<uint8_t> block(1102, 0xCC);
    put16(block.data(), 0, 1102);
    put16(block.data(), 2, 0);
    put16(block.data(), 4, 1);
    ASSERT_EQ(qcm(QCM_PROFILE_INFO, block.data()), 0u);
    const uint8_t* b = block.data();
    EXPECT_EQ(get16(b, 0), 1102);
    EXPECT_EQ(get16(b, 2), 0);
    EXPECT_EQ(get16(b, 4), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 6), "Maker");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 262), "Model 7");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 518), "Reflective");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 774)), std::string(255, 'd'));
    EXPECT_EQ(b[774 + 255], 0);
    const uint16_t date[6] = {2003, 11, 27, 8, 41, 59};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(get16(b, 1030 + 2 * i), date[i]) << i;
    EXPECT_EQ(get16(b, 1042), 0);
    EXPECT_EQ(get16(b, 1044), 1);   // K018 "1"
    EXPECT_EQ(get16(b, 1046), 2);   // K021 "0"
    EXPECT_EQ(get16(b, 1048), 2);   // RGB
    EXPECT_EQ(get32(b, 1050), 0u);
    EXPECT_EQ(get32(b, 1054), 0u);
    EXPECT_EQ(get32(b, 1058), 0x300u);
    EXPECT_EQ(get16(b, 1062), 9);   // Lab
    for (size_t i = 1064; i < 1102; ++i)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(fake().calls, (std::vector<std::string>{"tag 0 1 dmnd", "tag 0 1 dmdd", "tag 0 1 K007", "tag 0 1 desc",
                                                      "header 0 1", "tag 0 1 K018", "tag 0 1 K021"}));
    // A short block: the head of the same reply, flagged.
    std::vector<uint8_t> head(20, 0xCC);
    put16(head.data(), 0, 12);
    put16(head.data(), 2, 0);
    put16(head.data(), 4, 1);
    EXPECT_EQ(qcm(QCM_PROFILE_INFO, head.data()), QCM_FLAG_CUT);
    EXPECT_EQ(get16(head.data(), 0), 1102);
    EXPECT_STREQ(reinterpret_cast<const char*>(head.data() + 6), "Maker");
    EXPECT_EQ(head[12], 0xCC);
}

TEST_F(QcmCommand, EdgeCases) {
    struct Case {
        const char* name;
        bool opened;
        uint32_t command;
        std::vector<uint16_t> words;  // the block's first u16s; the rest zero
        size_t size;
        uint32_t status;
    };
    const Case cases[] = {
        {"counts when closed", false, QCM_COUNTS, {28}, 28, QCM_NOT_OPEN},
        {"information when closed", false, QCM_PROFILE_INFO, {1102, 0, 0}, 1102, QCM_NOT_OPEN},
        {"select when closed", false, QCM_SELECT, {30, 4, 0}, 30, QCM_NOT_OPEN},
        {"kind 3", true, QCM_PROFILE_INFO, {1102, 3, 0}, 1102, QCM_BAD_KIND},
        {"index equal to the count", true, QCM_PROFILE_INFO, {1102, 0, 2}, 1102, QCM_BAD_INDEX},
        {"kind without profiles", true, QCM_PROFILE_INFO, {1102, 2, 0}, 1102, QCM_BAD_INDEX},
        {"route 8", true, QCM_SELECT, {30, 8}, 30, QCM_BAD_KIND},
        {"route 2 with no printer", true, QCM_SELECT, {30, 2, 0, 0, 0}, 30, QCM_BAD_INDEX},
        {"route 3", true, QCM_SELECT, {30, 3, 1, 0, 0, 2}, 30, 0},
        {"route 4 with a short block", true, QCM_SELECT, {12, 4, 1}, 30, QCM_FLAG_CUT},
        {"transform before a select", true, QCM_TRANSFORM, {118}, 118, QCM_NOT_OPEN},
        {"version", true, QCM_VERSION, {0}, 4, QCM_REFUSED},
        {"command 9", true, 9, {0}, 4, QCM_UNKNOWN_COMMAND},
        {"high bits of the command", true, 0x70002, {28}, 28, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        colorprofile::reset_catalogue_for_tests();
        if (c.opened) {
            ASSERT_EQ(open(), 0u);
        }
        std::vector<uint8_t> block(c.size, 0);
        for (size_t i = 0; i < c.words.size(); ++i)
            put16(block.data(), 2 * i, c.words[i]);
        EXPECT_EQ(qcm(c.command, block.data()), c.status);
        if (c.command == QCM_TRANSFORM) {
            EXPECT_EQ(get32(block.data(), 94), 0u);
        }
        if (c.command == QCM_PROFILE_INFO && c.opened) {
            EXPECT_EQ(get16(block.data(), 0), 1102);  // the reply goes back with its echoes
            EXPECT_EQ(get16(block.data(), 2), c.words[1]);
        }
    }
    uint8_t query[4] = {0, 7, 7, 7};
    EXPECT_EQ(qcm(QCM_QUERY, query), 0u);
    EXPECT_EQ(query[0], 1);
}

TEST_F(QcmCommand, TransformChecksBuffersAndHasNoneToOffer) {
    ASSERT_EQ(open(), 0u);
    uint8_t select[30] = {30, 0, 0, 0};
    ASSERT_EQ(qcm(QCM_SELECT, select), 0u);  // route 0: scanner 0, monitor 0
    QcmTransformBlock t{};
    t.length = sizeof t;
    t.source = QcmPixelLayout{1, 3, 8, 21, 7, 5, 105, 0xDEADBEEF, {}};
    t.target = QcmPixelLayout{4, 3, 8, 28, 7, 5, 139, 0, {}};
    t.target_size = 0x12345678;
    QcmTransformBlock small = t;
    EXPECT_EQ(qcm(QCM_TRANSFORM, &small), QCM_BUFFER_TOO_SMALL);
    EXPECT_EQ(+small.target_size, 0u);
    t.target.buffer_size = 140;
    EXPECT_EQ(qcm(QCM_TRANSFORM, &t), QCM_NOT_OPEN);
    EXPECT_EQ(+t.target_size, 140u);
    EXPECT_EQ(+t.source.buffer_address, 0xDEADBEEFu);
    // A short block gets the head of the reply and the cut flag.
    uint8_t head[60];
    std::memcpy(head, &t, sizeof head);
    put16(head, 0, 50);
    EXPECT_EQ(qcm(QCM_TRANSFORM, head), QCM_NOT_OPEN | QCM_FLAG_CUT);
    EXPECT_EQ(get16(head, 0), 118);
    EXPECT_EQ(qcm(QCM_CLOSE, nullptr), 0u);
    EXPECT_EQ(qcm(QCM_TRANSFORM, &t), QCM_NOT_OPEN);
}

TEST_F(QcmCommand, OnlyColourSpaceProfilesAreFlagged) {
    fake().by_kind[0].clear();
    fake().by_kind[1].clear();
    ASSERT_EQ(open(), 0u);
    uint8_t block[28] = {28};
    EXPECT_EQ(qcm(QCM_COUNTS, block), QCM_FLAG_SPACES_ONLY);
}

TEST_F(QcmCommand, AnEmptyFolderLeavesTheCatalogueClosed) {
    platform::TempSystemFolder empty;
    ASSERT_TRUE(empty.write_file("color/readme.txt", "no profiles"));
    EXPECT_EQ(open(), QCM_NO_PROFILES);
    uint8_t block[28] = {28};
    EXPECT_EQ(qcm(QCM_COUNTS, block), QCM_NOT_OPEN);
    const platform::FakeModuleStats stats = platform::fake_module_stats("QVICCProfiles");
    EXPECT_EQ(stats.loads, stats.frees);
}

TEST_F(QcmCommand, AMissingLibraryOrEntryIsNeverCalled) {
    for (const char* missing : {"QVIProfileSearch", "QVIGetTagById", "QVIGetProfileHeader"}) {
        SCOPED_TRACE(missing);
        register_fake_library(missing);
        fake().calls.clear();
        EXPECT_EQ(open(), QCM_NOT_OPEN);
        EXPECT_TRUE(fake().calls.empty());
        const platform::FakeModuleStats stats = platform::fake_module_stats("QVICCProfiles");
        EXPECT_EQ(stats.loads, 1);
        EXPECT_EQ(stats.frees, 1);
        uint8_t block[28] = {28};
        EXPECT_EQ(qcm(QCM_COUNTS, block), QCM_NOT_OPEN);
    }
    unregister_fake_library();
    EXPECT_EQ(open(), QCM_NOT_OPEN);  // no such library at all
    register_fake_library();
    EXPECT_EQ(open(), 0u);
}

}  // namespace
}  // namespace qcm_test
