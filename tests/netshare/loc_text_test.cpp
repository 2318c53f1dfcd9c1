// The sharing program's texts: every id's key is in RurOrer.loc as it is
// installed, lookups go by id, and unknown ids give empty texts.
#include "netshare/loc_text.h"

#include <gtest/gtest.h>

#include "netshare/text_ids.h"
#include "platform/ui/resources.h"
#include "platform/win/temp_system_folder.h"
#include "source/twain/text/text_table.h"

namespace {

using namespace netshare;

class LocText : public ::testing::Test {
protected:
    void SetUp() override {
        text::shared_text_table().clear();
        register_program_strings();
    }
    void TearDown() override { text::shared_text_table().clear(); }
    platform::TempSystemFolder m_folder;
};

TEST_F(LocText, TheIdListHoldsNinetyNineKeyedIds) {
    size_t count = 0;
    while (kProgramTextIds[count] > 0)
        ++count;
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(kProgramStringCount, 99u);
    char key[64];
    EXPECT_GT(platform::LoadStringA(nullptr, 6137, key, sizeof key), 0);
    EXPECT_STREQ(key, "BookingEntryWndOKBookingEntryWndOK");
}

TEST_F(LocText, EveryKeyHasItsTextInTheInstalledFile) {
    ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + kLocalisationFileName, kLocalisationFileName));
    CLocText texts;
    ASSERT_EQ(texts.Load(), 1);
    for (size_t i = 0; kProgramTextIds[i] > 0; ++i) {
        const int id = kProgramTextIds[i];
        SCOPED_TRACE(id);
        // The Friday key ends in a blank, which no file line can carry.
        if (id == 6095) {
            EXPECT_EQ(texts.text(id), "");
            continue;
        }
        EXPECT_NE(texts.text(id), "");
    }
    EXPECT_EQ(texts.text(MainWindowBusy), "Busy");
    EXPECT_EQ(texts.text(NELOTitle), "Network Scanning");
}

TEST_F(LocText, AnIdWithoutTextGivesAnEmptyTextNotTheKey) {
    ASSERT_TRUE(m_folder.write_file(kLocalisationFileName, "MainWindowBusy In use\n"));
    CLocText texts;
    ASSERT_EQ(texts.Load(), 1);
    char buffer[260];
    EXPECT_STREQ(texts.GetText(MainWindowBusy, buffer), "In use");
    EXPECT_STREQ(texts.GetText(MainWindowNoClient, buffer), "");
    EXPECT_STREQ(texts.GetText(4242, buffer), "");
}

TEST_F(LocText, LongTextsAreCutAt259Characters) {
    ASSERT_TRUE(m_folder.write_file(kLocalisationFileName, "NELOTitle " + std::string(400, 'q') + "\n"));
    CLocText texts;
    ASSERT_EQ(texts.Load(), 1);
    char buffer[260];
    EXPECT_EQ(std::string(texts.GetText(NELOTitle, buffer)), std::string(259, 'q'));
}

}  // namespace
