// Notices that a source sends from a thread of its own: a registered callback
// receives them at once on that thread (the host may be waiting in a loop of
// its own, making no call); without one they wait for MSG_PROCESSEVENT.
#include <gtest/gtest.h>

#include "tests/platform/twain/dsm_fixture.h"

namespace dsm_test {
namespace {

TEST_F(DsmTest, CallbackNoticeFromAnotherThreadRunsOnTheSendersThread) {
    struct SenderCase {
        const char* name;
        bool per_source;  // registered with the source as destination
    };
    const SenderCase cases[] = {{"per source", true}, {"host-wide", false}};
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        register_callback(c.per_source ? &source : nullptr);
        ASSERT_EQ(call(&source, DG_CONTROL, DAT_CUSTOMBASE, fake_source::kSendXferReadyThread, nullptr),
                  TWRC_SUCCESS);
        // The sending thread has ended, and the host made no call since.
        const auto notices = received();
        ASSERT_EQ(notices.size(), ++expected);
        EXPECT_EQ(notices.back().msg, MSG_XFERREADY);
        EXPECT_EQ(notices.back().origin_id, source.Id);
        EXPECT_EQ(notices.back().dest_id, m_host.Id);
        EXPECT_FALSE(notices.back().on_test_thread);
        const auto log = notice_log();
        EXPECT_EQ(log.delivered, expected);
        EXPECT_EQ(log.route, platform::dsm::kRouteCallback);
        EXPECT_FALSE(log.sent_on_host_thread);
        EXPECT_FALSE(log.delivered_on_host_thread);

        // Nothing was kept back for a later call.
        TW_CAPABILITY capability{};
        call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability);
        EXPECT_EQ(received().size(), expected);
    }
}

TEST_F(DsmTest, NoticeFromAnotherThreadArrivesAtProcessEvent) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_CUSTOMBASE, fake_source::kSendXferReadyThread, nullptr),
              TWRC_SUCCESS);
    unsigned char message_record[48] = {};
    TW_EVENT event{message_record, MSG_NULL};
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
    const auto log = notice_log();
    EXPECT_EQ(log.route, platform::dsm::kRouteProcessEvent);
    EXPECT_FALSE(log.sent_on_host_thread);
    EXPECT_TRUE(log.delivered_on_host_thread);
}

TEST_F(DsmTest, WaitingNoticesKeepTheirOrderWhenACallbackArrives) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_CUSTOMBASE, fake_source::kSendXferReadyThread, nullptr),
              TWRC_SUCCESS);
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_CUSTOMBASE, fake_source::kSendCloseRequest, nullptr), TWRC_SUCCESS);
    register_callback(nullptr);
    const auto notices = received();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].msg, MSG_XFERREADY);
    EXPECT_EQ(notices[1].msg, MSG_CLOSEDSREQ);
    EXPECT_TRUE(notices[0].on_test_thread);
    EXPECT_TRUE(notices[1].on_test_thread);
}

}  // namespace
}  // namespace dsm_test
