// The discovery responder over UDP on loopback: one datagram per local
// scanner in the discovery form with this machine's address and name,
// whatever the request's filter says, and a clean stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

class Discovery : public ::testing::Test {
protected:
    void start(SystemFolder& folder) {
        (void)folder;
        netshare::register_program_strings();
        m_thread = std::thread([this] { m_result = m_responder.Start(); });
        ASSERT_TRUE(eventually([this] { return m_responder.bound_port() != 0; }));
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_socket, 0);
    }
    void TearDown() override {
        m_responder.Stop();
        if (m_thread.joinable())
            m_thread.join();
        EXPECT_EQ(m_result, 0);
        if (m_socket >= 0)
            ::close(m_socket);
        netshare::set_message_sink(nullptr);
    }
    void request(uint32_t vendor) {
        ScannerListFilter filter{};
        filter.VendorId = vendor;
        const net::wire::ScannerListFilterBytes bytes = net::wire::encode_scanner_list_filter(filter);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_responder.bound_port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Replies until none comes within quiet_ms.
    std::vector<std::vector<uint8_t>> replies(int quiet_ms = 500) {
        std::vector<std::vector<uint8_t>> got;
        for (;;) {
            pollfd wait{m_socket, POLLIN, 0};
            if (::poll(&wait, 1, quiet_ms) <= 0)
                return got;
            std::vector<uint8_t> datagram(512);
            const ssize_t n = ::recv(m_socket, datagram.data(), datagram.size(), 0);
            if (n < 0)
                return got;
            datagram.resize(static_cast<size_t>(n));
            got.push_back(datagram);
        }
    }

    netshare::CDiscoveryResponder m_responder{0, "127.0.0.1", 10};
    std::thread m_thread;
    int32_t m_result = -1;
    int m_socket = -1;
};

TEST_F(Discovery, EveryLocalScannerIsAnsweredWhateverTheFilter) {
    SystemFolder folder;
    start(folder);
    const std::vector<ScannerListRecord> local = local_scanners();
    ASSERT_EQ(local.size(), 2u);
    const netshare::HostIdentity host = netshare::this_host();
    request(0x4242);  // a vendor no local scanner has
    const std::vector<std::vector<uint8_t>> got = replies();
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), 192u);
        ScannerListRecord record{};
        net::wire::decode_scanner_list_record(got[i].data(), net::wire::RecordChannel::Discovery, &record);
        EXPECT_EQ(record.ConnectionType, local[i].ConnectionType);
        EXPECT_EQ(uint64_t{record.UniqueId}, uint64_t{local[i].UniqueId});
        EXPECT_STREQ(record.ProductText, local[i].ProductText);
        EXPECT_EQ(netshare::field_text(record.ServerAddress, 32), host.address);
        EXPECT_EQ(netshare::field_text(record.ServerHostName, 32), host.host_name.substr(0, 31));
    }
    // The connection type travels big-endian.
    EXPECT_EQ(got[0][3], 100);
    EXPECT_EQ(got[0][0], 0);
}

TEST_F(Discovery, WithoutTheChooserEachRequestReportsAndNothingIsSent) {
    SystemFolder folder(false);
    std::vector<std::string> messages;
    std::mutex mutex;
    netshare::set_message_sink([&](const std::string& text) {
        std::lock_guard<std::mutex> guard(mutex);
        messages.push_back(text);
    });
    start(folder);
    request(0);
    request(0);
    EXPECT_TRUE(replies(300).empty());
    EXPECT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return messages.size() == 2;
    }));
}

TEST_F(Discovery, StoppingWhileWaitingEndsTheLoop) {
    SystemFolder folder;
    start(folder);
    EXPECT_EQ(m_responder.Stop(), 0);
    m_thread.join();
    EXPECT_EQ(m_result, 0);
}

}  // namespace
