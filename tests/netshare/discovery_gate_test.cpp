// What the discovery responder answers, decided without a socket: the
// request's form, the senders it never answers, and the rates per sender
// and in all, on times the test gives.
#include "netshare/discovery_gate.h"

#include <gtest/gtest.h>

#include "devices/netclient/net/wire_records.h"
#include "netshare/discovery_request.h"

namespace {

using netshare::DropReason;

TEST(DiscoveryRequest, TheFilterIsKeptOnlyFromAWellFormedRequest) {
    ScannerListFilter sent{};
    sent.NetworkFlag = 1;
    sent.ConnectionType = QV_CONNECTION_USB;
    sent.VendorId = 0x1A5E;
    const net::wire::ScannerListFilterBytes bytes = net::wire::encode_scanner_list_filter(sent);
    ScannerListFilter got{};
    ASSERT_EQ(netshare::check_discovery_request(bytes.data(), bytes.size(), &got), netshare::DatagramVerdict::Request);
    EXPECT_EQ(got.ConnectionType, QV_CONNECTION_USB);
    EXPECT_EQ(got.VendorId, 0x1A5Eu);

    // The size is judged by the datagram's length on the wire, not by the
    // bytes kept of it.
    ScannerListFilter untouched{};
    untouched.ProductId = 77;
    EXPECT_EQ(netshare::check_discovery_request(bytes.data(), 192, &untouched), netshare::DatagramVerdict::WrongSize);
    EXPECT_EQ(netshare::check_discovery_request(bytes.data(), 79, &untouched), netshare::DatagramVerdict::WrongSize);
    net::wire::ScannerListFilterBytes product = bytes;
    std::fill(product.begin() + 48, product.end(), 'P');
    EXPECT_EQ(netshare::check_discovery_request(product.data(), product.size(), &untouched),
              netshare::DatagramVerdict::Malformed);
    EXPECT_EQ(untouched.ProductId, 77u);
}

struct SenderCase {
    const char* name;
    uint32_t address;
    uint16_t port;
    bool answered;
};

TEST(DiscoverySenders, NoAnswerGoesBackInOrToEveryone) {
    const uint16_t own_port = 6008;
    const auto this_machine = [](uint32_t address) { return address == 0x7F000001u || address == 0xC0A80005u; };
    const SenderCase cases[] = {
        {"a chooser elsewhere", 0xC0A80017u, 40001, true},
        {"a chooser on this machine", 0x7F000001u, 40001, true},
        {"another responder's port elsewhere", 0xC0A80017u, own_port, true},
        {"this responder through loopback", 0x7F000001u, own_port, false},
        {"this responder through its interface", 0xC0A80005u, own_port, false},
        {"port 0", 0xC0A80017u, 0, false},
        {"address 0", 0, 40001, false},
        {"a multicast group", 0xE0000001u, 40001, false},
        {"the limited broadcast", 0xFFFFFFFFu, 40001, false},
    };
    for (const SenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(netshare::answerable_sender(c.address, c.port, own_port, this_machine), c.answered);
    }
}

TEST(DiscoveryRates, EachSenderHasABurstThenARate) {
    netshare::DiscoveryLimits limits;
    limits.source_burst = 2;
    limits.source_interval_ms = 100;
    limits.total_burst = 100;
    netshare::RequestGate gate(limits, 1000);
    DropReason reason = DropReason::kCount;
    EXPECT_TRUE(gate.admit(7, 1000, &reason));
    EXPECT_TRUE(gate.admit(7, 1000, &reason));
    EXPECT_FALSE(gate.admit(7, 1099, &reason));
    EXPECT_EQ(reason, DropReason::SenderRate);
    EXPECT_TRUE(gate.admit(8, 1099, &reason)) << "another sender has its own burst";
    EXPECT_TRUE(gate.admit(7, 1100, &reason));
    EXPECT_FALSE(gate.admit(7, 1150, &reason));
    // A long pause earns back the burst, never more.
    EXPECT_TRUE(gate.admit(7, 60000, &reason));
    EXPECT_TRUE(gate.admit(7, 60000, &reason));
    EXPECT_FALSE(gate.admit(7, 60000, &reason));
}

TEST(DiscoveryRates, AllSendersTogetherMeetTheTotalRate) {
    netshare::DiscoveryLimits limits;
    limits.total_burst = 5;
    limits.total_interval_ms = 10;
    netshare::RequestGate gate(limits, 0);
    DropReason reason = DropReason::kCount;
    int admitted = 0;
    for (uint32_t sender = 1; sender <= 20; ++sender)
        admitted += gate.admit(sender, 0, &reason);
    EXPECT_EQ(admitted, 5);
    EXPECT_EQ(reason, DropReason::TotalRate);
    EXPECT_TRUE(gate.admit(21, 10, &reason));
    EXPECT_FALSE(gate.admit(22, 19, &reason));
}

TEST(DiscoveryRates, TheSenderHeardFromLongestAgoMakesRoom) {
    netshare::DiscoveryLimits limits;
    limits.source_burst = 1;
    limits.source_interval_ms = 1000000;
    limits.tracked_sources = 3;
    netshare::RequestGate gate(limits, 0);
    DropReason reason = DropReason::kCount;
    EXPECT_TRUE(gate.admit(1, 0, &reason));
    EXPECT_TRUE(gate.admit(2, 1, &reason));
    EXPECT_TRUE(gate.admit(3, 2, &reason));
    EXPECT_FALSE(gate.admit(1, 3, &reason));  // 1 is now the most recent
    EXPECT_TRUE(gate.admit(4, 4, &reason));   // 2 goes
    EXPECT_EQ(gate.tracked(), 3u);
    EXPECT_FALSE(gate.admit(1, 5, &reason)) << "a sender still remembered keeps its spent burst";
    EXPECT_FALSE(gate.admit(3, 6, &reason));
    EXPECT_TRUE(gate.admit(2, 7, &reason)) << "a forgotten sender starts afresh";
}

TEST(DiscoveryDrops, TheReportNamesEachReasonThatOccurred) {
    netshare::DropCounts counts;
    EXPECT_EQ(counts.describe(), "");
    counts.add(DropReason::Busy);
    counts.add(DropReason::WrongSize);
    counts.add(DropReason::WrongSize);
    EXPECT_EQ(counts.total(), 3u);
    EXPECT_EQ(counts.describe(), "2 not of a request's size, 1 with every reply thread busy");
}

}  // namespace
