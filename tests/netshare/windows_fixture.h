// Shared by the tests of the sharing program's windows: the service on
// loopback with its data files in a private folder, the hidden tray frame
// on the test's thread, and a chooser the test scripts (the scanners it
// lists, or a failure, or no chooser at all).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interfaces/scanner_list.h"
#include "netshare/netshare_service.h"
#include "netshare/ui/tray_frame.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "tests/netshare/netshare_test_support.h"

namespace netshare_test {

// The chooser the tests script, in place of the local chooser library.
struct ScriptedChooser {
    std::vector<ScannerListRecord> records;
    int32_t status = 0;   // what QVcGetScannerList answers
    bool installed = true;
};
ScriptedChooser& chooser();
void install_scripted_chooser();
void remove_scripted_chooser();

// WM_COMMAND's wParam for a click on button id.
inline WPARAM clicked(int id) {
    return static_cast<WPARAM>(static_cast<uint32_t>(id) & 0xFFFFu);  // BN_CLICKED is 0
}

ScannerListRecord usb_scanner(const char* product, const char* tail);
ScannerListRecord scsi_scanner(const char* product, uint64_t id);

class WindowsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The service's settings; loopback with short bounds unless changed.
    virtual netshare::ServerSettings settings() const;
    // The clock the windows' timers run on.
    virtual platform::ClockMode clock_mode() const { return platform::ClockMode::Manual; }
    // The scripted chooser in place of the local chooser library, or the
    // library itself over the simulated scanners.
    virtual bool scripted_chooser() const { return true; }
    // Makes the frame (and so starts the service); false when it failed.
    bool start();

    // Delivers what is waiting, timers due included.
    void pump();
    // Moves the clock on and delivers what falls due.
    void tick(uint64_t ms);
    // The tray's mouse message, as the shell sends it, then delivered.
    void tray(UINT mouse_message);

    netshare::CMainFrame& frame() { return *m_frame; }
    netshare::CMainDialog& main() { return m_frame->main_window(); }
    netshare::CScannerSettingsDlg& dialog() { return main().settings(); }
    netshare::SharedState& state() { return m_service->state(); }
    // The texts of one column of the main window's list, row by row.
    std::vector<std::string> column(int index);
    // The item data of every row.
    std::vector<int> row_indexes();
    int selected_row();
    // The message boxes shown since the last call, as "caption|text".
    std::vector<std::string> boxes();
    std::string control_text(HWND dialog, int id);
    // The scanner array's id texts, in order.
    std::vector<std::string> scanner_ids();

    std::unique_ptr<platform::ScopedClock> m_clock;
    std::unique_ptr<SystemFolder> m_folder;
    netshare::ServerSettings m_settings;
    std::unique_ptr<netshare::NetShareService> m_service;
    std::unique_ptr<netshare::CMainFrame> m_frame;
    size_t m_boxes_seen = 0;
};

}  // namespace netshare_test
