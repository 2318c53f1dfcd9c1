// QVNetworkChooser's discovery against responders on loopback: the filter
// goes out in its wire form to the configured address, and every answer
// becomes a record carrying the address it came from.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devices/netclient/net/wire_records.h"
#include "interfaces/scanner_list.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "platform/win/unique_handle.h"

extern "C" {
int32_t QVcGetScannerList(ScannerListFilter*, ScannerListRecord**, int16_t*);
int32_t QVcReleaseScannerList(ScannerListRecord**);
}

namespace {

using namespace net::wire;

platform::UniqueFd udp_socket(const char* address, uint16_t port) {
    platform::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &local.sin_addr);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        fd.reset();
    return fd;
}

uint16_t port_of(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// Answers one discovery datagram: each reply is sent from the socket of
// its own loopback address, in order.
class Responder {
public:
    struct Reply {
        const char* from;            // a 127.x address
        std::vector<uint8_t> bytes;  // one datagram
    };

    explicit Responder(std::vector<Reply> replies) : m_replies(std::move(replies)) {
        m_listen = udp_socket("127.0.0.1", 0);
        for (const Reply& r : m_replies)
            m_senders.push_back(udp_socket(r.from, 0));
        m_thread = std::thread([this] { run(); });
    }
    ~Responder() {
        if (m_thread.joinable())
            m_thread.join();
    }

    uint16_t port() const { return port_of(m_listen.get()); }
    // What the responder received, once it has sent its replies.
    const std::vector<uint8_t>& received() {
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    void run() {
        pollfd fds{m_listen.get(), POLLIN, 0};
        if (::poll(&fds, 1, 5000) != 1)
            return;
        uint8_t buffer[512];
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t n =
            ::recvfrom(m_listen.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&client), &length);
        if (n <= 0)
            return;
        m_received.assign(buffer, buffer + n);
        for (size_t i = 0; i < m_replies.size(); ++i)
            ::sendto(m_senders[i].get(), m_replies[i].bytes.data(), m_replies[i].bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&client), sizeof client);
    }

    std::vector<Reply> m_replies;
    platform::UniqueFd m_listen;
    std::vector<platform::UniqueFd> m_senders;
    std::vector<uint8_t> m_received;
    std::thread m_thread;
};

std::vector<uint8_t> reply_for(const char* product, uint32_t further_id) {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_SCSI;
    r.UniqueId = 4;
    r.FurtherId = further_id;
    std::strcpy(r.VendorText, "NELO");
    std::strcpy(r.ProductText, product);
    std::strcpy(r.ServerAddress, "192.0.2.77");  // what the server thinks it is
    std::strcpy(r.ServerHostName, "sharer");
    const auto bytes = encode_scanner_list_record(r, RecordChannel::Discovery);
    return {bytes.begin(), bytes.end()};
}

class NetworkChooser : public ::testing::Test {
protected:
    void point_at(uint16_t port) {
        ASSERT_TRUE(m_folder.write_file("NetScan.ini", "[NetScan]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=" +
                                                           std::to_string(port) + "\n"));
    }
    // One discovery with the caller's count; the records found.
    std::vector<ScannerListRecord> discover(int16_t limit = 0, ScannerListFilter filter = {}) {
        ScannerListRecord* list = nullptr;
        int16_t count = limit;
        EXPECT_EQ(QVcGetScannerList(&filter, &list, &count), 0);
        if (count <= 0 || list == nullptr)
            return {};
        return std::vector<ScannerListRecord>(list, list + count);
    }
    void TearDown() override { QVcReleaseScannerList(nullptr); }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
};

TEST_F(NetworkChooser, NoAnswerGivesAnEmptyListAfterOneTimeOutAndThePause) {
    const platform::UniqueFd silent = udp_socket("127.0.0.1", 0);
    point_at(port_of(silent.get()));
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    const uint64_t before = platform::Clock::now_ms();
    ASSERT_EQ(QVcGetScannerList(&filter, &list, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_GE(platform::Clock::now_ms() - before, 800u);
}

TEST_F(NetworkChooser, EachAnswerIsARecordWithItsSendersAddress) {
    Responder responder({{"127.0.0.2", reply_for("LUMORA 525", 5)}, {"127.0.0.3", reply_for("LUMORA 800", 6)}});
    point_at(responder.port());
    ScannerListFilter filter{};
    filter.NetworkFlag = 1;
    filter.ConnectionType = 102;
    filter.VendorId = 0x1A5E;
    std::strcpy(filter.ProductExclude, "510");
    const ScannerListFilter before = filter;
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    ASSERT_EQ(QVcGetScannerList(&filter, &list, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].ProductText, "LUMORA 525");
    EXPECT_STREQ(list[0].ServerAddress, "127.0.0.2");
    EXPECT_STREQ(list[0].ServerHostName, "sharer");
    EXPECT_EQ(+list[0].FurtherId, 5u);
    EXPECT_EQ(+list[0].UniqueId, 4u);
    EXPECT_EQ(static_cast<void*>(list[0].Credentials), nullptr);
    EXPECT_STREQ(list[1].ServerAddress, "127.0.0.3");
    EXPECT_EQ(+list[1].FurtherId, 6u);

    EXPECT_EQ(0, std::memcmp(&filter, &before, sizeof filter));
    const std::vector<uint8_t>& sent = responder.received();
    ASSERT_EQ(sent.size(), 80u);
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 4, sent.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 102, 0, 0, 0x1A, 0x5E}));
    EXPECT_STREQ(reinterpret_cast<const char*>(&sent[48]), "510");
}

TEST_F(NetworkChooser, ACountOfOneKeepsTheFirstAnswer) {
    Responder responder({{"127.0.0.2", reply_for("FIRST", 1)}, {"127.0.0.3", reply_for("SECOND", 2)}});
    point_at(responder.port());
    const auto list = discover(1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].ProductText, "FIRST");
}

TEST_F(NetworkChooser, ADatagramOfAnotherSizeEndsTheCollection) {
    std::vector<uint8_t> longer = reply_for("TOO LONG", 3);
    longer.push_back(0);
    Responder responder({{"127.0.0.2", reply_for("KEPT", 1)},
                         {"127.0.0.3", longer},
                         {"127.0.0.4", reply_for("AFTER", 2)}});
    point_at(responder.port());
    const auto list = discover();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].ProductText, "KEPT");
}

TEST_F(NetworkChooser, TextsThatFillTheirFieldsEndInsideThem) {
    std::vector<uint8_t> full = reply_for("", 1);
    for (size_t offset : {28u, 60u, 124u, 156u})
        std::memset(full.data() + offset, 'W', 32);
    Responder responder({{"127.0.0.2", full}});
    point_at(responder.port());
    const auto list = discover();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::string(list[0].VendorText), std::string(31, 'W'));
    EXPECT_EQ(std::string(list[0].ProductText), std::string(31, 'W'));
    EXPECT_EQ(std::string(list[0].ServerHostName), std::string(31, 'W'));
    EXPECT_EQ(std::string(list[0].InstanceTail), std::string(31, 'W'));
}

TEST_F(NetworkChooser, ReleaseEmptiesTheListAndIsHarmlessTwice) {
    Responder responder({{"127.0.0.2", reply_for("ONE", 1)}});
    point_at(responder.port());
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    ASSERT_EQ(QVcGetScannerList(&filter, &list, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(QVcReleaseScannerList(&list), 0);
    EXPECT_EQ(QVcReleaseScannerList(&list), 0);
}

}  // namespace
