// The scan server over real loopback sockets, serving the simulated
// scanners through the real device modules: login outcomes, one client at
// a time, scans equal to local ones, and a server that keeps serving after
// every kind of misbehaving client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "devices/netclient/net/wire_codec.h"
#include "interfaces/status.h"
#include "netshare/async_read.h"
#include "netshare/loc_text.h"
#include "netshare/message_log.h"
#include "netshare/scan_server.h"
#include "netshare/scanner_id.h"
#include "platform/win/library.h"
#include "platform/win/named_lock.h"
#include "tests/netshare/fake_device_module.h"
#include "tests/netshare/netshare_test_support.h"
#include "tests/netshare/scan_server_fixture.h"

namespace {

using netshare::kPermissionManage;
using netshare::kPermissionScan;
using namespace netshare_test;

// Drives a server inside the test process through client sockets, so a test can see both the
// replies and the server's own state, such as scanner_open() and sessions_ended(). Most tests log
// in, send one kind of request or misbehaviour, and then check that the session has ended and the
// next client is served. The server handles one session at a time, so a session must end before
// another login is answered. Shared settings in m_state are changed under its lock because the
// server uses them too. A second fixture below swaps in fake device modules to test how a module
// is chosen.
class ScanServer : public ScanServerFixture {};

// One login attempt: scsi selects the m_scsi record instead of m_firewire, and expected is the
// status that answers the open request, before the data connection.
struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
    bool scsi;
    int32_t expected;
};

TEST_F(ScanServer, LoginOutcomes) {
    // The statuses show the order of the checks. "ALICE" finds the account Alice and fails on the
    // password, so the name is matched without regard to case, while "Mallory" fails on the name
    // already. Carol and Bob pass both and fail on their rights.
    const LoginCase cases[] = {
        {"wrong password, name in other case", "ALICE", "S3CRET!", false, status::kInvalidPassword},
        {"unknown user", "Mallory", "s3cret!", false, status::kInvalidUser},
        {"no Scan right", "Carol", "carol", false, status::kAccessDenied},
        {"scanner not shared with the user", "Bob", "bob-pw", false, status::kAccessDenied},
        {"SCSI takes the first scanner record", "alice", "s3cret!", true, 0},
        {"shared, name in other case", "aLiCe", "s3cret!", false, 0},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        ASSERT_TRUE(client.connect(port()));
        // The login is done in two halves, because a refused one ends here and has no data
        // connection to make.
        const int32_t result = client.open_until_data(c.scsi ? m_scsi : m_firewire, c.user, c.password);
        EXPECT_EQ(result, c.expected);
        if (c.expected != 0) {
            EXPECT_TRUE(client.closed_by_server());
            continue;
        }
        EXPECT_EQ(client.finish_open(c.scsi ? m_scsi : m_firewire, m_server->data_port()), 0);
        EXPECT_TRUE(m_server->scanner_open());
        // The accepted session has to be ended before the next case, whose client would otherwise
        // wait behind it.
        EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
        EXPECT_TRUE(client.closed_by_server());
    }
}

TEST_F(ScanServer, ShareAllSharesWithEveryAccountButKeepsTheLoginCheck) {
    {
        // The server is already running and shares m_state, so the change is made under the lock.
        std::lock_guard<std::mutex> guard(m_state.lock);
        m_state.share_all = true;
    }
    // Bob with his right password was denied this scanner in the list above and is let in here.
    // The other three outcomes must stay as they were.
    const LoginCase cases[] = {
        {"unknown user", "Mallory", "x", false, status::kInvalidUser},
        {"wrong password", "Bob", "guess", false, status::kInvalidPassword},
        {"no Scan right", "Carol", "carol", false, status::kAccessDenied},
        {"not on the list, shared by share all", "Bob", "bob-pw", false, 0},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        ASSERT_TRUE(client.connect(port()));
        EXPECT_EQ(client.open_until_data(m_firewire, c.user, c.password), c.expected);
    }
}

TEST_F(ScanServer, NoAccountLogsInWhileTheUserFileIsRefused) {
    std::vector<std::string> lines;
    std::mutex mutex;
    netshare::set_message_sink([&](const std::string& text) {
        // The sink may be called from the server's side while the test runs, so the lines are
        // collected under a mutex.
        std::lock_guard<std::mutex> guard(mutex);
        lines.push_back(text);
    });
    {
        std::lock_guard<std::mutex> guard(m_state.lock);
        m_state.user_file_refused = true;
        // Sharing with everyone is switched on so that a missing share cannot be the cause of the
        // refusal.
        m_state.share_all = true;
    }
    Client client;
    ASSERT_TRUE(client.connect(port()));
    // The name and password are right ones, so the unknown-user status comes from the refused file
    // alone.
    EXPECT_EQ(client.open_until_data(m_firewire, "Alice", "s3cret!"), status::kInvalidUser);
    EXPECT_TRUE(client.closed_by_server());
    // The line looked for is about the end of the session, so the search must wait until that end
    // has been counted.
    ASSERT_TRUE(session_ended_after(0));
    // The sink refers to the local lines and mutex, so it has to be removed before they go out of
    // scope. With it gone, lines is read below without the mutex.
    netshare::set_message_sink(nullptr);
    const std::string want = "ended after 0 s: no account can log in while the user file is refused";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(want) != std::string::npos; }));
}

TEST_F(ScanServer, ASecondClientWaitsUntilTheFirstSessionEnds) {
    Client first;
    ASSERT_EQ(open_alice(first), 0);
    Client second;
    // The system completes a connection from the listen queue, so connecting and sending both
    // succeed while the server is still busy with the first client.
    ASSERT_TRUE(second.connect(port()));
    ASSERT_TRUE(second.send_open_request(m_scsi, "alice", "s3cret!"));
    // Silence for 300 ms is what is wanted here: a status, even a refusal, would mean the server
    // had read the second request too early.
    EXPECT_FALSE(second.receive_status(300).has_value()) << "answered while the first session runs";

    // The first session goes on unharmed: a whole scan.
    const ScanFrameParameters frame = frame_for(1212, 2400, 30, 17, 150, 2);
    ASSERT_EQ(first.simple(net::wire::ReserveScanner), std::optional<int32_t>(0));
    ASSERT_EQ(first.set_frame(frame), std::optional<int32_t>(0));
    const uint32_t no_flags[] = {0};
    ASSERT_EQ(first.simple(net::wire::Scan, 1, no_flags), std::optional<int32_t>(0));
    ASSERT_EQ(first.wait_ready(), std::optional<int32_t>(0));
    std::vector<uint8_t> image;
    ASSERT_EQ(first.raw_read(30 * 17, &image), std::optional<int32_t>(0));
    EXPECT_EQ(image, expected_chart(frame));
    ASSERT_EQ(first.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));

    // Now the waiting client's request is read and answered.
    const std::optional<int32_t> status1 = second.receive_status();
    ASSERT_TRUE(status1.has_value());
    EXPECT_EQ(*status1, 0);
}

TEST_F(ScanServer, UnknownRequestCodeReleasesLikeARelease) {
    Client client;
    ASSERT_EQ(open_alice(client), 0);
    // The unknown code is answered with status 0 and then the connection closes, the same as after
    // a real release.
    EXPECT_EQ(client.simple(4711), std::optional<int32_t>(0));
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_FALSE(m_server->scanner_open());
    expect_serving();
}

TEST_F(ScanServer, RequestsBeforeAnOpenEndTheSessionWithoutAModuleCall) {
    Client client;
    ASSERT_TRUE(client.connect(port()));
    // No status at all comes back, which differs from a refusal: without an open scanner there is
    // no module to pass the request to.
    EXPECT_FALSE(client.simple(net::wire::ReserveScanner).has_value());
    EXPECT_TRUE(client.closed_by_server());
    expect_serving();
}

// A request that stops early: the code, the handle, the words, then extra_bytes of filler. The
// connection stays open, so the server cannot tell from a close that nothing more will come.
struct CutCase {
    const char* name;
    std::vector<uint32_t> words;  // after the code and handle
    uint32_t code;
    size_t extra_bytes;           // sent after the words, then nothing more
};

TEST_F(ScanServer, RecordsCutShortEndTheSessionWithinTheBound) {
    // The status value, for example, announces 16 bytes and sends 5, so the server is left waiting
    // for 11. The raw read sends its length of 100 and stops before the type word.
    const CutCase cases[] = {
        {"frame record of 92 bytes cut at 50", {}, net::wire::SetScanFrameParameter, 50},
        {"raw read without its type", {100}, net::wire::RawRead, 0},
        {"status value shorter than announced", {7, 16}, net::wire::SetStatus, 5},
        {"driver command cut inside its record", {801}, net::wire::SendCommand, 30},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        ASSERT_EQ(open_alice(client), 0);
        // The count is taken after the login, so the wait below is for the end of this session and
        // not of an earlier one.
        const uint32_t before = m_server->sessions_ended();
        ASSERT_TRUE(client.send_u32(c.code));
        ASSERT_TRUE(client.send_u32(10));
        for (uint32_t w : c.words)
            ASSERT_TRUE(client.send_u32(w));
        const std::vector<uint8_t> part(c.extra_bytes, 0x5A);
        ASSERT_TRUE(client.send(part.data(), part.size()));
        const auto start = std::chrono::steady_clock::now();
        // The client waits up to 3 s while the bound is 2 s, so a late close is reported as late
        // and not as missing.
        EXPECT_TRUE(client.closed_by_server(3000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ASSERT_TRUE(session_ended_after(before));
        EXPECT_FALSE(m_server->scanner_open());
        expect_serving();
    }
    // An open request cut short by a client that goes away.
    Client gone;
    ASSERT_TRUE(gone.connect(port()));
    // Here the cut is followed by a close, so the server meets the end of the stream in the middle
    // of the login record instead of a timeout.
    const std::vector<uint8_t> part(120, 0);
    ASSERT_TRUE(gone.send_u32(net::wire::CreateScannerObject));
    ASSERT_TRUE(gone.send(part.data(), part.size()));
    gone.close();
    expect_serving();
}

TEST_F(ScanServer, LengthFieldsBeyondEveryBufferEndTheSessionAtOnce) {
    // The lengths are also chosen to upset 32-bit sums: 0xFFFFFFF0 plus 16 is 0, so a size check
    // made after such an addition would let it pass. A request is complete up to its announced
    // length, and none of the announced data follows.
    const CutCase cases[] = {
        {"raw read of 4 GiB", {0xFFFFFFF0u, 0}, net::wire::RawRead, 0},
        {"raw write of 4 GiB", {0xFFFFFFF0u}, net::wire::RawWrite, 0},
        {"asynchronous chunk of 2 GiB", {0x80000000u, 0x80000000u, 0}, net::wire::RawReadAsync, 0},
        {"status value of 1 GiB", {7, 0x40000000u}, net::wire::SetStatus, 0},
        {"status query of 1 GiB", {3, 0x40000000u}, net::wire::GetStatus, 0},
        {"capabilities extra block of 3 GiB", {0xC0000000u}, net::wire::GetScannerCapabilities, 0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        ASSERT_EQ(open_alice(client), 0);
        ASSERT_TRUE(client.send_u32(c.code));
        ASSERT_TRUE(client.send_u32(10));
        for (uint32_t w : c.words)
            ASSERT_TRUE(client.send_u32(w));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.closed_by_server(3000));
        // 300 ms is far tighter than the 2 s allowed for records cut short. The length itself must
        // be refused as it is read, without waiting for data until a timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
        expect_serving();
    }
    // A frame whose trailing block is announced as 2 GiB.
    Client client;
    ASSERT_EQ(open_alice(client), 0);
    ScanFrameParameters frame = frame_for(0, 0, 10, 10, 100, 2);
    // 0x7FFFFFFF is the largest signed 32-bit value, one byte short of 2 GiB. The frame itself is
    // a small 10 by 10, so the trailing length is the one thing out of range.
    frame.TrailingDataLength = 0x7FFFFFFF;
    const net::wire::ScanFrameParametersBytes bytes = net::wire::encode_scan_frame_parameters(frame);
    ASSERT_TRUE(client.send_u32(net::wire::SetScanFrameParameter));
    ASSERT_TRUE(client.send_u32(10));
    ASSERT_TRUE(client.send(bytes.data(), bytes.size()));
    EXPECT_TRUE(client.closed_by_server(3000));
    expect_serving();
}

// The client leaves at two different points, because the server can be sending on its own during
// an asynchronous read but waits for a request between raw reads.
TEST_F(ScanServer, AClientVanishingMidScanReleasesTheScanner) {
    for (const bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous ? "during an asynchronous read" : "between raw reads");
        Client client;
        ASSERT_EQ(open_alice(client), 0);
        const uint32_t before = m_server->sessions_ended();
        const ScanFrameParameters frame = frame_for(600, 600, 40, 60, 100, 1);
        ASSERT_EQ(client.simple(net::wire::ReserveScanner), std::optional<int32_t>(0));
        ASSERT_EQ(client.set_frame(frame), std::optional<int32_t>(0));
        const uint32_t no_flags[] = {0};
        ASSERT_EQ(client.simple(net::wire::Scan, 1, no_flags), std::optional<int32_t>(0));
        if (asynchronous) {
            // At 40 pixels of 3 bytes a line is 120 bytes, so 7200 bytes are asked for in chunks
            // of up to 600.
            const uint32_t args[] = {40 * 3 * 60, 40 * 3 * 5, 0};
            ASSERT_EQ(client.simple(net::wire::RawReadAsync, 3, args), std::optional<int32_t>(0));
            uint8_t header[8];
            // Receiving the first frame header proves the read is under way before the client
            // goes. The rest of the data is left unread.
            ASSERT_TRUE(client.data().receive(header, sizeof header));
        } else {
            ASSERT_EQ(client.wait_ready(), std::optional<int32_t>(0));
            std::vector<uint8_t> part;
            // Ten of the 60 lines are taken, 1200 of 7200 bytes, so the scan is unfinished when
            // the connection closes.
            ASSERT_EQ(client.raw_read(40 * 3 * 10, &part), std::optional<int32_t>(0));
        }
        client.close();
        // The server notices the close in its own time, so its state is checked only after the
        // session has been counted as ended.
        ASSERT_TRUE(session_ended_after(before));
        EXPECT_FALSE(m_server->scanner_open());
        // Free for local use: the module's device lock can be taken here.
        platform::NamedLock lock("QVFireWire");
        EXPECT_EQ(lock.acquire(), platform::NamedLock::kAcquired);
        // The lock is given back at once, as the next session's module needs it for the same
        // scanner.
        lock.release();
        expect_serving();
    }
}

TEST_F(ScanServer, AClientThatNeverAcknowledgesARawReadIsDroppedInBoundedTime) {
    Client client;
    ASSERT_EQ(open_alice(client), 0);
    const ScanFrameParameters frame = frame_for(600, 600, 20, 20, 100, 2);
    ASSERT_EQ(client.set_frame(frame), std::optional<int32_t>(0));
    const uint32_t no_flags[] = {0};
    ASSERT_EQ(client.simple(net::wire::Scan, 1, no_flags), std::optional<int32_t>(0));
    ASSERT_EQ(client.wait_ready(), std::optional<int32_t>(0));
    std::vector<uint8_t> part;
    // The false withholds the acknowledgement. The 100 bytes are 5 of the 20 lines and arrive in
    // full, so the server is stuck on the missing reply and not on its sending.
    ASSERT_EQ(client.raw_read(20 * 5, &part, false), std::optional<int32_t>(0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.closed_by_server(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    expect_serving();
}

TEST_F(ScanServer, AClientThatNeverOpensTheDataConnectionIsDroppedInBoundedTime) {
    Client client;
    ASSERT_TRUE(client.connect(port()));
    // The login has succeeded and the scanner is open at this point, so a client that stops here
    // would hold the scanner if the wait had no end.
    ASSERT_EQ(client.open_until_data(m_firewire, "Alice", "s3cret!"), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.closed_by_server(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The scanner opened for the session is closed again.
    EXPECT_TRUE(eventually([this] { return !m_server->scanner_open(); }));
    expect_serving();
}

TEST_F(ScanServer, TheDataConnectionIsTakenOnlyFromTheLoggedInClient) {
    Client client;
    ASSERT_TRUE(client.connect(port()));
    ASSERT_EQ(client.open_until_data(m_firewire, "Alice", "s3cret!"), 0);
    Client stranger;
    ASSERT_TRUE(stranger.connect(m_server->data_port(), "127.0.0.2"));
    EXPECT_TRUE(stranger.closed_by_server());
    // The client itself is still let in within the wait.
    EXPECT_EQ(client.finish_open(m_firewire, m_server->data_port()), 0);
    EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
}

// Scans through the server and then through the module directly: the
// bytes agree, with each other and with the simulator's chart.
TEST_F(ScanServer, ScansEqualTheSameScanDoneLocally) {
    for (const uint8_t mode : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(mode == 1 ? "colour" : "line art");
        // Line art packs eight pixels in a byte, so its width of 96 gives whole bytes. The colour
        // width of 61 is odd on purpose: a line is 183 bytes, not a multiple of 4, so padding
        // added to lines would show.
        const ScanFrameParameters frame = frame_for(1212, 2400, mode == 1 ? 61 : 96, 37, 150, mode);
        const size_t line_bytes = mode == 1 ? 61 * 3 : 96 / 8;
        std::vector<uint8_t> remote;
        {
            Client client;
            ASSERT_EQ(open_alice(client), 0);
            ASSERT_EQ(client.simple(net::wire::ReserveScanner), std::optional<int32_t>(0));
            ASSERT_EQ(client.set_frame(frame), std::optional<int32_t>(0));
            const uint32_t no_flags[] = {0};
            ASSERT_EQ(client.simple(net::wire::Scan, 1, no_flags), std::optional<int32_t>(0));
            ASSERT_EQ(client.wait_ready(), std::optional<int32_t>(0));
            for (uint32_t done = 0; done < 37;) {
                // The 37 lines come in reads of 10, 10, 10 and 7, so joining the parts is tested
                // as well as a short last read.
                const uint32_t lines = std::min<uint32_t>(10, 37 - done);
                std::vector<uint8_t> part;
                ASSERT_EQ(client.raw_read(static_cast<uint32_t>(lines * line_bytes), &part), std::optional<int32_t>(0));
                remote.insert(remote.end(), part.begin(), part.end());
                done += lines;
            }
            ASSERT_EQ(client.simple(net::wire::ReleaseScanner), std::optional<int32_t>(0));
            ASSERT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
        }
        // The local scan uses the same device, so the server must have closed it first.
        ASSERT_TRUE(eventually([this] { return !m_server->scanner_open(); }));

        HMODULE module = platform::LoadLibraryA("QVFireWire.dll");
        ASSERT_NE(module, nullptr);
        auto create = reinterpret_cast<QVdCreateScannerObjectProc>(platform::GetProcAddress(module, "QVdCreateScannerObject"));
        auto release = reinterpret_cast<QVdReleaseScannerObjectProc>(platform::GetProcAddress(module, "QVdReleaseScannerObject"));
        auto set = reinterpret_cast<QVdSetScanFrameParameterProc>(platform::GetProcAddress(module, "QVdSetScanFrameParameter"));
        auto scan = reinterpret_cast<QVdScanProc>(platform::GetProcAddress(module, "QVdScan"));
        auto read = reinterpret_cast<QVdRawReadProc>(platform::GetProcAddress(module, "QVdRawRead"));
        uint32_t handle = 0;
        // The module's functions take pointers to data that is not const, so they are given copies
        // and the originals stay as the later comparison needs them.
        ScannerListRecord record = m_firewire;
        ASSERT_EQ(create(&handle, &record), 0);
        ScanFrameParameters local_frame = frame;
        ASSERT_EQ(set(handle, &local_frame), 0);
        ASSERT_EQ(scan(handle, 0), 0);
        std::vector<uint8_t> local(37 * line_bytes);
        // The length is passed by address: it goes in as the size of the buffer. The local image
        // is read in one piece, 6771 bytes in colour and 444 in line art.
        uint32_t length = static_cast<uint32_t>(local.size());
        ASSERT_EQ(read(handle, local.data(), &length, QVD_DATA_IMAGE), 0);
        // The object is released while its module is still loaded, because the release function's
        // code lies in that module.
        EXPECT_EQ(release(&handle), 0);
        platform::FreeLibrary(module);

        // Equality with the local scan alone could hide an error common to both, so the bytes are
        // also held against the expected chart.
        EXPECT_EQ(remote, local);
        EXPECT_EQ(remote, expected_chart(frame));
    }
}

TEST_F(ScanServer, AsynchronousReadSendsOneFramePerCallbackWithoutPacing) {
    Client client;
    ASSERT_EQ(open_alice(client), 0);
    const ScanFrameParameters frame = frame_for(2400, 1200, 33, 50, 100, 2);
    ASSERT_EQ(client.set_frame(frame), std::optional<int32_t>(0));
    const uint32_t no_flags[] = {0};
    ASSERT_EQ(client.simple(net::wire::Scan, 1, no_flags), std::optional<int32_t>(0));
    // The total is 1650 bytes and a chunk 264, so six full chunks leave 66 bytes: the read does
    // not divide evenly and ends on a short piece.
    const uint32_t total = 33 * 50;
    const uint32_t chunk = 33 * 8;
    const uint32_t args[] = {total, chunk, QVD_DATA_IMAGE};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.simple(net::wire::RawReadAsync, 3, args), std::optional<int32_t>(0));
    std::vector<int32_t> states;
    std::vector<uint8_t> image;
    for (;;) {
        // A frame on the data connection is an 8-byte header with a state and a length, then that
        // many bytes. Both parts must be read in full or the next header would be taken from the
        // middle of the data.
        uint8_t header[8];
        ASSERT_TRUE(client.data().receive(header, sizeof header));
        int32_t state = 0;
        uint32_t length = 0;
        net::wire::decode_data_frame_header(header, &state, &length);
        // The length is checked before a buffer of that size is made, and holds the server to the
        // chunk size the client asked for.
        ASSERT_LE(length, chunk);
        std::vector<uint8_t> data(length);
        ASSERT_TRUE(client.data().receive(data.data(), data.size()));
        image.insert(image.end(), data.begin(), data.end());
        states.push_back(state);
        // Every state but started and data ends the loop, so an error state stops it too and is
        // caught by the check on the last state below.
        if (state != QVD_READ_STARTED && state != QVD_READ_DATA)
            break;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states.front(), QVD_READ_STARTED);
    EXPECT_EQ(states.back(), QVD_READ_FINISHED);
    EXPECT_EQ(image, expected_chart(frame));
    // The module's reader paces itself; a further second of pause before
    // each frame would at least double the time.
    EXPECT_LT(elapsed, std::chrono::milliseconds(500) * states.size());
    // The last frame can reach the client before the server's side has let go of its buffers, so
    // the count is polled.
    EXPECT_TRUE(eventually([] { return netshare::async_read::buffers_held() == 0; }));
    EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
}

TEST_F(ScanServer, CapabilitiesAndCalibrationModuleReplies) {
    Client client;
    ASSERT_EQ(open_alice(client), 0);
    const uint32_t no_extra[] = {0};
    ASSERT_EQ(client.simple(net::wire::GetScannerCapabilities, 1, no_extra), std::optional<int32_t>(0));
    net::wire::ScannerCapabilitiesBytes bytes;
    // The status comes first and the fixed-size record follows it on the same connection. With an
    // extra length of 0 nothing more is sent after the record.
    ASSERT_TRUE(client.receive(bytes.data(), bytes.size()));
    ScannerCapabilities caps{};
    net::wire::decode_scanner_capabilities(bytes.data(), &caps);
    {
        std::lock_guard<std::mutex> guard(m_state.lock);
        EXPECT_EQ(caps.FlatbedWidth, m_state.capabilities.FlatbedWidth);
        // Without this check, two widths that were both left at zero would pass as equal.
        EXPECT_NE(caps.FlatbedWidth, 0);
        // The length of 4 is given because the field is a character array that need not end in a
        // null.
        EXPECT_EQ(std::string(caps.ProductId, 4), std::string(m_state.capabilities.ProductId, 4));
    }
    // No status word: exactly 262 bytes, then the session goes on.
    ASSERT_TRUE(client.send_u32(net::wire::GetCalibrationModule));
    ASSERT_TRUE(client.send_u32(10));
    // The reply is a 16-bit vendor number followed by 260 bytes for the module's name. Three zeros
    // at the start mean vendor 0 and an empty name.
    uint8_t reply[262];
    ASSERT_TRUE(client.receive(reply, sizeof reply));
    EXPECT_EQ(reply[0], 0);
    EXPECT_EQ(reply[1], 0);
    EXPECT_EQ(reply[2], 0);
    // A further request shows the stream is still in step: had the reply been longer than 262
    // bytes, the surplus would be read as this status.
    EXPECT_EQ(client.simple(net::wire::StopIO), std::optional<int32_t>(0));
    EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
}

TEST_F(ScanServer, AClientThatConnectsAndLeavesChangesNothing) {
    {
        Client client;
        ASSERT_TRUE(client.connect(port()));
    }
    // A connection that sends nothing still counts as a session, which gives the test an event to
    // wait for.
    EXPECT_TRUE(eventually([this] { return m_server->sessions_ended() == 1; }));
    EXPECT_FALSE(m_server->scanner_open());
    std::lock_guard<std::mutex> guard(m_state.lock);
    // One byte of 0xFF is the id's value with no scanner in a session. An empty login must not
    // have altered it.
    EXPECT_EQ(m_state.session_scanner_id, std::string(1, '\xFF'));
}

}  // namespace

namespace {

using namespace netshare_test;

// The server's module selection over fake candidate modules for a USB
// scanner: retries, the record without its address from the third attempt,
// one attempt for each further candidate, and the calibration entries that
// request 2015 then reports.
class ServerModuleSelection : public ::testing::Test {
protected:
    void SetUp() override {
        netshare::register_program_strings();
        // The USB section lists three candidates in order. The first names a library that does not
        // exist, so the choice has to pass over it; B and C are served by the fakes and differ in
        // vendor number and calibration module, which shows which one won.
        ASSERT_TRUE(m_folder.folder().write_file(
            "NeloModules.ini",
            std::string(kModuleIni) +
                "[USB_VID1a5e_PID2f0]\nEntries=3\nChipV1=Missing\nChipV2=B\nChipV3=C\n"
                "[Missing]\nLLMODULE =NoSuchModule.dll\n"
                "[B]\nLLMODULE =ChipB.dll\nCALIBMODULE=CalB.dll\nCHIPVENDOR=18\n"
                "[C]\nLLMODULE =ChipC.dll\nCALIBMODULE=CalC.dll\nCHIPVENDOR=19\n"));
        // Vendor 0x1A5E and product 0x02F0 match the section USB_VID1a5e_PID2f0, where the product
        // is written without its leading zero.
        m_usb.ConnectionType = QV_CONNECTION_USB;
        m_usb.VendorId = 0x1A5E;
        m_usb.ProductId = 0x02F0;
        m_usb.UniqueId = 0x1122334455667788ull;
        // The same text is the id of the shared scanner below, so Alice is allowed to open it.
        netshare::set_field(m_usb.InstanceTail, sizeof m_usb.InstanceTail, "5&2f0&0&1");
        // The state is filled before the server exists, so no lock is needed yet.
        m_state.users = {account("Alice", "s3cret!", netshare::kPermissionScan)};
        m_state.scanners = {scanner("5&2f0&0&1", {"Alice"})};
        m_server = std::make_unique<netshare::CScanServer>(m_state, loopback_settings());
        // Serve runs until Stop is called, so it needs a thread of its own.
        m_thread = std::thread([this] { (void)m_server->Serve(); });
        // The listening port stays 0 until the server has bound it, and tests connect to it
        // straight away.
        ASSERT_TRUE(eventually([this] { return m_server->listening_port() != 0; }));
    }
    void TearDown() override {
        // Stop has to come before the join, which would otherwise wait for ever. A std::thread
        // destroyed while still joinable ends the process, so the join cannot be left out either.
        m_server->Stop();
        m_thread.join();
    }

    SystemFolder m_folder;
    // Built from m_folder, so it must be declared after it.
    FakeDeviceModules m_fakes{m_folder.folder()};
    // Declared before m_server, which works on it, so that it is destroyed after the server.
    netshare::SharedState m_state;
    ScannerListRecord m_usb{};
    std::unique_ptr<netshare::CScanServer> m_server;
    std::thread m_thread;
};

TEST_F(ServerModuleSelection, FiveAttemptsOnTheFirstModuleThenOneOnTheNext) {
    // Module 1 is scripted to fail its creations and module 2 is left to succeed.
    m_fakes.script(1, -1, 2);
    Client client;
    ASSERT_TRUE(client.connect(m_server->listening_port()));
    ASSERT_EQ(client.open(m_usb, "Alice", "s3cret!", [this] { return m_server->data_port(); }), 0);
    const FakeCalls& b = m_fakes.calls(1);
    EXPECT_EQ(b.creations, 5);
    // Each failed creation is followed by a release, so both counts are five and no half-made
    // object stays behind.
    EXPECT_EQ(b.releases, 5);
    const uint64_t id = m_usb.UniqueId;
    // The address is sent on attempts one and two and is zero on attempts three to five.
    EXPECT_EQ(b.unique_ids, (std::vector<uint64_t>{id, id, 0, 0, 0}));
    EXPECT_EQ(m_fakes.calls(2).creations, 1);
    // The next candidate gets the full address again, so the zero used for the last module's
    // retries was not carried over.
    EXPECT_EQ(m_fakes.calls(2).unique_ids, std::vector<uint64_t>{id});

    ASSERT_TRUE(client.send_u32(net::wire::GetCalibrationModule));
    ASSERT_TRUE(client.send_u32(10));
    uint8_t reply[262];
    ASSERT_TRUE(client.receive(reply, sizeof reply));
    // 19 is candidate C's CHIPVENDOR, sent high byte first as 0x00 0x13. The name after it is C's
    // too, so the reply follows the module that opened and not the first in the list.
    EXPECT_EQ(net::wire::get_u16_be(reply), 19);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply + 2), "CalC.dll");
    EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
    EXPECT_TRUE(client.closed_by_server());
}

TEST_F(ServerModuleSelection, NoModuleAnswersMinus22AndEndsTheSession) {
    ScannerListRecord unknown = m_usb;
    // No candidate section is written for product 0x0999. The account and the instance id are
    // still valid, so the login passes and the failure lies in finding a module.
    unknown.ProductId = 0x0999;
    Client client;
    ASSERT_TRUE(client.connect(m_server->listening_port()));
    EXPECT_EQ(client.open_until_data(unknown, "Alice", "s3cret!"), status::kLibraryNotLoaded);
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_FALSE(m_server->scanner_open());
}

}  // namespace
