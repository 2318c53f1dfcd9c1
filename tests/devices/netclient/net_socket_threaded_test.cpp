#include "devices/netclient/net/net_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "socket_test_support.h"

namespace {

using net::CNetSocket;
using net_test::LoopbackPair;

constexpr auto kDeadline = std::chrono::seconds(10);

struct ReceiveResult {
    int32_t result;
    int32_t length;
};

std::future<ReceiveResult> receive_async(CNetSocket& socket, std::vector<uint8_t>& buffer,
                                         std::atomic<bool>& started) {
    return std::async(std::launch::async, [&socket, &buffer, &started] {
        int32_t length = static_cast<int32_t>(buffer.size());
        started = true;
        const int32_t result = socket.Receive(buffer.data(), &length);
        return ReceiveResult{result, length};
    });
}

// Waits for a receive that a step of the manual clock should have ended.
// Should the wait have missed the step, moves the clock far enough that
// the receive ends before the future is dropped.
bool ended_after_step(std::future<ReceiveResult>& done) {
    const bool woke = done.wait_for(kDeadline) == std::future_status::ready;
    if (!woke)
        platform::Clock::advance(1000000);
    return woke;
}

TEST(NetSocketThreaded, CloseFromAnotherThreadWakesABlockedReceive) {
    struct CloseCase {
        const char* name;
        bool client_side;
    };
    const CloseCase cases[] = {{"client Shutdown", true}, {"server CloseData", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        ASSERT_TRUE(net_test::connect_pair(pair));
        CNetSocket& waiting = c.client_side ? pair.client : pair.server;
        std::vector<uint8_t> buffer(8);
        std::atomic<bool> started{false};
        auto done = receive_async(waiting, buffer, started);
        ASSERT_TRUE(net_test::eventually([&] { return started.load(); }));
        // Let the receive reach its wait; without limit it would sit there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_NE(done.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        if (c.client_side)
            EXPECT_FALSE(pair.client.Shutdown());
        else
            EXPECT_EQ(pair.server.CloseData(), 0);
        ASSERT_EQ(done.wait_for(kDeadline), std::future_status::ready);
        const ReceiveResult r = done.get();
        EXPECT_EQ(r.result, -100);
        EXPECT_EQ(r.length, -52);
    }
}

TEST(NetSocketThreaded, CloseListenerWakesABlockedAccept) {
    CNetSocket server;
    ASSERT_EQ(server.Listen(1, 0, "127.0.0.1"), 0);
    std::atomic<bool> started{false};
    auto done = std::async(std::launch::async, [&] {
        started = true;
        return server.Accept(1);
    });
    ASSERT_TRUE(net_test::eventually([&] { return started.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.CloseListener());
    ASSERT_EQ(done.wait_for(kDeadline), std::future_status::ready);
    EXPECT_EQ(done.get(), CNetSocket::kInvalidSocket);
}

TEST(NetSocketThreaded, LargeMessageGoesOutWholeInOneSend) {
    LoopbackPair pair;
    ASSERT_TRUE(net_test::connect_pair(pair));
    // Far beyond the socket buffers, so the send completes in many parts.
    std::vector<uint8_t> message(3 * 1024 * 1024 + 7);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    auto sent = std::async(std::launch::async, [&] {
        int32_t length = static_cast<int32_t>(message.size());
        const int32_t result = pair.client.Send(message.data(), &length);
        return ReceiveResult{result, length};
    });
    std::vector<uint8_t> got(message.size());
    int32_t length = static_cast<int32_t>(got.size());
    pair.server.set_receive_timeout(10000);
    EXPECT_EQ(pair.server.Receive(got.data(), &length), 0);
    ASSERT_EQ(sent.wait_for(kDeadline), std::future_status::ready);
    const ReceiveResult s = sent.get();
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.length, static_cast<int32_t>(message.size()));
    EXPECT_EQ(got, message);
}

TEST(NetSocketThreaded, ReceiveTimeOutFollowsAManualClock) {
    LoopbackPair pair;
    ASSERT_TRUE(net_test::connect_pair(pair));
    platform::ScopedClock clock(platform::ClockMode::Manual);
    pair.client.set_receive_timeout(1000);
    std::vector<uint8_t> buffer(4);
    std::atomic<bool> started{false};
    auto done = receive_async(pair.client, buffer, started);
    ASSERT_TRUE(net_test::eventually([&] { return started.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    platform::Clock::advance(999);
    EXPECT_NE(done.wait_for(std::chrono::milliseconds(50)), std::future_status::ready);
    platform::Clock::advance(1);
    EXPECT_TRUE(ended_after_step(done));
    EXPECT_EQ(done.get().result, -100);
}

// A peer that trickles a byte in before each wait runs out is still held
// to the deadline of the whole receive.
TEST(NetSocketThreaded, AReceiveDeadlineBoundsTheWholeReceiveOfATrickle) {
    LoopbackPair pair;
    ASSERT_TRUE(net_test::connect_pair(pair));
    platform::ScopedClock clock(platform::ClockMode::Manual);
    pair.server.set_receive_timeout(1000);
    pair.server.set_receive_deadline(platform::Clock::now_ms() + 1500);
    std::vector<uint8_t> buffer(4);
    std::atomic<bool> started{false};
    auto done = receive_async(pair.server, buffer, started);
    ASSERT_TRUE(net_test::eventually([&] { return started.load(); }));
    for (int i = 0; i < 3; ++i) {
        const uint8_t byte = static_cast<uint8_t>(0x41 + i);
        int32_t one = 1;
        ASSERT_EQ(pair.client.Send(&byte, &one), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_NE(done.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
        platform::Clock::advance(i < 2 ? 600 : 299);
    }
    EXPECT_NE(done.wait_for(std::chrono::milliseconds(50)), std::future_status::ready);
    platform::Clock::advance(1);
    EXPECT_TRUE(ended_after_step(done));
    EXPECT_EQ(done.get().result, -100);
    EXPECT_EQ(pair.server.last_receive_end(), net::ReceiveEnd::TimedOut);
    EXPECT_EQ(buffer[2], 0x43) << "the bytes that came are kept";

    // Past the deadline nothing is waited for; without one the receive
    // completes, and a peer that goes tells so.
    int32_t length = 1;
    EXPECT_EQ(pair.server.Receive(buffer.data(), &length), -100);
    pair.server.set_receive_deadline(0);
    const uint8_t byte = 0x44;
    int32_t one = 1;
    ASSERT_EQ(pair.client.Send(&byte, &one), 0);
    length = 1;
    EXPECT_EQ(pair.server.Receive(buffer.data(), &length), 0);
    EXPECT_EQ(pair.server.last_receive_end(), net::ReceiveEnd::Complete);
    EXPECT_FALSE(pair.client.Shutdown());
    length = 1;
    EXPECT_EQ(pair.server.Receive(buffer.data(), &length), -100);
    EXPECT_EQ(pair.server.last_receive_end(), net::ReceiveEnd::PeerClosed);
}

}  // namespace
