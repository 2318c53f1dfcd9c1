// A scan server on loopback serving the simulated scanners through the real
// device modules, with three accounts: Alice (Scan, on the IEEE-1394
// scanner's list), Carol (Manage only) and Bob (Scan, on the SCSI
// scanner's list). Shared by the server's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "netshare/scan_server.h"
#include "platform/win/library.h"
#include "tests/netshare/netshare_test_support.h"

namespace netshare_test {

class ScanServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Settings for the server the fixture starts; loopback_settings() unless
    // a test changes them.
    virtual netshare::ServerSettings settings() const { return loopback_settings(); }

    uint16_t port() const { return m_server->listening_port(); }
    std::function<uint16_t()> data_port() {
        return [this] { return m_server->data_port(); };
    }
    int32_t open_alice(Client& client);
    // A fresh client can open the scanner and release it again: the server
    // is serving and nobody holds the scanner.
    void expect_serving();
    // Waits for the session count to pass before.
    bool session_ended_after(uint32_t before, int timeout_ms = 3000);

    SystemFolder m_folder;
    netshare::SharedState m_state;
    ScannerListRecord m_firewire{};
    ScannerListRecord m_scsi{};
    std::unique_ptr<netshare::CScanServer> m_server;
    std::thread m_thread;
    HMODULE m_pinned_module = nullptr;
    int32_t m_serve_result = -1;
};

}  // namespace netshare_test
