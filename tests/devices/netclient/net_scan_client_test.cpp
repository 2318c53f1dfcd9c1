// QVNetScan's entry points against a sharing server on loopback: every
// request reaches the server's device module with its arguments intact and
// every reply comes back into the caller's areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_device.h"
#include "interfaces/device_module.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"
#include "socket_test_support.h"
#include "test_share_server.h"

extern "C" {
// Declared by hand, and C linkage leaves parameter types out of the symbol, so a signature that
// differs from the definition could still link. Keep them in step with it.
int32_t QVdCreateScannerObject(uint32_t*, ScannerListRecord*);
int32_t QVdReleaseScannerObject(uint32_t*);
int32_t QVdReserveScanner(uint32_t);
int32_t QVdReleaseScanner(uint32_t);
int32_t QVdSetScanFrameParameter(uint32_t, ScanFrameParameters*);
int32_t QVdScan(uint32_t, uint32_t);
int32_t QVdRawRead(uint32_t, uint8_t*, uint32_t*, uint32_t);
int32_t QVdRawReadAsync(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback);
int32_t QVdGetScannerCapabilities(uint32_t, ScannerCapabilities*);
int32_t QVdSetStatus(uint32_t, uint32_t, void*, uint32_t);
int32_t QVdGetStatus(uint32_t, uint32_t, uint8_t*, uint32_t*);
int32_t QVdRawWrite(uint32_t, void*, uint32_t*, uint32_t);
int32_t QVdSendCommand(uint32_t, uint32_t, DriverCommandRecord*);
int32_t QVdStopIO(uint32_t);
int32_t QVnGetCalibrationModule(uint32_t, uint16_t*);
}

namespace {

using net_test::FakeDevice;
using net_test::TestShareServer;

constexpr auto kDeadline = std::chrono::seconds(10);

// What the notification thread handed to the callback.
struct Frames {
    // Guards the three fields below, which the notification thread fills while the test thread
    // waits or reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> states;
    std::vector<uint8_t> data;
    bool saw_null_finish = false;

    // The callback has no context argument, so it finds its recorder through this single instance.
    static Frames& get() {
        static Frames frames;
        return frames;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(mutex);
        states.clear();
        data.clear();
        saw_null_finish = false;
    }
    // Counts callbacks of any state since the last clear, not bytes. False means that the deadline
    // passed first.
    bool wait_for(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kDeadline, [&] { return states.size() >= count; });
    }
};

// Copies the data out before returning, since the buffer has room for one chunk only, and wakes
// the waiting test after letting the lock go.
void on_frame(uint8_t* data, int32_t length, int32_t state) {
    Frames& f = Frames::get();
    {
        std::lock_guard<std::mutex> guard(f.mutex);
        f.states.push_back(state);
        if (state == QVD_READ_DATA && data != nullptr)
            f.data.insert(f.data.end(), data, data + length);
        if (state == QVD_READ_FINISHED && data == nullptr && length == 0)
            f.saw_null_finish = true;
    }
    f.changed.notify_all();
}

// Gives each test a fresh fake device, a sharing server that calls it, and a NetScan.ini written
// from that server's settings. Record and credentials start with values the server accepts; open()
// is left to the test, so that it can change them, restart the server or script the fake first.
class NetScanClient : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDevice::reset();
        Frames::get().clear();
        start_server({});
        std::strcpy(m_credentials.UserName, "scan");  // the name is matched without case
        std::strcpy(m_credentials.Password, "pw");
        m_record.ConnectionType = QV_CONNECTION_SCSI;
        m_record.UniqueId = 5;
        m_record.FurtherId = 0x01020304;
        std::strcpy(m_record.VendorText, "NELO");
        std::strcpy(m_record.ServerAddress, "127.0.0.1");
        std::strcpy(m_record.ServerHostName, "sharer");
        m_record.Credentials = &m_credentials;
    }
    void TearDown() override {
        // The release also runs for tests that never opened or whose connection has already gone,
        // so its result is not checked.
        uint32_t handle = m_handle;
        QVdReleaseScannerObject(&handle);
        // The server goes before the fake, because it calls into the fake through the procs.
        m_server.reset();
        FakeDevice::reset();
    }
    void start_server(net_test::ServerOptions options) {
        // The old server is destroyed before the new one starts, and the settings file is
        // rewritten so that the next open finds the new one.
        m_server.reset();
        m_server = std::make_unique<TestShareServer>(FakeDevice::procs(), std::move(options));
        ASSERT_TRUE(m_server->start());
        ASSERT_TRUE(m_folder.write_file("NetScan.ini", m_server->settings()));
    }
    void open() {
        ASSERT_EQ(QVdCreateScannerObject(&m_handle, &m_record), 0);
        ASSERT_EQ(m_handle, 10u);
    }

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
    std::unique_ptr<TestShareServer> m_server;
    CredentialBlock m_credentials{};
    ScannerListRecord m_record{};
    uint32_t m_handle = 0;
};

TEST_F(NetScanClient, OpenHandsTheRecordToTheServersModuleAndLeavesTheCallersAlone) {
    const ScannerListRecord before = m_record;
    const CredentialBlock credentials_before = m_credentials;
    open();
    const FakeDevice& d = FakeDevice::get();
    EXPECT_EQ(+d.record.FurtherId, 0x01020304u);
    EXPECT_EQ(+d.record.UniqueId, 5u);
    EXPECT_STREQ(d.record.ServerHostName, "sharer");
    EXPECT_EQ(0, std::memcmp(&m_record, &before, sizeof before));
    EXPECT_EQ(0, std::memcmp(&m_credentials, &credentials_before, sizeof credentials_before));
}

TEST_F(NetScanClient, LoginFailuresEndTheConnection) {
    struct Case {
        const char* user;
        const char* password;
        int32_t status;
    };
    // A known user with a wrong password gives -63; an unknown user gives -62, although the
    // password is the one that works for scan.
    const Case cases[] = {{"scan", "wrong", -63}, {"nobody", "pw", -62}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        std::strcpy(m_credentials.UserName, c.user);
        std::strcpy(m_credentials.Password, c.password);
        uint32_t handle = 77;
        EXPECT_EQ(QVdCreateScannerObject(&handle, &m_record), c.status);
        EXPECT_EQ(handle, 77u);
        EXPECT_EQ(QVdReserveScanner(10), -52);
    }
    // Not even create was called, so the server turns a failed login away before it reaches the
    // device module.
    EXPECT_TRUE(FakeDevice::get().calls.empty());
}

TEST_F(NetScanClient, NothingListeningGives51AndAChangedCodeIsRetriedOnce) {
    const uint16_t port = m_server->command_port();
    m_server.reset();
    ScannerListRecord before = m_record;
    uint32_t handle = 0;
    EXPECT_EQ(QVdCreateScannerObject(&handle, &m_record), -51) << "port " << port;
    EXPECT_EQ(0, std::memcmp(&m_record, &before, sizeof before));

    start_server({});
    // A non-zero create result reaches the caller unchanged, but only after one more try: request
    // 2001 is counted twice, for the first attempt and a single repeat.
    FakeDevice::get().create_result = 7;
    EXPECT_EQ(QVdCreateScannerObject(&handle, &m_record), 7);
    const auto requests = m_server->requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 2001u), 2);
}

TEST_F(NetScanClient, FrameScanAndSimpleRequestsArriveIntact) {
    open();
    ScanFrameParameters frame{};
    frame.UpperLeftX = 1500;
    frame.ResolutionX = 600;
    frame.ResolutionY = 1200;
    frame.OutsideModules[2] = 0x34;
    frame.OutsideModules[3] = 0x12;
    uint8_t trailing[3] = {9, 8, 7};
    frame.TrailingData = trailing;
    frame.TrailingDataLength = 3;
    // The trailing block's pointer and length are part of the comparison, so the client may not
    // leave values of its own in the caller's frame.
    const ScanFrameParameters before = frame;
    ASSERT_EQ(QVdSetScanFrameParameter(m_handle, &frame), 0);
    EXPECT_EQ(0, std::memcmp(&frame, &before, sizeof frame));
    ASSERT_EQ(QVdScan(m_handle, QVD_SCAN_PREVIEW), 0);
    FakeDevice::get().reserve_result = 2;
    EXPECT_EQ(QVdReserveScanner(m_handle), 2);  // passed through; the connection stays
    EXPECT_EQ(QVdReleaseScanner(m_handle), 0);
    EXPECT_EQ(QVdStopIO(m_handle), 0);
    const FakeDevice& d = FakeDevice::get();
    EXPECT_EQ(d.frame.ResolutionY, 1200);
    EXPECT_EQ(d.frame.OutsideModules[2], 0x34);
    EXPECT_EQ(d.trailing, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(d.scan_flags, QVD_SCAN_PREVIEW);
    // The ordinals follow the calls above: create, set frame, scan, reserve, release, stop. A
    // request served twice or out of turn would show here.
    EXPECT_EQ(d.calls, (std::vector<uint32_t>{1, 5, 6, 3, 4, 14}));
}

TEST_F(NetScanClient, RawReadDeliversTheDataAndIsAcknowledged) {
    open();
    std::vector<uint8_t> buffer(1031, 0xEE);
    uint32_t length = 1000;
    ASSERT_EQ(QVdRawRead(m_handle, buffer.data(), &length, QVD_DATA_CALIBRATION), 0);
    EXPECT_EQ(length, 1000u);
    // byte_at rises by 7 per position and repeats only after 256, so data lost or shifted by less
    // than that give a mismatch.
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(buffer[i], FakeDevice::byte_at(i)) << i;
    EXPECT_EQ(buffer[1000], 0xEE);
    EXPECT_EQ(FakeDevice::get().read_type, QVD_DATA_CALIBRATION);

    // Fewer bytes than asked, and a read of none: the length follows, and
    // the server saw each acknowledgement (the next request is answered).
    FakeDevice::get().deliver_at_most = 31;
    length = 500;
    ASSERT_EQ(QVdRawRead(m_handle, buffer.data(), &length, 0), 0);
    EXPECT_EQ(length, 31u);
    length = 0;
    ASSERT_EQ(QVdRawRead(m_handle, buffer.data(), &length, 0), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(QVdReleaseScanner(m_handle), 0);
}

TEST_F(NetScanClient, ARawReadReplyLongerThanAskedIsRefused) {
    net_test::ServerOptions options;
    // The answer is 5 bytes longer than the 40 asked for. The client has to refuse it: the length
    // stays 40, the 24 bytes past the area keep their fill, and the next call gives -52 because
    // the connection was given up.
    options.raw_read_overrun = 5;
    start_server(options);
    open();
    std::vector<uint8_t> buffer(64, 0xEE);
    uint32_t length = 40;
    EXPECT_EQ(QVdRawRead(m_handle, buffer.data(), &length, 0), -52);
    EXPECT_EQ(length, 40u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 40, buffer.end()), std::vector<uint8_t>(24, 0xEE));
    EXPECT_EQ(QVdReserveScanner(m_handle), -52);
}

TEST_F(NetScanClient, RawReadFailureShutsTheConnection) {
    open();
    // A failed raw read closes the connection, whereas a non-zero reserve result leaves it open.
    // The caller still gets the module's -8; the -52 comes from the call after it.
    FakeDevice::get().raw_read_result = -8;
    uint8_t buffer[16];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(QVdRawRead(m_handle, buffer, &length, 0), -8);
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(QVdReserveScanner(m_handle), -52);
}

TEST_F(NetScanClient, AsynchronousReadComesThroughTheDataConnection) {
    open();
    std::vector<uint8_t> chunk(97);
    ASSERT_EQ(QVdRawReadAsync(m_handle, chunk.data(), 97, 1000, 0, &on_frame), 0);
    // started, 11 chunks (10 of 97, one of 30), finished
    ASSERT_TRUE(Frames::get().wait_for(13));
    Frames& f = Frames::get();
    std::lock_guard<std::mutex> guard(f.mutex);
    EXPECT_EQ(f.states.front(), QVD_READ_STARTED);
    EXPECT_EQ(f.states.back(), QVD_READ_FINISHED);
    ASSERT_EQ(f.data.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(f.data[i], FakeDevice::byte_at(i)) << i;
}

TEST_F(NetScanClient, FramesTooLongForTheChunkAreDroppedAsAFailedRead) {
    open();
    std::vector<uint8_t> chunk(8, 0xEE);
    std::vector<uint8_t> fence(64, 0x5C);
    // This read sets the chunk size to 8 and yields three callbacks: started, one chunk, finished.
    // They are cleared so that only the frames sent by hand are counted.
    ASSERT_EQ(QVdRawReadAsync(m_handle, chunk.data(), 8, 8, 0, &on_frame), 0);
    ASSERT_TRUE(Frames::get().wait_for(3));  // the fake's own read
    Frames::get().clear();
    // 40 bytes do not fit a chunk of 8, so the callback gets QVD_READ_FAILED and no data. The
    // small frame arriving intact afterwards shows that the 40 bytes were still taken off the
    // connection.
    const std::vector<uint8_t> big(40, 0x11);
    ASSERT_TRUE(m_server->send_frame(QVD_READ_DATA, big.data(), 40));
    const uint8_t small[2] = {0x21, 0x22};
    ASSERT_TRUE(m_server->send_frame(QVD_READ_DATA, small, 2));
    ASSERT_TRUE(Frames::get().wait_for(2));
    Frames& f = Frames::get();
    std::lock_guard<std::mutex> guard(f.mutex);
    EXPECT_EQ(f.states, (std::vector<int32_t>{QVD_READ_FAILED, QVD_READ_DATA}));
    EXPECT_EQ(f.data, (std::vector<uint8_t>{0x21, 0x22}));
    EXPECT_EQ(fence, std::vector<uint8_t>(64, 0x5C));
}

TEST_F(NetScanClient, LosingTheDataConnectionFinishesTheReadOnce) {
    open();
    std::vector<uint8_t> chunk(16);
    ASSERT_EQ(QVdRawReadAsync(m_handle, chunk.data(), 16, 16, 0, &on_frame), 0);
    ASSERT_TRUE(Frames::get().wait_for(3));
    Frames::get().clear();
    m_server->close_data();
    ASSERT_TRUE(Frames::get().wait_for(1));
    // A second finish could come after the wait for one has ended; the pause gives it time to
    // arrive before the list is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Frames& f = Frames::get();
    std::lock_guard<std::mutex> guard(f.mutex);
    EXPECT_EQ(f.states, (std::vector<int32_t>{QVD_READ_FINISHED}));
    EXPECT_TRUE(f.saw_null_finish);
}

TEST_F(NetScanClient, CapabilitiesComeBackWithTheCallersExtraBlockKept) {
    ScannerCapabilities& served = FakeDevice::get().caps;
    served.FlatbedWidth = 850;
    served.Network52 = 0x0102030405060708ull;
    served.ResolutionCountX = 2;
    served.ResolutionsX[1] = 600;
    std::memcpy(served.ProductId, "LUMORA 525      ", 16);
    open();
    uint8_t extra[4];
    ScannerCapabilities caps;
    // With every byte preset, a field the reply does not fill would keep 0xEE; Reserved27 reading
    // 0 shows that it was overwritten.
    std::memset(&caps, 0xEE, sizeof caps);
    // A pointer from the server's side means nothing here, so the caller's own pointer and length
    // have to be in place after the reply is taken. Only the address is compared; the contents of
    // extra are not read.
    caps.ExtraData = extra;
    caps.ExtraDataLength = 4;
    ASSERT_EQ(QVdGetScannerCapabilities(m_handle, &caps), 0);
    EXPECT_EQ(caps.FlatbedWidth, 850);
    EXPECT_EQ(+caps.Network52, +served.Network52);
    EXPECT_EQ(caps.ResolutionsX[1], 600);
    EXPECT_EQ(caps.Reserved27, 0);
    EXPECT_EQ(static_cast<void*>(caps.ExtraData), static_cast<void*>(extra));
    EXPECT_EQ(caps.ExtraDataLength, 4u);
}

TEST_F(NetScanClient, StatusValuesTravelAndTheCallersValueStays) {
    open();
    // The value arrives in memory order, low byte first: 0x00C0FFEE becomes EE FF C0 00.
    uint32_t value = 0x00C0FFEE;
    ASSERT_EQ(QVdSetStatus(m_handle, 44, &value, 4), 0);
    EXPECT_EQ(value, 0x00C0FFEEu);
    const FakeDevice& d = FakeDevice::get();
    EXPECT_EQ(d.set_status_id, 44u);
    EXPECT_EQ(d.set_status_data, (std::vector<uint8_t>{0xEE, 0xFF, 0xC0, 0x00}));

    FakeDevice::get().status_answer = {0x78, 0x56, 0x34, 0x12};
    // The area goes both ways: its 1, 2, 3, 4 reach the module before the answer replaces them.
    uint8_t out[4] = {1, 2, 3, 4};
    uint32_t length = 4;
    ASSERT_EQ(QVdGetStatus(m_handle, 3, out, &length), 0);
    EXPECT_EQ(d.get_status_type, 3u);
    EXPECT_EQ(d.get_status_in, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));

    // A non-zero status from this call leaves the connection usable, which the release that
    // follows confirms.
    FakeDevice::get().get_status_result = 5;
    EXPECT_EQ(QVdGetStatus(m_handle, 2, out, &length), 5);
    EXPECT_EQ(QVdReleaseScanner(m_handle), 0);
}

TEST_F(NetScanClient, AStatusAnswerLongerThanTheAreaIsRefused) {
    open();
    // The fake copies 3 of the 9 bytes but reports a length of 9. The client has to reject that
    // before it writes anything, so area and length stay as they were.
    FakeDevice::get().status_answer = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t area[3] = {0xAA, 0xAA, 0xAA};
    uint8_t fence[8];
    std::memset(fence, 0x5C, sizeof fence);
    uint32_t length = 3;
    EXPECT_EQ(QVdGetStatus(m_handle, 9, area, &length), -52);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::vector<uint8_t>(area, area + 3), (std::vector<uint8_t>{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(std::vector<uint8_t>(fence, fence + 8), std::vector<uint8_t>(8, 0x5C));
}

TEST_F(NetScanClient, RawWriteAndCommandsRoundTrip) {
    open();
    uint8_t gamma[5] = {0x25, 1, 2, 3, 4};
    uint32_t length = sizeof gamma;
    FakeDevice::get().write_answer = 4;
    FakeDevice::get().write_answer_set = true;
    ASSERT_EQ(QVdRawWrite(m_handle, gamma, &length, QVD_DATA_GAMMA), 0);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(FakeDevice::get().written, std::vector<uint8_t>(gamma, gamma + 5));
    EXPECT_EQ(FakeDevice::get().write_type, QVD_DATA_GAMMA);

    uint32_t cell16 = 1;
    uint32_t cell24 = 2;
    char text[] = "lamp";
    ScanFrameParameters frame{};
    // InOut20 stays null, so the fake sees two cells. A frame is set because the encoder refuses a
    // command without one.
    DriverCommandRecord command{};
    command.InOut16 = &cell16;
    command.InOut24 = &cell24;
    command.Text = text;
    command.Frame = &frame;
    ASSERT_EQ(QVdSendCommand(m_handle, 809, &command), 0);
    EXPECT_EQ(FakeDevice::get().command_code, 809u);
    EXPECT_EQ(FakeDevice::get().command_cells, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(FakeDevice::get().command_text, "lamp");
    EXPECT_EQ(cell16, 101u);
    EXPECT_EQ(cell24, 102u);
    EXPECT_EQ(command.LineCount, 0x1234);
    EXPECT_STREQ(text, "lamp");
}

TEST_F(NetScanClient, CalibrationModuleFillsExactly262Bytes) {
    open();
    // 132 words are 264 bytes, one word more than the 262 the call fills, so area[131] must stay
    // untouched.
    uint16_t area[132];
    std::memset(area, 0xEE, sizeof area);
    ASSERT_EQ(QVnGetCalibrationModule(m_handle, area), 0);
    EXPECT_EQ(area[0], 0x1A5E);
    EXPECT_STREQ(reinterpret_cast<const char*>(area + 1), "QVCalib.dll");
    EXPECT_EQ(area[131], 0xEEEE);  // beyond the 262 bytes
    EXPECT_EQ(QVdReleaseScanner(m_handle), 0);  // no status word was left behind
}

TEST_F(NetScanClient, ReleaseEndsTheSessionAndPausesTwoSeconds) {
    open();
    std::vector<uint8_t> chunk(16);
    ASSERT_EQ(QVdRawReadAsync(m_handle, chunk.data(), 16, 16, 0, &on_frame), 0);
    ASSERT_TRUE(Frames::get().wait_for(3));
    const uint64_t before = platform::Clock::now_ms();
    // A copy, because m_handle is needed afterwards to show that the number no longer names a
    // connection.
    uint32_t handle = m_handle;
    EXPECT_EQ(QVdReleaseScannerObject(&handle), 0);
    EXPECT_GE(platform::Clock::now_ms() - before, 2000u);
    // The server may notice the end of the session a little later, so the count is polled instead
    // of read once.
    EXPECT_TRUE(net_test::eventually([&] { return m_server->sessions_ended() == 1; }));
    const auto& calls = FakeDevice::get().calls;
    EXPECT_EQ(calls.back(), 2u);
    EXPECT_EQ(QVdReserveScanner(m_handle), -52);
    // Cleared so that open() checks a handle given out anew and not the number left from the first
    // session.
    m_handle = 0;
    // A second open after the release is served as before.
    open();
}

}  // namespace
