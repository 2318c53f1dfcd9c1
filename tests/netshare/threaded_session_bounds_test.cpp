// The scan server serves one client at a time, so it bounds how long one
// may hold it: the open request within the login deadline of the accept,
// every later request within the request deadline of its first byte. A
// client that misses either is dropped and the next one is served at once.
// The log tells each session's peer, login and end, never a password, and
// counts a flood of repeated lines instead of writing each.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "devices/netclient/net/wire_codec.h"
#include "interfaces/status.h"
#include "netshare/message_log.h"
#include "tests/netshare/netshare_test_support.h"
#include "tests/netshare/scan_server_fixture.h"

namespace {

using namespace netshare_test;

constexpr int kLoginMs = 1000;
constexpr int kRequestMs = 400;

class SessionBounds : public ScanServerFixture {
protected:
    netshare::ServerSettings settings() const override {
        netshare::ServerSettings s = loopback_settings();
        s.login_timeout_ms = kLoginMs;
        s.request_timeout_ms = kRequestMs;
        // Longer than every gap of a drip: only the whole deadline stops it.
        s.transfer_timeout_ms = 5000;
        return s;
    }
    void SetUp() override {
        netshare::set_message_sink([this](const std::string& text) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_lines.push_back(text);
        });
        ScanServerFixture::SetUp();
    }
    void TearDown() override {
        ScanServerFixture::TearDown();
        netshare::set_message_sink(nullptr);
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }
    size_t lines_with(const std::string& part) {
        size_t n = 0;
        for (const std::string& line : lines())
            n += line.find(part) != std::string::npos;
        return n;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct HoldCase {
    const char* name;
    Holding how;
};

TEST_F(SessionBounds, AClientThatDoesNotLogInIsDroppedAndTheNextServedAtOnce) {
    const HoldCase cases[] = {
        {"idle", Holding::Idle},
        {"two bytes of a code", Holding::TwoBytesOfACode},
        {"a byte every 300 ms", Holding::Drip},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HoldOutcome outcome = hold_then_serve(port(), c.how, 300, 5000, m_firewire, "Alice", "s3cret!", data_port());
        EXPECT_GE(outcome.held_ms, kLoginMs - 50);
        EXPECT_LT(outcome.held_ms, kLoginMs + 700);
        // The drop and the answer are seen on two client threads, so the
        // answer may be noticed a scheduling slice before the drop.
        EXPECT_GE(outcome.served_after_ms, -kObservationSlackMs);
        EXPECT_LT(outcome.served_after_ms, 1000);
        EXPECT_EQ(outcome.served_status, 0);
    }
    EXPECT_EQ(lines_with("ended after 1 s: no login within 1000 ms"), 3u);
    expect_serving();
}

TEST_F(SessionBounds, ALoggedInClientMayIdleButNotStallInsideARequest) {
    struct StallCase {
        const char* name;
        std::vector<uint8_t> start;  // the request's first bytes, then nothing
    };
    const StallCase cases[] = {
        {"two bytes of a code", {0x00, 0x00}},
        {"a frame request cut inside its record", {0x00, 0x00, 0x07, 0xD5, 0, 0, 0, 10, 1, 2, 3}},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        ASSERT_EQ(open_alice(client), 0);
        // Idle for longer than the request deadline: the session goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kRequestMs));
        ASSERT_EQ(client.simple(net::wire::ReserveScanner), std::optional<int32_t>(0));
        const uint32_t before = m_server->sessions_ended();
        ASSERT_TRUE(client.send(c.start.data(), c.start.size()));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.closed_by_server(3000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kRequestMs + 600));
        ASSERT_TRUE(session_ended_after(before));
        EXPECT_FALSE(m_server->scanner_open());
    }
    EXPECT_EQ(lines_with("the request was not complete within 400 ms"), 2u);
    expect_serving();
}

TEST_F(SessionBounds, TheLogTellsPeerLoginAndEndButNeverThePassword) {
    {
        Client client;
        ASSERT_TRUE(client.connect(port()));
        EXPECT_EQ(client.open_until_data(m_firewire, "alice", "Guess-0815"), status::kInvalidPassword);
        EXPECT_TRUE(client.closed_by_server());
    }
    {
        Client client;
        ASSERT_TRUE(client.connect(port()));
        // A name that tries to start a line of its own.
        EXPECT_EQ(client.open_until_data(m_firewire, "x\nLogin ok", "pw"), status::kInvalidUser);
    }
    expect_serving();
    ASSERT_TRUE(eventually([&] { return lines_with("the client released the scanner") == 1; }));
    const std::pair<std::string, size_t> want[] = {
        {"Session from 127.0.0.1 began", 3},
        // The stored spelling of the account, the code, no password.
        {"Login from 127.0.0.1 as \"Alice\": refused, wrong password (-63)", 1},
        {"Session from 127.0.0.1 ended after 0 s: login refused (-63)", 1},
        {"Login from 127.0.0.1 as \"x\\x0ALogin ok\": refused, unknown user (-62)", 1},
        {"Session from 127.0.0.1 ended after 0 s: login refused (-62)", 1},
        {"Login from 127.0.0.1 as \"Alice\": accepted", 1},
        {"Session from 127.0.0.1 ended after 0 s: the client released the scanner", 1},
    };
    for (const auto& [line, count] : want)
        EXPECT_EQ(lines_with(line), count) << line;
    for (const std::string& line : lines()) {
        EXPECT_EQ(line.find("Guess-0815"), std::string::npos) << line;
        EXPECT_EQ(line.find("s3cret!"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

TEST_F(SessionBounds, TwoHundredWrongPasswordsLeaveAFewLinesAndTheirCount) {
    for (int i = 0; i < 200; ++i) {
        Client client;
        ASSERT_TRUE(client.connect(port()));
        ASSERT_EQ(client.open_until_data(m_firewire, "Alice", "guess" + std::to_string(i)), status::kInvalidPassword);
    }
    ASSERT_TRUE(eventually([&] { return m_server->sessions_ended() >= 200; }));
    const std::string refused = "Login from 127.0.0.1 as \"Alice\": refused, wrong password (-63)";
    EXPECT_EQ(lines_with(refused), 3u);
    EXPECT_LT(lines().size(), 12u);
    netshare::flush_repeated_messages();
    EXPECT_EQ(lines_with("Repeated 197 more times within 60 s: " + refused), 1u);
}

}  // namespace
