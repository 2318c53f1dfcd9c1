// The discovery responder over UDP on loopback: one datagram per local
// scanner in the discovery form with this machine's address and name,
// whatever the request's filter says; nothing for a datagram that is not a
// request or comes from where no answer may go; bursts from many senders
// at once answered at most once each; and a clean stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/discovery_responder.h"
#include "netshare/host_identity.h"
#include "netshare/loc_text.h"
#include "netshare/message_log.h"
#include "netshare/nud_records.h"
#include "tests/netshare/netshare_test_support.h"

namespace {

using namespace netshare_test;
using netshare::DropReason;

// The responder's blocking Start() runs on m_thread while the test body plays the clients. The
// test talks to it by datagrams on port(), by its counters and by the logged messages. m_result
// belongs to that thread until it has been joined.
class Discovery : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so the real one is known only after the thread has
    // bound it. Until then bound_port() is 0, and a test that sent earlier would have nowhere to
    // send to.
    void start(SystemFolder& folder, const netshare::DiscoveryLimits& limits = {}) {
        (void)folder;
        netshare::register_program_strings();
        m_responder = std::make_unique<netshare::CDiscoveryResponder>(0, "127.0.0.1", limits);
        m_thread = std::thread([this] { m_result = m_responder->Start(); });
        ASSERT_TRUE(eventually([this] { return m_responder->bound_port() != 0; }));
    }
    // Stop() makes Start() return, the join then makes m_result readable, and the sink goes last
    // because its lambda uses this fixture's members. A test may already have stopped and joined
    // by itself; joinable() is then false.
    void TearDown() override {
        if (m_responder)
            m_responder->Stop();
        if (m_thread.joinable())
            m_thread.join();
        EXPECT_EQ(m_result, 0);
        netshare::set_message_sink(nullptr);
    }
    uint16_t port() const { return m_responder->bound_port(); }
    // Called before start(), so that messages logged while starting are kept too. Other threads
    // may log while the test reads, hence the lock on both sides.
    void keep_messages() {
        netshare::set_message_sink([this](const std::string& text) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_messages.push_back(text);
        });
    }
    // The copy is made under the lock, so callers can loop over it while more messages arrive.
    std::vector<std::string> messages() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }

    std::unique_ptr<netshare::CDiscoveryResponder> m_responder;
    std::thread m_thread;
    // Stays -1 until Start() returns, so the check for 0 in TearDown cannot pass on a value nobody
    // wrote.
    int32_t m_result = -1;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

TEST_F(Discovery, EveryLocalScannerIsAnsweredWhateverTheFilter) {
    SystemFolder folder;
    start(folder);
    // Replies are compared with this list by index, so their order counts as well as their
    // content.
    const std::vector<ScannerListRecord> local = local_scanners();
    ASSERT_EQ(local.size(), 2u);
    const netshare::HostIdentity host = netshare::this_host();
    Requester requester;
    ASSERT_TRUE(requester.send_request(port(), 0x4242));  // a vendor no local scanner has
    const std::vector<std::vector<uint8_t>> got = requester.replies(500);
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < got.size(); ++i) {
        // A fatal check, because the decoder gets only a pointer and would read past a shorter
        // datagram.
        ASSERT_EQ(got[i].size(), 192u);
        ScannerListRecord record{};
        net::wire::decode_scanner_list_record(got[i].data(), net::wire::RecordChannel::Discovery, &record);
        EXPECT_EQ(record.ConnectionType, local[i].ConnectionType);
        EXPECT_EQ(uint64_t{record.UniqueId}, uint64_t{local[i].UniqueId});
        EXPECT_STREQ(record.ProductText, local[i].ProductText);
        EXPECT_EQ(netshare::field_text(record.ServerAddress, 32), host.address);
        // The field has 32 bytes including the terminator, so a host name of 40 characters arrives
        // as its first 31.
        EXPECT_EQ(netshare::field_text(record.ServerHostName, 32), host.host_name.substr(0, 31));
    }
    // The connection type travels big-endian.
    EXPECT_EQ(got[0][3], 100);
    // 100 as a big-endian 32-bit number is 0, 0, 0, 100; in the other order the 100 would stand in
    // byte 0.
    EXPECT_EQ(got[0][0], 0);
}

TEST_F(Discovery, WithoutTheChooserEachRequestReportsAndNothingIsSent) {
    SystemFolder folder(false);
    keep_messages();
    start(folder);
    Requester requester;
    ASSERT_TRUE(requester.send_request(port()));
    ASSERT_TRUE(requester.send_request(port()));
    EXPECT_TRUE(requester.replies(300).empty());
    // Two requests must give two messages. Nothing is removed from the list, so a message logged
    // while starting would count as well.
    EXPECT_TRUE(eventually([&] { return messages().size() == 2; }));
}

TEST_F(Discovery, OnlyADatagramOfARequestsSizeAndFormIsAnswered) {
    SystemFolder folder;
    start(folder);
    int sender = 1;
    for (const DatagramCase& c : datagram_cases(2)) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytes_answered(port(), c.datagram, "127.0.2." + std::to_string(sender++)), c.answered_bytes);
    }
    // Six, two and one account for nine datagrams; a case added to datagram_cases() changes one of
    // these counts.
    EXPECT_EQ(m_responder->dropped(DropReason::WrongSize), 6u);
    EXPECT_EQ(m_responder->dropped(DropReason::Malformed), 2u);
    EXPECT_EQ(m_responder->admitted_requests(), 1u);
}

TEST_F(Discovery, BurstsFromManySendersAreAnsweredAtMostOnceEachAndListedOnce) {
    SystemFolder folder;
    start(folder);
    uint8_t network = 10;
    for (const int burst : {2, 10, 100}) {
        SCOPED_TRACE(std::to_string(burst) + " requests at once");
        // The counters run on over the responder's life, so each burst is measured as a
        // difference.
        const uint32_t admitted_before = m_responder->admitted_requests();
        const uint32_t listings_before = m_responder->listings();
        // Every burst uses a new network number, so no sender has used up its allowance in an
        // earlier round. At least 2, 10 and 10 answers are required for bursts of 2, 10 and 100.
        const BurstOutcome outcome = send_burst(port(), burst, network++, 2);
        EXPECT_EQ(outcome.partial, 0u);
        // Ten reply threads are free when a burst begins.
        EXPECT_GE(outcome.answered, static_cast<size_t>(std::min(burst, 10)));
        const uint32_t admitted = m_responder->admitted_requests() - admitted_before;
        // Drops happen before admission: a request once admitted must be answered.
        EXPECT_EQ(outcome.answered, admitted);
        // One listing serves the requests of a burst.
        EXPECT_LE(m_responder->listings() - listings_before, 2u);
        // The next round relies on all reply threads being free again; leftovers from this one
        // could push its answers below the minimum.
        ASSERT_TRUE(eventually([this] { return m_responder->reply_threads() == 0; }));
    }
    // Whatever was dropped was dropped for a limit, and a sender that comes
    // afterwards is answered in full.
    EXPECT_EQ(m_responder->dropped(DropReason::WrongSize) + m_responder->dropped(DropReason::Malformed) +
                  m_responder->dropped(DropReason::Unanswerable),
              0u);
    // Network 20 is unused so far, as the loop took 10 to 12.
    EXPECT_EQ(send_burst(port(), 1, 20, 2).answered, 1u);
}

TEST_F(Discovery, OneSenderIsAnsweredAFewTimesThenAtItsRate) {
    SystemFolder folder;
    netshare::DiscoveryLimits limits;
    // Three requests pass at once and later ones at one per 400 ms, so the twelve below must all
    // be sent within that time for the counts to hold.
    limits.source_burst = 3;
    limits.source_interval_ms = 400;
    start(folder, limits);
    Requester requester("127.0.3.1");
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(requester.send_request(port()));
    // Three admitted requests times two scanners give six datagrams; the other nine requests are
    // dropped.
    EXPECT_EQ(requester.replies(300).size(), 3u * 2);
    EXPECT_EQ(m_responder->dropped(DropReason::SenderRate), 9u);
    // Another sender is not held back by this one.
    EXPECT_EQ(send_burst(port(), 1, 21, 2).answered, 1u);
    // Longer than the 400 ms interval, so the sender has earned at least one more request.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    ASSERT_TRUE(requester.send_request(port()));
    EXPECT_EQ(requester.replies(300).size(), 2u);
}

TEST_F(Discovery, ARequestForgedFromTheResponderItselfGetsNoReply) {
    SystemFolder folder;
    start(folder);
    // Picked by position; the check of the name fails if the table is reordered, before a
    // different datagram is sent.
    const DatagramCase request = datagram_cases(2)[3];
    ASSERT_EQ(request.name, "80 bytes");
    if (!send_forged(INADDR_LOOPBACK, port(), INADDR_LOOPBACK, port(), request.datagram))
        GTEST_SKIP() << "no raw socket for a forged sender here";
    // No reply will come to wait for, so the counter shows when the datagram has been handled.
    ASSERT_TRUE(eventually([this] { return m_responder->dropped(DropReason::Unanswerable) == 1; }));
    // A forged multicast sender is refused the same way.
    ASSERT_TRUE(send_forged(0xE0000001u, 4000, INADDR_LOOPBACK, port(), request.datagram));
    ASSERT_TRUE(eventually([this] { return m_responder->dropped(DropReason::Unanswerable) == 2; }));
    // Checked before the genuine request below, which raises the count to one.
    EXPECT_EQ(m_responder->admitted_requests(), 0u);
    // The responder still answers a real requester.
    EXPECT_EQ(send_burst(port(), 1, 22, 2).answered, 1u);
}

TEST_F(Discovery, DropsAreLoggedNowAndThenWithTheirReasons) {
    SystemFolder folder;
    keep_messages();
    netshare::DiscoveryLimits limits;
    limits.report_interval_ms = 200;
    // With one request allowed, the second of the two below is over the rate. The three stray
    // datagrams fail on size first and do not use up that allowance.
    limits.source_burst = 1;
    start(folder, limits);
    Requester requester("127.0.4.1");
    const uint8_t stray[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(requester.send(port(), stray, sizeof stray));
    ASSERT_TRUE(requester.send_request(port()));
    ASSERT_TRUE(requester.send_request(port()));
    std::string report;
    // All four drops are expected in one report, so the responder must gather them over the
    // interval and not log the first one alone.
    ASSERT_TRUE(eventually([&] {
        for (const std::string& m : messages())
            if (m.find("Discovery dropped") != std::string::npos)
                report = m;
        return !report.empty();
    }));
    EXPECT_NE(report.find("dropped 4 datagrams"), std::string::npos) << report;
    EXPECT_NE(report.find("3 not of a request's size"), std::string::npos) << report;
    EXPECT_NE(report.find("1 over a sender's rate"), std::string::npos) << report;
    // Without further drops nothing more is logged.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The pause before this covers two report intervals of 200 ms, time enough for a repeated or
    // empty report to show up.
    size_t reports = 0;
    for (const std::string& m : messages())
        reports += m.find("Discovery dropped") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

TEST_F(Discovery, StoppingWhileWaitingEndsTheLoop) {
    SystemFolder folder;
    start(folder);
    EXPECT_EQ(m_responder->Stop(), 0);
    // Joining here orders the thread's write of m_result before the read below, and leaves
    // TearDown only a second Stop() to make.
    m_thread.join();
    EXPECT_EQ(m_result, 0);
}

}  // namespace
