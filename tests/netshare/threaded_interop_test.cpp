// The sharing program and the network modules of a using machine, both on
// loopback: the network chooser finds the scanners by discovery, and the
// network client module opens one with the default account and scans it,
// byte for byte as the scanner gives it locally.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "netshare/message_log.h"
#include "netshare/netshare_service.h"
#include "netshare/server_settings.h"
#include "platform/win/library.h"
#include "tests/netshare/netshare_test_support.h"

namespace {

using namespace netshare_test;

// Shared by the read callback and the waiting test; the mutex guards every other member, and done
// is signalled once finished is set.
struct AsyncCollector {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<int32_t> states;
    std::vector<uint8_t> data;
    bool finished = false;
};
// The callback has no parameter for a caller's context, so it finds its collector here. It must be
// set before an asynchronous read starts and stay valid until the last callback.
AsyncCollector* g_collector = nullptr;

// Bytes are copied out during the call because the read buffer is smaller than the image and has
// to be filled again.
void collect(uint8_t* data, int32_t length, int32_t state) {
    std::lock_guard<std::mutex> guard(g_collector->mutex);
    g_collector->states.push_back(state);
    if (length > 0)
        g_collector->data.insert(g_collector->data.end(), data, data + length);
    // Any state other than started or data ends the read, errors included, so a failed read wakes
    // the test at once and shows in the last state.
    if (state != QVD_READ_STARTED && state != QVD_READ_DATA) {
        g_collector->finished = true;
        g_collector->done.notify_all();
    }
}

// The cast checks nothing: Proc must match the exported function's real signature. A null address
// stays null, which the tests assert against before calling.
template <typename Proc>
Proc entry(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(platform::GetProcAddress(module, name));
}

// Runs the sharing service in this process and gives the client modules their ports and addresses
// through ini files in a temporary system folder.
class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.copy_library("libQVNetScan.so"));
        ASSERT_TRUE(m_folder.copy_library("libQVNetworkChooser.so"));
        // Free ports are looked up for each test. Commands and data go over TCP and discovery over
        // UDP, so each port is searched for with its own socket type.
        ASSERT_TRUE(m_folder.folder().write_file(
            "NetScan.ini", "[NetScan]\nCommandPort=" + std::to_string(free_port(SOCK_STREAM)) +
                               "\nDataPort=" + std::to_string(free_port(SOCK_STREAM)) +
                               "\nDiscoveryPort=" + std::to_string(free_port(SOCK_DGRAM)) +
                               "\nDiscoveryAddress=127.0.0.1\nDiscoveryTimeout=400\n"));
        ASSERT_TRUE(m_folder.folder().write_file("QVNetworkUI.ini", "[NetworkUI]\nBindAddress=127.0.0.1\n"));
        // The settings are read here, so the ini files must already be written.
        m_service = std::make_unique<netshare::NetShareService>(netshare::read_server_settings());
        m_service->start();
        // start() returns before the ports are open; a client that tried now could find nobody
        // listening.
        ASSERT_TRUE(eventually([this] {
            return m_service->server().listening_port() != 0 && m_service->responder().bound_port() != 0;
        }));
    }
    void TearDown() override { m_service->stop(); }

    // Declared before the service and therefore destroyed after it, so the folder outlasts its
    // user.
    SystemFolder m_folder;
    std::unique_ptr<netshare::NetShareService> m_service;
};

TEST_F(Interop, TheNetworkModulesFindOpenAndScanASharedScanner) {
    // The module is asked for by its Windows name, although the file copied in SetUp is
    // libQVNetworkChooser.so; the platform layer finds the one from the other.
    HMODULE chooser = platform::LoadLibraryA("QVNetworkChooser.dll");
    ASSERT_NE(chooser, nullptr);
    auto get = entry<QVcGetScannerListProc>(chooser, "QVcGetScannerList");
    auto release_list = entry<QVcReleaseScannerListProc>(chooser, "QVcReleaseScannerList");
    ASSERT_TRUE(get && release_list);
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    ASSERT_EQ(get(&filter, &list, &count), 0);
    ASSERT_EQ(count, 2);
    // Taken by value, since the list is released and the chooser unloaded before the record is
    // used to open the scanner.
    ScannerListRecord record = list[0];
    EXPECT_STREQ(record.ServerAddress, "127.0.0.1");
    EXPECT_EQ(record.ConnectionType, QV_CONNECTION_IEEE1394);
    (void)release_list(&list);
    platform::FreeLibrary(chooser);

    HMODULE module = platform::LoadLibraryA("QVNetScan.dll");
    ASSERT_NE(module, nullptr);
    auto create = entry<QVdCreateScannerObjectProc>(module, "QVdCreateScannerObject");
    auto release = entry<QVdReleaseScannerObjectProc>(module, "QVdReleaseScannerObject");
    auto set = entry<QVdSetScanFrameParameterProc>(module, "QVdSetScanFrameParameter");
    auto scan = entry<QVdScanProc>(module, "QVdScan");
    auto status = entry<QVdGetStatusProc>(module, "QVdGetStatus");
    auto read = entry<QVdRawReadProc>(module, "QVdRawRead");
    auto read_async = entry<QVdRawReadAsyncProc>(module, "QVdRawReadAsync");
    ASSERT_TRUE(create && release && set && scan && status && read && read_async);

    // Name and password differ from the accepted ones only in which of them has the capital
    // letter, so this fails unless case is compared.
    CredentialBlock wrong{};
    std::strcpy(wrong.UserName, "Hoven");
    std::strcpy(wrong.Password, "hoven");
    record.Credentials = &wrong;
    uint32_t handle = 0;
    EXPECT_EQ(create(&handle, &record), -63);

    CredentialBlock credentials{};
    std::strcpy(credentials.UserName, "hoven");
    std::strcpy(credentials.Password, "Hoven");
    // The record holds only a pointer, so the block must live at least until create() returns.
    record.Credentials = &credentials;
    ASSERT_EQ(create(&handle, &record), 0);
    EXPECT_EQ(handle, 10u);

    for (const uint8_t mode : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(mode == 1 ? "colour" : "line art");
        // At one bit per pixel, 64 pixels fill eight whole bytes, so the line art rows need no
        // padding; the colour frame has an odd width of 45.
        ScanFrameParameters frame = frame_for(1200, 2400, mode == 1 ? 45 : 64, 29, 150, mode);
        // set() takes a pointer it may write through, so the expected image is computed from the
        // frame as it was asked for.
        const ScanFrameParameters asked = frame;
        ASSERT_EQ(set(handle, &frame), 0);
        ASSERT_EQ(scan(handle, 0), 0);
        uint8_t ready = 0;
        uint32_t ready_length = 1;
        ASSERT_EQ(status(handle, 3, &ready, &ready_length), 0);
        const std::vector<uint8_t> want = expected_chart(asked);
        std::vector<uint8_t> got(want.size());
        // Carries the buffer's size in and the number of bytes read out; a short read shows up in
        // the comparison below.
        uint32_t length = static_cast<uint32_t>(got.size());
        ASSERT_EQ(read(handle, got.data(), &length, QVD_DATA_IMAGE), 0);
        EXPECT_EQ(length, got.size());
        EXPECT_EQ(got, want);
    }

    // The same frame read asynchronously over the data connection.
    ScanFrameParameters frame = frame_for(1200, 2400, 40, 30, 100, 2);
    const ScanFrameParameters asked = frame;
    ASSERT_EQ(set(handle, &frame), 0);
    ASSERT_EQ(scan(handle, 0), 0);
    AsyncCollector collector;
    // Set before the read starts, because the first callback can come from another thread before
    // read_async() returns.
    g_collector = &collector;
    // Room for 6 of the 30 lines: 240 bytes for an image of 1200, so the data needs at least five
    // buffers.
    std::vector<uint8_t> buffer(40 * 6);
    ASSERT_EQ(read_async(handle, buffer.data(), 40 * 6, 40 * 30, QVD_DATA_IMAGE, &collect), 0);
    {
        std::unique_lock<std::mutex> lock(collector.mutex);
        // The predicate covers a read that ended before the wait began, and the 20 seconds keep a
        // lost callback from hanging the test.
        ASSERT_TRUE(collector.done.wait_for(lock, std::chrono::seconds(20), [&] { return collector.finished; }));
        EXPECT_EQ(collector.states.front(), QVD_READ_STARTED);
        EXPECT_EQ(collector.states.back(), QVD_READ_FINISHED);
        EXPECT_EQ(collector.data, expected_chart(asked));
    }
    EXPECT_EQ(release(&handle), 0);
    // Cleared only after the scanner is released, and before the collector on this stack goes
    // away.
    g_collector = nullptr;
    platform::FreeLibrary(module);
}

}  // namespace

namespace {

using namespace netshare_test;

// The port is really occupied by a listening socket, so the scan server's own start fails while
// discovery, on another port, has to come up regardless.
TEST(ServiceStart, AServerPortInUseIsReportedAndDiscoveryRunsOn) {
    SystemFolder folder;
    std::mutex mutex;
    std::vector<std::string> messages;
    netshare::set_message_sink([&](const std::string& text) {
        std::lock_guard<std::mutex> guard(mutex);
        messages.push_back(text);
    });
    // Something else already listens on the command port.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    // The port stays zero, which makes bind() choose a free one.
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    // Overwrites local with the address actually bound. Its port is in network byte order, hence
    // the ntohs() below.
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&local), &length), 0);

    netshare::ServerSettings settings = loopback_settings();
    settings.net.command_port = ntohs(local.sin_port);
    settings.data_folder = folder.user_path() + "NetShare/";
    {
        netshare::NetShareService service(settings);
        service.start();
        // The failure does not come back from start(); it is seen only as a message, which may
        // arrive later.
        EXPECT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return !messages.empty();
        }));
        EXPECT_TRUE(eventually([&] { return service.responder().bound_port() != 0; }));
        // The service is stopped and destroyed inside this block, while the sink and the variables
        // it refers to still exist.
        service.stop();
    }
    ::close(holder);
    netshare::set_message_sink(nullptr);
    // Read without the lock, as the service is gone and the sink removed. Exactly one message
    // means that the failure is reported once and discovery adds none of its own.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Network Scanning: The scan server could not be started. Other computers cannot use the "
                           "scanners of this computer.");
}

}  // namespace
