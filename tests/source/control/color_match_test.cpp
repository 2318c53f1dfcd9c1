// CColorMatch against a recording colour-profile module registered with the
// loader: the bytes of each command block, the answers it acts on, the
// warnings of a failed open and the shared catalogue state.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/library.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "source/control/color_match.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

// Keeps one call to the fake module, with a copy of its block, because the fake may write its
// answer into the same memory. The tests run CColorMatch against that fake: the fixture registers
// it with the loader, a test sets the answers in g_module, and the list of sent commands then
// shows what was asked, in which order and with which bytes.
struct SentCommand {
    uint32_t command;
    std::vector<uint8_t> block;  // as it arrived
};

// What the fake module saw and answers.
struct FakeModule {
    std::vector<SentCommand> sent;
    std::map<uint32_t, uint32_t> answers;  // command to status; missing: 0
    uint32_t catalogue_handle = 0;         // written by command 1
    // The answer to command 2. The four slots come back as kinds 0, 1, 2 and 4, so kind 4 reads
    // the last slot and gives 2.
    uint16_t counts[4] = {3, 1, 5, 2};
    uint32_t rejected_index = 0xFFFF;      // command 3 answers 0x50000 for it
};
FakeModule g_module;
// The module is registered with the address of this pointer, so a test can change the version
// without registering it again.
const char* g_version = "3.10";

// Commands 1 and 6 carry a bare four-byte handle. The other blocks begin with their own length,
// low byte first: 0x4E 0x04 is 1102.
size_t block_size(uint32_t command, const uint8_t* block) {
    switch (command) {
        case 1:
        case 6: return 4;
        default: return block[0] | block[1] << 8;  // the length field
    }
}

uint32_t fake_command(uint32_t command, void* block) {
    auto* bytes = static_cast<uint8_t*>(block);
    // Recorded before any answer is chosen, so refused commands are listed too, and the block is
    // seen as it was before the fake wrote to it.
    g_module.sent.push_back({command, std::vector<uint8_t>(bytes, bytes + block_size(command, bytes))});
    const uint32_t answer = g_module.answers.count(command) != 0 ? g_module.answers[command] : 0;
    // A refusal returns before anything is written, so the caller's block stays as it was sent.
    if (answer != 0)
        return answer;
    if (command == 1)
        std::memcpy(bytes, &g_module.catalogue_handle, 4);
    // The counts start behind the two-byte length and fill the bytes from 2 to 9.
    if (command == 2)
        std::memcpy(bytes + 2, g_module.counts, sizeof g_module.counts);
    if (command == 3) {
        // The profile's index is the third word of the block, after the length and the kind.
        const uint32_t index = bytes[4] | bytes[5] << 8;
        if (index == g_module.rejected_index)
            return 0x50000;
        std::strcpy(reinterpret_cast<char*>(bytes) + CProfileInfo::kDescriptionOffset, "Fake profile");
        // The data space for which IsCmyk() must answer true later on.
        bytes[CProfileInfo::kDataSpaceOffset] = 6;
    }
    return 0;
}

// Writes the low byte first whatever the machine's own order, so 1102 becomes 0x4E 0x04.
std::vector<uint8_t> le16(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

class ColorMatchBinding : public testing::Test {
protected:
    void SetUp() override {
        // The fake's state is global, so answers and records of the test before are dropped here.
        g_module = FakeModule{};
        g_version = "3.10";
        Register();
        platform::responder_clear();
    }
    void TearDown() override {
        // The loaded module and the catalogue state belong to the class, not to an instance. They
        // are released while the fake is still registered, so that the next test starts unloaded.
        CColorMatch::FreeModule();
        platform::unregister_fake_module("QCMSP_32");
        platform::unregister_fake_module("QVICCProfiles");
    }
    // Nothing installed but the fakes.
    platform::TempSystemFolder m_folder;
    // With false the module can still be loaded and has its version, but it lacks the QCM_Command
    // entry.
    static void Register(bool with_entry = true) {
        std::vector<platform::FakeEntry> entries{{kFileVersionSymbol, &g_version}};
        if (with_entry)
            entries.push_back({"QCM_Command", reinterpret_cast<void*>(&fake_command)});
        platform::register_fake_module("QCMSP_32", entries);
    }
    static std::vector<uint32_t> Commands() {
        std::vector<uint32_t> out;
        for (const SentCommand& s : g_module.sent)
            out.push_back(s.command);
        return out;
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        // The log can hold other kinds of dialog too, so only message boxes are taken.
        for (const auto& box : platform::responder_log())
            if (box.kind == platform::responder_kind::kMessageBox)
                texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ColorMatchBinding, CommandBlocksCarryTheirFieldsAtTheirOffsets) {
    g_module.catalogue_handle = 0;
    CColorMatch match;
    ASSERT_TRUE(match.Open());
    CProfileInfo info;
    ASSERT_TRUE(match.GetProfileInfo(2, 0x0103, info));
    ASSERT_TRUE(match.SelectProfiles(5, 0x0201, 0x0302, 0x0403, 0x0504));
    match.TransformImage(21, 7, 2, 4, 1, nullptr, nullptr);
    // Checked with ASSERT, because the comparisons below pick the blocks by their place in this
    // list.
    ASSERT_EQ(Commands(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    EXPECT_EQ(g_module.sent[0].block, std::vector<uint8_t>(4, 0));
    std::vector<uint8_t> counts = le16({28});
    counts.resize(28, 0);
    EXPECT_EQ(g_module.sent[1].block, counts);

    // Length, kind and index. The two bytes of 0x0103 differ, so a wrong byte order would show,
    // and everything after them must be zero.
    std::vector<uint8_t> request = le16({1102, 2, 0x0103});
    request.resize(1102, 0);
    EXPECT_EQ(g_module.sent[2].block, request);

    std::vector<uint8_t> select = le16({30, 5, 0x0201, 0x0302, 0x0403, 0x0504});
    select.resize(30, 0);
    EXPECT_EQ(g_module.sent[3].block, select);

    // 21 bytes a line of 7 RGB pixels, 7 lines, into four samples a pixel.
    std::vector<uint8_t> transform(118, 0);
    // The length, the source kind 2, then sample code 3 and 8 bits for one byte a sample.
    const std::vector<uint8_t> head = le16({118, 2, 3, 8});
    std::copy(head.begin(), head.end(), transform.begin());
    // Bytes a line, pixels, lines and total size, four bytes each: 21 / 3 = 7 pixels and 21 * 7 =
    // 147 bytes.
    const uint8_t source_numbers[] = {21, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 147, 0, 0, 0};
    std::copy(std::begin(source_numbers), std::end(source_numbers), transform.begin() + 8);
    const std::vector<uint8_t> target_head = le16({4, 3, 8});
    std::copy(target_head.begin(), target_head.end(), transform.begin() + 48);
    // The target's line is worked out from the source's width: 7 pixels of 4 samples are 28 bytes,
    // and 28 * 7 = 196.
    const uint8_t target_numbers[] = {28, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 196, 0, 0, 0};
    std::copy(std::begin(target_numbers), std::end(target_numbers), transform.begin() + 54);
    EXPECT_EQ(g_module.sent[4].block, transform);
}

TEST_F(ColorMatchBinding, CountsAreKeptPerKindAndOnlyWhileOpen) {
    CColorMatch match;
    // Without an open catalogue even the kinds that exist answer -1, not 0.
    for (int kind : {0, 1, 2, 3, 4, 5, -1})
        EXPECT_EQ(match.GetProfileCount(kind), -1) << kind;
    ASSERT_TRUE(match.Open());
    // The kinds have a gap: 3 lies between two valid ones but has no count of its own.
    const struct {
        int kind, count;
    } cases[] = {{0, 3}, {1, 1}, {2, 5}, {4, 2}, {3, -1}, {5, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(match.GetProfileCount(c.kind), c.count) << c.kind;
}

TEST_F(ColorMatchBinding, AFailedOpenWarnsByTheKindOfRefusal) {
    // A bit within 0xE0000 selects the text for missing profiles. 0x10000 and 0x10001 have none of
    // those bits and get the text for a module that is not initialised.
    const struct {
        uint32_t answer;
        int text_id;
    } cases[] = {
        {0xE0000, text::kTextMsgProfileNotFound},      // no profiles
        {0x80000, text::kTextMsgProfileNotFound},      // already open
        {0x40000, text::kTextMsgProfileNotFound},      // out of memory
        {0x10000, text::kTextMsgMatchNotInitialize},   // not open
        {0x20000, text::kTextMsgProfileNotFound},      // a bit of 0xE0000 too
        {0x10001, text::kTextMsgMatchNotInitialize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.answer);
        g_module.answers[1] = c.answer;
        platform::responder_clear();
        CColorMatch match;
        EXPECT_FALSE(match.Open());
        EXPECT_FALSE(match.IsOpen());
        EXPECT_EQ(match.GetLastStatus(), c.answer);
        EXPECT_EQ(Boxes(), std::vector<std::string>{TextOrGenericError(c.text_id)});
    }
}

TEST_F(ColorMatchBinding, UnreadableCountsWarnAndLeaveTheCatalogueOpen) {
    // This answer has a bit of 0xE0000 as well, yet a failure to read the counts gives the other
    // text; the choice by bits applies to command 1.
    g_module.answers[2] = 0x30000;
    CColorMatch match;
    EXPECT_FALSE(match.Open());
    // Open() has failed and the catalogue is open all the same, so the result of Open() and
    // IsOpen() are two separate questions.
    EXPECT_TRUE(match.IsOpen());
    EXPECT_EQ(Boxes(), std::vector<std::string>{TextOrGenericError(text::kTextMsgMatchNotInitialize)});
}

TEST_F(ColorMatchBinding, WithoutModuleOrEntryNothingIsCalled) {
    platform::unregister_fake_module("QCMSP_32");
    {
        CColorMatch match;
        EXPECT_FALSE(match.Open());
        EXPECT_EQ(Boxes(), std::vector<std::string>{TextOrGenericError(text::kTextMsgMatchNotInitialize)});
        for (int kind : {0, 1, 2, 4})
            EXPECT_EQ(match.GetProfileCount(kind), -1);
        // Without an entry to call, the answer is the code 0x10000 itself, and the null block is
        // not touched.
        EXPECT_EQ(CColorMatch::CallCommand(2, nullptr), 0x10000u);
    }
    Register(false);
    CColorMatch match;
    // Loading succeeds without the command entry; its absence shows only when a command is called.
    ASSERT_TRUE(CColorMatch::LoadModule());
    uint8_t block[4] = {};
    EXPECT_EQ(CColorMatch::CallCommand(1, block), 0x10000u);
    EXPECT_TRUE(g_module.sent.empty());
}

TEST_F(ColorMatchBinding, ASecondOpenSendsNothingAndAShortLivedInstanceLeavesItOpen) {
    CColorMatch window_instance;
    ASSERT_TRUE(window_instance.Open());
    {
        // This instance finds the catalogue already open and sends nothing. Its end does not close
        // it, because window_instance still exists.
        CColorMatch local;
        EXPECT_TRUE(local.Open());
        EXPECT_TRUE(local.IsOpen());
    }
    EXPECT_TRUE(window_instance.IsOpen());
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(ColorMatchBinding, ARejectedProfileLeavesTheRecordAsItWas) {
    CColorMatch match;
    CProfileInfo info;
    // Refused before anything is sent, since the catalogue is not open yet.
    EXPECT_FALSE(match.GetProfileInfo(2, 0, info));  // closed
    EXPECT_TRUE(g_module.sent.empty());
    ASSERT_TRUE(match.Open());
    ASSERT_TRUE(match.GetProfileInfo(2, 4, info));
    EXPECT_EQ(info.GetDescription(), "Fake profile");
    EXPECT_EQ(info.GetIndex(), 4);
    EXPECT_TRUE(info.IsCmyk());
    g_module.rejected_index = 9;
    EXPECT_FALSE(match.GetProfileInfo(2, 9, info));
    // A refusal leaves the caller's record alone, so it still describes profile 4 and not a
    // half-filled 9.
    EXPECT_EQ(info.GetIndex(), 4);
    EXPECT_EQ(info.GetDescription(), "Fake profile");
}

TEST_F(ColorMatchBinding, TransformsAreRefusedBeforeAnyCommandForBadArguments) {
    // Two-byte samples need a module newer than 3.9. The parts of the version count as numbers:
    // 3.10 and 10.0 pass, although as text both sort before 3.9. Samples of three bytes, target
    // kind 3 and source kinds 4 and 0 are refused whatever the version.
    const struct {
        const char* version;
        int bytes_per_sample, source_kind, target_kind;
        bool sent;
    } cases[] = {
        {"3.10", 1, 1, 1, true},  {"3.10", 1, 2, 4, true},  {"3.10", 2, 1, 2, true},
        {"10.0", 2, 1, 2, true},  {"3.9", 2, 1, 2, false},  {"3.9", 1, 1, 2, true},
        {"3.10", 3, 1, 1, false}, {"3.10", 1, 1, 3, false}, {"3.10", 1, 4, 1, false},
        {"3.10", 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.bytes_per_sample << " " << c.source_kind << " "
                                        << c.target_kind);
        g_version = c.version;
        g_module.sent.clear();
        CColorMatch match;  // the only instance: it runs the version test
        ASSERT_TRUE(CColorMatch::LoadModule());
        match.TransformImage(42, 3, c.source_kind, c.target_kind, c.bytes_per_sample, nullptr, nullptr);
        EXPECT_EQ(!g_module.sent.empty(), c.sent);
        if (c.sent && c.bytes_per_sample == 2) {
            // The catalogue was not opened, so the transform is the first command in the list.
            const std::vector<uint8_t>& block = g_module.sent[0].block;
            EXPECT_EQ(block[4], 5);    // sample code
            EXPECT_EQ(block[6], 16);   // bits
            EXPECT_EQ(block[12], 7);   // 42 bytes, 6 bytes a pixel
        }
    }
}

TEST_F(ColorMatchBinding, TransformFollowsTheModulesAnswer) {
    CColorMatch match;
    EXPECT_FALSE(match.TransformImage(9, 1, 1, 1, 1, nullptr, nullptr));  // not loaded
    // A transform needs the module loaded but no open catalogue.
    ASSERT_TRUE(CColorMatch::LoadModule());
    EXPECT_TRUE(match.TransformImage(9, 1, 1, 1, 1, nullptr, nullptr));
    g_module.answers[5] = 0x20000;  // the profile module has no transform
    EXPECT_FALSE(match.TransformImage(9, 1, 1, 1, 1, nullptr, nullptr));
}

TEST_F(ColorMatchBinding, CloseSendsItsCommandOnlyForAHandle) {
    const struct {
        uint32_t handle;
        std::vector<uint32_t> commands;
    } cases[] = {{0, {1, 2}}, {0x01020304, {1, 2, 6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        g_module.sent.clear();
        g_module.catalogue_handle = c.handle;
        CColorMatch match;
        ASSERT_TRUE(match.Open());
        ASSERT_TRUE(match.SelectProfiles(0, 0, 0, 0, 0));
        // Takes out the record of SelectProfiles, so that the comparison is about opening and
        // closing alone.
        g_module.sent.pop_back();
        EXPECT_TRUE(match.Close());
        EXPECT_FALSE(match.IsOpen());
        EXPECT_EQ(Commands(), c.commands);
        if (c.handle != 0)
            EXPECT_EQ(g_module.sent.back().block, (std::vector<uint8_t>{4, 3, 2, 1}));
        // The first Close() has used up the handle, so a second one sends no command even where
        // the first did.
        match.Close();
        EXPECT_EQ(Commands(), c.commands);  // the handle is spent
    }
}

TEST_F(ColorMatchBinding, TheLastInstanceClosesTheCatalogue) {
    {
        CColorMatch match;
        ASSERT_TRUE(match.Open());
    }
    CColorMatch match;
    EXPECT_FALSE(match.IsOpen());
    EXPECT_TRUE(match.Open());
    // The handle is 0 here, so closing sends nothing. That it took place shows in the second
    // instance sending 1 and 2 again.
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{1, 2, 1, 2}));
}

TEST_F(ColorMatchBinding, AFreedModuleIsOpenedAfreshWhenLoadedAgain) {
    CColorMatch window_instance;
    ASSERT_TRUE(window_instance.Open());
    {
        CColorMatch disable;  // the disable handler's temporary instance
        // Close() sends command 6 only for a handle other than 0. Freeing the module sends it even
        // so, and it does this while window_instance still exists.
        EXPECT_TRUE(CColorMatch::FreeModule());
    }
    // The state is shared, so the older instance sees the catalogue as closed and can open it
    // again.
    EXPECT_FALSE(window_instance.IsOpen());
    EXPECT_EQ(window_instance.GetProfileCount(2), -1);
    ASSERT_TRUE(window_instance.Open());
    // The module is told to close before it goes, even for a handle of 0.
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{1, 2, 6, 1, 2}));
    EXPECT_EQ(window_instance.GetProfileCount(2), 5);
    const platform::FakeModuleStats stats = platform::fake_module_stats("QCMSP_32");
    // One load is still outstanding, that of the module in use now; the one before it has been
    // freed.
    EXPECT_EQ(stats.frees, stats.loads - 1);
}

TEST_F(ColorMatchBinding, TheProfileLibraryIsPresentOnlyWhenInstalled) {
    EXPECT_FALSE(CColorMatch::IsProfileLibraryPresent());
    // No entries are registered, so being loadable is enough to count as present.
    platform::register_fake_module("QVICCProfiles", {});
    EXPECT_TRUE(CColorMatch::IsProfileLibraryPresent());
    const platform::FakeModuleStats stats = platform::fake_module_stats("QVICCProfiles");
    // The check gives back what it loads and leaves the library unloaded.
    EXPECT_EQ(stats.loads, stats.frees);
}

}  // namespace
