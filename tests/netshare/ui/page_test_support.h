// Shared by the tests of the settings pages and the user dialogs: a private
// system folder with the program's texts, a visible host window for the
// pages, the responder cleared around each test, and helpers that click and
// type through injected input and script the modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "netshare/nud_records.h"
#include "netshare/shared_state.h"
#include "platform/ui/afx.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"

namespace netshare_ui_test {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs every posted message and pending paint.
    static void pump();
    // A left click at a point of window's client area.
    static void click_client(HWND window, POINT point);
    // A left click in the middle of the dialog's control.
    static void click_item(HWND dialog, int id);
    static std::string item_text(HWND dialog, int id);
    static bool item_enabled(HWND dialog, int id);
    // The focus to the control, then its text typed.
    static void type_into(HWND dialog, int id, const std::string& text);

    // A step for the next modal dialog: action runs inside its loop.
    static void script_dialog_step(std::function<void(HWND)> action);
    // Then the dialog's OK (1) or Cancel (2) is pressed.
    static void script_dialog_answer(int answer);
    // The texts of the message boxes asked for so far.
    static std::vector<std::string> box_texts();
    // Every text the responder has logged (boxes, dialogs).
    static std::string everything_logged();

    platform::TempSystemFolder m_folder;
    platform::CWnd m_host;
    netshare::SharedState m_state;
};

netshare::UserRecord test_account(const std::string& name, const std::string& password, uint16_t permissions);
netshare::ScannerRecord test_scanner(const std::string& name, const std::string& id,
                                     std::vector<std::string> sharing);
std::vector<std::string> user_names(netshare::SharedState& state);

}  // namespace netshare_ui_test
