// The separation host's handshake through the custom triplet.
#include "source_fixture.h"

#include "source/control/ipm_link.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

// The host callback is a plain function pointer with no context argument, so its answers and the
// record of its calls live in globals. It hands out their addresses, which stay valid after it
// returns.
int16_t g_mode = 0;
char g_temp[] = "/tmp/ipm";
char g_destination[] = "/tmp/out";
uint32_t g_value = 0;
std::vector<int> g_codes;

// Answers by pointing *answer at a global and returning 1. An unknown code returns 0 and leaves
// *answer alone, but is still recorded.
short host_callback(int code, void** answer) {
    g_codes.push_back(code);
    switch (code) {
    case 10:
        *answer = g_temp;
        return 1;
    case 11:
        *answer = &g_mode;
        return 1;
    case 14:
        *answer = &g_value;
        return 1;
    case 13:
        *answer = g_destination;
        return 1;
    default:
        return 0;
    }
}

class CustomTriplet : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        // The link's folders and the recorded codes outlive a test, so both are emptied first.
        CIpmLink::Reset();
        g_codes.clear();
        // The identity has to be in place before Open; an ordinary host gets TWCC_BADPROTOCOL for
        // this triplet.
        set_identity(m_app, "dururazi", "Separation", "IPM");
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
    }
    TW_UINT16 Handshake() {
        // The data pointer is the callback's own address, not the address of a variable holding
        // it.
        return Call(DG_CONTROL, DAT_CUSTOMBASE, DAT_CUSTOMBASE, reinterpret_cast<TW_MEMREF>(&host_callback));
    }
};

TEST_F(CustomTriplet, ModeAnswersDecideTheResult) {
    struct ModeCase {
        int16_t mode;
        TW_UINT16 rc;
        int stored;
    };
    const ModeCase cases[] = {{0, TWRC_SUCCESS, 0}, {2, TWRC_SUCCESS, 2}, {7, TWRC_SUCCESS, 0}, {-1, TWRC_FAILURE, 3}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // No successful case stores 3, so finding it afterwards shows that mode -1 left the old
        // value alone, while 0 after mode 7 shows a real write.
        GetControlWindow()->SetIpmHostMode(3);
        g_mode = c.mode;
        EXPECT_EQ(Handshake(), c.rc);
        EXPECT_EQ(GetControlWindow()->GetIpmHostMode(), c.stored);
    }
}

TEST_F(CustomTriplet, AsksForTheDestinationOnlyAboveByteValues) {
    g_mode = 1;
    g_value = 255;
    ASSERT_EQ(Handshake(), TWRC_SUCCESS);
    EXPECT_EQ(g_codes, (std::vector<int>{10, 11, 14}));
    // The host's answer has no trailing separator; the link stores the folder with a backslash
    // added.
    EXPECT_EQ(CIpmLink::GetTempFolder(), "/tmp/ipm\\");
    g_codes.clear();
    // 255 still fits in a byte and ends the questions at 14; 256 is the first value that brings
    // question 13.
    g_value = 256;
    ASSERT_EQ(Handshake(), TWRC_SUCCESS);
    EXPECT_EQ(g_codes, (std::vector<int>{10, 11, 14, 13}));
    EXPECT_EQ(CIpmLink::GetDestinationFolder(), "/tmp/out\\");
}

TEST_F(CustomTriplet, OtherMessageIsABadProtocolAndAsksTheHostNothing) {
    EXPECT_EQ(Call(DG_CONTROL, DAT_CUSTOMBASE, MSG_GET, reinterpret_cast<TW_MEMREF>(&host_callback)), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    EXPECT_TRUE(g_codes.empty());
}

}  // namespace
}  // namespace twain_test
