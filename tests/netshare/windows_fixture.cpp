/*
 * Brings the sharing program's windows up and down around a test and reads back what they show.
 * SetUp puts the folder, the chooser, the clock and the settings in place, start() builds the
 * service and then the frame on them, and TearDown takes it all apart again. The fake library
 * functions and the tests share one ScriptedChooser, so assigning to chooser() changes what the
 * next listing answers. Posted messages wait for pump(), which start(), tick() and tray() call
 * themselves. The list readers go through the main window and so need a start() that succeeded.
 */
#include "tests/netshare/windows_fixture.h"

#include <cstring>

#include "platform/ui/afx.h"
#include "platform/ui/list_wrappers.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/notify_icon.h"
#include "platform/ui/window.h"
#include "platform/win/library.h"

namespace netshare_test {
namespace {

constexpr char kChooserModule[] = "QVLocalChooser";

// The chooser hands out its own copy, as the library does, until released.
std::vector<ScannerListRecord> g_handed_out;

int32_t scripted_get_list(ScannerListFilter*, ScannerListRecord** list, int16_t* count) {
    // A failure leaves list and count as the caller set them.
    if (chooser().status != 0)
        return chooser().status;
    // The copy lets a test change records while a list is out. One list can be out at a time, as
    // the next call overwrites this vector.
    g_handed_out = chooser().records;
    *list = g_handed_out.empty() ? nullptr : g_handed_out.data();
    *count = static_cast<int16_t>(g_handed_out.size());
    return 0;
}

int32_t scripted_release_list(ScannerListRecord** list) {
    g_handed_out.clear();
    *list = nullptr;
    return 0;
}

}  // namespace

// One object serves the whole process and outlives each test, which is why SetUp assigns a fresh
// one.
ScriptedChooser& chooser() {
    static ScriptedChooser scripted;
    return scripted;
}

void install_scripted_chooser() {
    platform::register_fake_module(
        kChooserModule, {{"QVcGetScannerList", reinterpret_cast<void*>(&scripted_get_list)},
                         {"QVcReleaseScannerList", reinterpret_cast<void*>(&scripted_release_list)}});
}

void remove_scripted_chooser() {
    platform::unregister_fake_module(kChooserModule);
}

ScannerListRecord usb_scanner(const char* product, const char* tail) {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_USB;
    r.VendorId = 0x1DA7;
    r.ProductId = 0x2301;
    // The record starts zeroed and the copy stops one byte short, so a text that is too long is
    // cut but still ends in NUL.
    std::strncpy(r.VendorText, "NELO", sizeof r.VendorText - 1);
    std::strncpy(r.ProductText, product, sizeof r.ProductText - 1);
    std::strncpy(r.InstanceTail, tail, sizeof r.InstanceTail - 1);
    return r;
}

ScannerListRecord scsi_scanner(const char* product, uint64_t id) {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_SCSI;
    r.UniqueId = id;
    std::strncpy(r.VendorText, "NELO", sizeof r.VendorText - 1);
    std::strncpy(r.ProductText, product, sizeof r.ProductText - 1);
    return r;
}

netshare::ServerSettings WindowsFixture::settings() const {
    netshare::ServerSettings s = loopback_settings();
    s.data_folder = m_folder->user_path() + "netshare/";
    s.log_file = m_folder->user_path() + "netshare.log";
    return s;
}

void WindowsFixture::SetUp() {
    platform::tray_clear();
    // The emptied log matches m_boxes_seen, which is 0 in the new fixture object gtest makes for
    // each test.
    platform::responder_clear();
    chooser() = ScriptedChooser{};
    m_folder = std::make_unique<SystemFolder>(!scripted_chooser());
    if (scripted_chooser())
        install_scripted_chooser();
    m_clock = std::make_unique<platform::ScopedClock>(clock_mode());
    // settings() builds its paths from m_folder, so the folder has to exist by now.
    m_settings = settings();
    ASSERT_TRUE(netshare::make_private_folder(m_settings.data_folder));
    platform::set_pre_translate_hook(platform::walk_pre_translate_tree);
}

bool WindowsFixture::start() {
    m_service = std::make_unique<netshare::NetShareService>(m_settings);
    m_frame = std::make_unique<netshare::CMainFrame>(*m_service);
    if (!m_frame->create_hidden())
        return false;
    pump();
    return true;
}

// Also runs when start() was not called or failed, hence the null checks. The frame goes before
// the service it was built on.
void WindowsFixture::TearDown() {
    if (m_frame && !m_frame->exited())
        m_frame->OnExit();
    m_frame.reset();
    if (m_service)
        m_service->stop();
    m_service.reset();
    for (HWND h : platform::top_level_windows())
        platform::DestroyWindow(h);
    // Messages left over are dropped without dispatch, so they cannot reach the next test on this
    // thread.
    MSG msg;
    while (platform::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    platform::set_pre_translate_hook(nullptr);
    remove_scripted_chooser();
    m_clock.reset();
    m_folder.reset();
    platform::tray_clear();
    platform::responder_clear();
}

void WindowsFixture::pump() {
    // Each round delivers what the one before caused.
    for (int round = 0; round < 4; ++round)
        platform::PumpMessages();
}

void WindowsFixture::tick(uint64_t ms) {
    // The clock makes the whole step before anything is delivered, so handlers see the end time.
    platform::Clock::advance(ms);
    pump();
}

void WindowsFixture::tray(UINT mouse_message) {
    ASSERT_TRUE(platform::tray_notify(m_frame->GetSafeHwnd(), netshare::CMainFrame::kTrayIconId, mouse_message));
    pump();
}

std::vector<std::string> WindowsFixture::column(int index) {
    std::vector<std::string> out;
    const HWND list = platform::GetDlgItem(main().GetSafeHwnd(), netshare::CMainDialog::kIdScannerList);
    const int rows = static_cast<int>(platform::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        char text[64] = {};
        platform::LVITEMA item{};
        item.iSubItem = index;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        // This message takes the row in wParam and the column in the item; LVM_GETITEMA in
        // row_indexes() takes the row from iItem instead.
        platform::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        out.emplace_back(text);
    }
    return out;
}

std::vector<int> WindowsFixture::row_indexes() {
    std::vector<int> out;
    const HWND list = platform::GetDlgItem(main().GetSafeHwnd(), netshare::CMainDialog::kIdScannerList);
    const int rows = static_cast<int>(platform::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        platform::LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        platform::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        out.push_back(static_cast<int>(item.lParam));
    }
    return out;
}

int WindowsFixture::selected_row() {
    const HWND list = platform::GetDlgItem(main().GetSafeHwnd(), netshare::CMainDialog::kIdScannerList);
    // Starting at -1 includes row 0 in the search; the answer is -1 when no row is selected.
    return static_cast<int>(platform::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::vector<std::string> WindowsFixture::boxes() {
    std::vector<std::string> out;
    const auto log = platform::responder_log();
    for (size_t i = m_boxes_seen; i < log.size(); ++i) {
        if (log[i].kind == platform::responder_kind::kMessageBox)
            out.push_back(log[i].caption + "|" + log[i].text);
    }
    // Counts entries of other kinds too, as it is a position in the log: with 2 seen and 5 logged,
    // the next call looks at entries 2 to 4.
    m_boxes_seen = log.size();
    return out;
}

std::string WindowsFixture::control_text(HWND dialog, int id) {
    char text[256] = {};
    platform::GetWindowTextA(platform::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

std::vector<std::string> WindowsFixture::scanner_ids() {
    std::vector<std::string> out;
    // Held over the whole walk, so the array cannot change between two rows under a thread that
    // takes the same lock.
    std::lock_guard<std::mutex> guard(state().lock);
    for (const netshare::ScannerRecord& r : state().scanners)
        out.push_back(netshare::field_text(r.id_text, netshare::kScannerIdSize));
    return out;
}

}  // namespace netshare_test
