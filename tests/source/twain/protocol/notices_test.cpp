// MSG_XFERREADY and MSG_CLOSEDSREQ: when they are sent, how often, and on
// which thread they reach the source manager.
#include "source_fixture.h"

#include "platform/win/clock.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

// Leaves loading, opening and enabling to each test, because the tests differ in the state a
// notice is raised from and in whether a source manager is present.
class NoticeTest : public SourceFixture {};

// Counts one kind of message and skips the others, so a test does not depend on what else was
// sent. An empty list gives 0.
size_t count_of(const std::vector<Notice>& notices, TW_UINT16 message) {
    size_t count = 0;
    for (const Notice& notice : notices)
        count += notice.message == message ? 1 : 0;
    return count;
}

// Enable(0) goes straight to the ready state and sends the notice on the calling thread, before it
// returns.
TEST_F(NoticeTest, EnablingWithoutInterfaceSendsOneNoticePerImage) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    EXPECT_EQ(Source().GetState(), twain::kStateXferReady);
    // The scan notification raises it again when the job's data starts; a
    // source that is already ready to transfer stays quiet.
    Source().NotifyXferReady();
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(count_of(notices, MSG_XFERREADY), 1u);
    EXPECT_EQ(notices[0].thread, std::this_thread::get_id());
}

// Raises the notice from the loaded, open and enabled states in turn. The first two must neither
// send anything nor change the state, and enabling with the interface sends nothing by itself.
TEST_F(NoticeTest, XferReadyOnlyFromTheEnabledState) {
    RegisterFakes();
    Load();
    Source().NotifyXferReady();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    Source().NotifyXferReady();
    EXPECT_EQ(Source().GetState(), twain::kStateOpen);
    EXPECT_TRUE(Notices().empty());
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    EXPECT_TRUE(Notices().empty());
    Source().NotifyXferReady();
    EXPECT_EQ(count_of(Notices(), MSG_XFERREADY), 1u);
}

TEST_F(NoticeTest, AfterEndXferTheNextJobGetsItsOwnNotice) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    Source().NotifyXferReady();
    // With no job pending, MSG_ENDXFER returns the source to the enabled state, the one from which
    // a second notice is accepted.
    GetControlWindow()->SetBatchPendingCount(0);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    Source().NotifyXferReady();
    EXPECT_EQ(count_of(Notices(), MSG_XFERREADY), 2u);
}

// Leaving only asks: the source stays enabled until the host answers the request by disabling it.
TEST_F(NoticeTest, ExitCommandAsksTheHostToClose) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    GetControlWindow()->OnExit();
    EXPECT_EQ(count_of(Notices(), MSG_CLOSEDSREQ), 1u);
    EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
}

// The state still advances to ready although the notice has no receiver.
TEST_F(NoticeTest, WithoutASourceManagerEverythingElseWorks) {
    RegisterFakes(/*with_manager=*/false);
    Load();
    EXPECT_FALSE(Source().IsSourceManagerBound());
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    EXPECT_EQ(Source().GetState(), twain::kStateXferReady);
    EXPECT_TRUE(Notices().empty());
}

}  // namespace
}  // namespace twain_test
