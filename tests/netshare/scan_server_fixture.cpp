#include "tests/netshare/scan_server_fixture.h"

#include "devices/netclient/net/wire_codec.h"
#include "netshare/async_read.h"
#include "netshare/loc_text.h"
#include "netshare/scanner_id.h"

namespace netshare_test {

void ScanServerFixture::SetUp() {
    netshare::register_program_strings();
    const std::vector<ScannerListRecord> records = local_scanners();
    ASSERT_EQ(records.size(), 2u);
    m_firewire = records[0];
    m_scsi = records[1];
    ASSERT_EQ(m_firewire.ConnectionType, QV_CONNECTION_IEEE1394);
    m_state.users = {account("Alice", "s3cret!", netshare::kPermissionScan),
                     account("Carol", "carol", netshare::kPermissionManage),
                     account("Bob", "bob-pw", netshare::kPermissionScan)};
    m_state.scanners = {scanner(netshare::scanner_id_text(m_firewire), {"alice"}),
                        scanner(netshare::scanner_id_text(m_scsi), {"Bob"})};
    // The server loads and frees its device module for each session; a
    // test that then scans locally would load it again while the server's
    // thread may still be unloading it. Held here, the module stays
    // mapped and the sessions only count references.
    m_pinned_module = platform::LoadLibraryA("QVFireWire.dll");
    ASSERT_NE(m_pinned_module, nullptr);
    m_server = std::make_unique<netshare::CScanServer>(m_state, settings());
    m_thread = std::thread([this] { m_serve_result = m_server->Serve(); });
    ASSERT_TRUE(eventually([this] { return m_server->listening_port() != 0; }));
}

void ScanServerFixture::TearDown() {
    if (m_server)
        m_server->Stop();
    if (m_thread.joinable())
        m_thread.join();
    if (m_pinned_module != nullptr)
        platform::FreeLibrary(m_pinned_module);
    EXPECT_EQ(m_serve_result, 0);
    EXPECT_EQ(netshare::async_read::buffers_held(), 0u);
}

int32_t ScanServerFixture::open_alice(Client& client) {
    if (!client.connect(port()))
        return -2000;
    return client.open(m_firewire, "Alice", "s3cret!", data_port());
}

void ScanServerFixture::expect_serving() {
    Client client;
    ASSERT_EQ(open_alice(client), 0);
    EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
    EXPECT_TRUE(client.closed_by_server());
}

bool ScanServerFixture::session_ended_after(uint32_t before, int timeout_ms) {
    return eventually([&] { return m_server->sessions_ended() > before; }, timeout_ms);
}

}  // namespace netshare_test
