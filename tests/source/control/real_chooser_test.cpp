// The chooser as a new user tries it, on the simulated scanners of this
// machine and on those a sharing program serves on loopback: the rows each
// list shows, which row a mouse click or double click picks, and what the
// user is told when the sharing program refuses the log-in.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/scanner_list.h"
#include "list_view_rows.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "platform/win/responder.h"
#include "real_engine_fixture.h"
#include "recording_child_windows.h"
#include "source/control/chooser_credentials.h"
#include "source/control/chooser_search_status.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/status_window.h"

extern char** environ;

namespace twain_test {
namespace {

// Two SCSI scanners: a film scanner and a plain flatbed without a
// transparency unit.
const char kTwoScanners[] =
    "[Service]\nBackend=Simulated\n"
    "[Device 0]\nModel=Lumora 900\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"
    "CalibrationPending=1\nCalibrationReportedOnce=1\n"
    "[Device 1]\nModel=Lumora 800\nConnection=SCSI\nPath=0\nTarget=2\nLun=0\n";

constexpr int kIdTabs = 1040;
constexpr int kIdOk = 22000;
constexpr int kIdList = 1026;
constexpr int kIdShowNetwork = 1019;
constexpr int kIdUserName = 1030;
constexpr int kIdPassword = 1031;
constexpr int kIdInfoModel = 20302;  // the scanner information dialog's model line
constexpr int kChooserCommand = 401;
constexpr uint64_t kServeMs = 20000;

uint16_t free_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts_connections(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The name a sharing program on this machine gives its host: the canonical
// name of gethostname's, as the resolver answers it.
std::string this_host_name() {
    char name[64] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "";
    std::string host = name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) == 0 && found != nullptr) {
        if (found->ai_canonname != nullptr && found->ai_canonname[0] != '\0')
            host = found->ai_canonname;
        ::freeaddrinfo(found);
    }
    return host.substr(0, 31);
}

// The sharing program's account file as it stores it: a count, then per
// account its name, its password (in the clear here; the program stores
// digests at its start) and its permission bits.
std::string account_file(const std::vector<std::pair<std::string, std::string>>& scanning,
                         const std::vector<std::pair<std::string, std::string>>& not_scanning) {
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto field = [&](const std::string& text) {
        std::string f(32, '\0');
        f.replace(0, text.size(), text);
        bytes += f;
    };
    u32(static_cast<uint32_t>(scanning.size() + not_scanning.size()));
    for (const auto* group : {&scanning, &not_scanning}) {
        for (const auto& [name, password] : *group) {
            field(name);
            field(password);
            const uint16_t permissions = group == &scanning ? 1 : 0;
            bytes += static_cast<char>(permissions & 0xFF);
            bytes += static_cast<char>(permissions >> 8);
        }
    }
    return bytes;
}

POINT centre_of(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

POINT centre_of(HWND window) {
    RECT r{};
    platform::GetWindowRect(window, &r);
    return centre_of(r);
}

void click(HWND window) {
    const POINT p = centre_of(window);
    platform::inject_left_click(p.x, p.y);
}

class RealChooser : public RealEngineSource {
protected:
    void SetUp() override {
        RealEngineSource::SetUp();
        m_command_port = free_port(SOCK_STREAM);
        const uint16_t data_port = free_port(SOCK_STREAM);
        const uint16_t discovery_port = free_port(SOCK_DGRAM);
        ASSERT_TRUE(m_command_port != 0 && data_port != 0 && discovery_port != 0);
        SetUpWith(kTwoScanners, [&] {
            const std::string program = std::string(VENTORA_SYSTEM_DIR) + "qvnetworkui";
            return m_folder->copy_in(program, "qvnetworkui") &&
                   ::chmod((m_folder->path() + "qvnetworkui").c_str(), 0755) == 0 &&
                   m_folder->write_file("NetScan.ini", "[NetScan]\nCommandPort=" + std::to_string(m_command_port) +
                                                           "\nDataPort=" + std::to_string(data_port) +
                                                           "\nDiscoveryPort=" + std::to_string(discovery_port) +
                                                           "\nDiscoveryAddress=127.0.0.1\nDiscoveryTimeout=400\n") &&
                   m_folder->write_file("QVNetworkUI.ini",
                                        "[NetworkUI]\nBindAddress=127.0.0.1\nDataConnectionWait=2000\n") &&
                   m_folder->write_user_file("NetShare/User.nud",
                                             account_file({{"Hoven", "Hoven"}}, {{"Carol", "carol"}}));
        });
        if (HasFatalFailure())
            return;
        platform::responder_clear();
        CredentialAttachment::set_release_observer([this](const CredentialBlock& block) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
            bool zero = true;
            for (size_t i = 0; i < sizeof block; ++i)
                zero = zero && bytes[i] == 0;
            m_released.push_back(zero);
        });
    }
    void TearDown() override {
        CredentialAttachment::set_release_observer(nullptr);
        // The data source first: a shared scanner is let go while its
        // server still answers, so the network module can be freed.
        Unload();
        StopServer();
        platform::responder_clear();
        RealEngineSource::TearDown();
    }

    // The sharing program, serving until the test ends; true once its
    // scanners are found by discovery.
    bool StartServer() {
        std::string program = m_folder->path() + "qvnetworkui";
        std::string foreground = "--foreground";
        char* argv[] = {&program[0], &foreground[0], nullptr};
        if (::posix_spawn(&m_server, argv[0], nullptr, nullptr, argv, environ) != 0) {
            m_server = -1;
            return false;
        }
        const uint64_t deadline = platform::Clock::now_ms() + kServeMs;
        if (!platform::run_until([&] { return accepts_connections(m_command_port); }, deadline))
            return false;
        // The discovery responder binds on a thread of its own: ask until
        // it answers.
        HMODULE chooser = platform::LoadLibraryA("QVNetworkChooser.dll");
        if (chooser == nullptr)
            return false;
        auto get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(chooser, "QVcGetScannerList"));
        auto release = reinterpret_cast<QVcReleaseScannerListProc>(
            platform::GetProcAddress(chooser, "QVcReleaseScannerList"));
        bool found = false;
        while (get != nullptr && release != nullptr && !found && platform::Clock::now_ms() < deadline) {
            ScannerListFilter filter{};
            filter.NetworkFlag = 1;
            ScannerListRecord* list = nullptr;
            int16_t count = 0;
            found = get(&filter, &list, &count) == 0 && count > 0;
            (void)release(&list);
        }
        platform::FreeLibrary(chooser);
        return found;
    }
    void StopServer() {
        if (m_server <= 0)
            return;
        ::kill(m_server, SIGTERM);
        // Wall time: the program's end does not follow the test's clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(m_server, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            ::usleep(1000);
        if (ended == 0) {
            ::kill(m_server, SIGKILL);
            ::waitpid(m_server, &status, 0);
        }
        m_server = -1;
    }

    // One step inside the chooser's loop.
    static std::string ItemText(HWND dialog, int id) {
        char text[256] = "";
        platform::GetWindowTextA(platform::GetDlgItem(dialog, id), text, sizeof text);
        return text;
    }
    static void Step(std::function<void(HWND)> action) {
        platform::responder_script_step(platform::responder_kind::kDialog,
                                        platform::ResponderStep{std::move(action), nullptr, 0});
    }
    // The chooser menu command, as the menu sends it; the dialog is left to
    // the steps, then ended by the answer if they did not end it.
    void RunChooser(int answer) {
        platform::responder_script(platform::responder_kind::kDialog, answer);
        platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, kChooserCommand, 0);
    }

    static HWND Page(HWND dialog, int control) {
        // The pages are the tab control's children; the control's page is
        // the one that holds it.
        const HWND tabs = platform::GetDlgItem(dialog, kIdTabs);
        for (HWND page = platform::GetWindow(tabs, GW_CHILD); page != nullptr; page = platform::GetWindow(page, GW_HWNDNEXT)) {
            if (const HWND found = platform::GetDlgItem(page, control))
                return found;
        }
        return nullptr;
    }
    static std::vector<std::string> Rows(HWND dialog) { return list_view_column_texts(Page(dialog, kIdList), 1); }
    // A row's middle in screen coordinates; row -1 is below the last row.
    static POINT RowPoint(HWND dialog, int row) {
        const HWND list = Page(dialog, kIdList);
        RECT r{};
        r.left = LVIR_BOUNDS;
        const int count = static_cast<int>(platform::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        platform::SendMessageA(list, LVM_GETITEMRECT, row >= 0 ? row : count - 1, reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (row < 0) {
            // Inside the list, a few pixels under its last row.
            RECT client{};
            platform::GetClientRect(list, &client);
            p.y = r.bottom + 4;
            EXPECT_LT(p.y, client.bottom);
        }
        platform::ClientToScreen(list, &p);
        return p;
    }
    static void ClickTab(HWND dialog, int tab) {
        const HWND tabs = platform::GetDlgItem(dialog, kIdTabs);
        RECT r{};
        platform::SendMessageA(tabs, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
        POINT p = centre_of(r);
        platform::ClientToScreen(tabs, &p);
        platform::inject_left_click(p.x, p.y);
    }
    // The focus moves at once, as the user's click would move it.
    static void TypeInto(HWND edit, const std::string& text) {
        platform::SetFocus(edit);
        platform::SendMessageA(edit, EM_SETSEL, 0, -1);
        platform::inject_text(text.c_str());
    }
    std::string Chosen() { return Control().GetChosenScanner().ProductText; }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const platform::ResponderRecord& r : responder_records(platform::responder_kind::kMessageBox))
            texts.push_back(r.text);
        return texts;
    }

    uint16_t m_command_port = 0;
    pid_t m_server = -1;
    std::vector<bool> m_released;
};

TEST_F(RealChooser, ListsTheScannersHereAndThoseTheSharingProgramServes) {
    ASSERT_TRUE(StartServer());
    std::vector<std::string> local, network, local_again;
    Step([&](HWND d) {
        local = Rows(d);
        click(Page(d, kIdShowNetwork));
    });
    Step([&](HWND d) {
        network = Rows(d);
        click(Page(d, kIdShowNetwork));
    });
    Step([&](HWND d) { local_again = Rows(d); });
    RunChooser(IDCANCEL);
    const std::string host = this_host_name();
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(local, (std::vector<std::string>{"Lumora 900  ", "Lumora 800  "}));
    EXPECT_EQ(network, (std::vector<std::string>{"Lumora 900  " + host, "Lumora 800  " + host}));
    EXPECT_EQ(local_again, local);
}

TEST_F(RealChooser, AClickPicksTheRowOkOpensAndADoubleClickOpensOnlyForAMoment) {
    enum class Hand { None, Click, ClickThenBelow, DoubleClick };
    const struct {
        const char* name;
        Hand hand;
        int row;
        int answer;
        std::string chosen;
        bool open_after;
    } cases[] = {
        {"OK without a click opens the first row", Hand::None, 0, IDOK, "Lumora 900", true},
        {"a click on the second row", Hand::Click, 1, IDOK, "Lumora 800", true},
        {"a click below the rows", Hand::ClickThenBelow, 1, IDOK, "Lumora 900", true},
        {"a double click, then Cancel", Hand::DoubleClick, 1, IDCANCEL, "Lumora 800", false},
        {"Cancel after a click", Hand::Click, 1, IDCANCEL, "Lumora 900", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the first scanner, open.
        platform::responder_clear();
        Step([&](HWND d) { click(platform::GetDlgItem(d, kIdOk)); });
        RunChooser(IDOK);
        ASSERT_TRUE(Control().IsScannerOpen());
        ASSERT_EQ(Chosen(), "Lumora 900");
        platform::responder_clear();
        m_released.clear();

        bool open_after_double_click = true;
        Step([&](HWND d) {
            const POINT p = RowPoint(d, c.row);
            if (c.hand == Hand::None)
                return;
            platform::inject_left_click(p.x, p.y);
            if (c.hand == Hand::DoubleClick)
                platform::inject_left_click(p.x, p.y);
            if (c.hand == Hand::ClickThenBelow) {
                // Rows away from the first: a click of its own.
                const POINT below = RowPoint(d, -1);
                platform::inject_left_click(below.x, below.y);
            }
        });
        // The double click shows the scanner's information while it is
        // open; the user closes it with OK.
        std::string information_model;
        if (c.hand == Hand::DoubleClick) {
            Step([&](HWND info) { information_model = ItemText(info, kIdInfoModel); });
            platform::responder_script(platform::responder_kind::kDialog, IDOK);
        }
        Step([&](HWND) { open_after_double_click = Control().IsScannerOpen(); });
        RunChooser(c.answer);
        if (c.hand == Hand::DoubleClick) {
            // The device's product text, blank-padded to its 16 characters.
            EXPECT_EQ(information_model.substr(0, Chosen().size()), Chosen());
        }
        EXPECT_EQ(Chosen(), c.chosen);
        EXPECT_EQ(Control().IsScannerOpen(), c.open_after);
        if (c.hand == Hand::DoubleClick)
            EXPECT_FALSE(open_after_double_click);
        // One log-in block for each open, wiped at its release.
        for (bool zero : m_released)
            EXPECT_TRUE(zero);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(RealChooser, TheSharingProgramsRefusalsReachTheUser) {
    ASSERT_TRUE(StartServer());
    const struct {
        const char* user;
        const char* password;
        bool opens;
        std::vector<std::string> told;
    } cases[] = {
        {"Hoven", "wrong", false, {"The password is not valid."}},
        {"Mallory", "Hoven", false, {"The user name is not valid."}},
        {"Carol", "carol", false, {"Access was denied."}},
        {"Hoven", "Hoven", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + std::string("/") + c.password);
        platform::responder_clear();
        m_released.clear();
        Step([&](HWND d) { click(Page(d, kIdShowNetwork)); });
        Step([&](HWND d) { ClickTab(d, 1); });
        Step([&](HWND d) {
            TypeInto(Page(d, kIdUserName), c.user);
            TypeInto(Page(d, kIdPassword), c.password);
        });
        Step([&](HWND d) { click(platform::GetDlgItem(d, kIdOk)); });
        RunChooser(IDCANCEL);  // only if the click did not end it
        EXPECT_EQ(Control().IsScannerOpen(), c.opens);
        EXPECT_EQ(Boxes(), c.told);
        EXPECT_EQ(m_released, std::vector<bool>{true});
        if (c.opens) {
            EXPECT_EQ(std::string(Control().GetChosenScanner().ServerAddress), "127.0.0.1");
        }
    }
}

TEST_F(RealChooser, TheCommandSearchesThenFitsEveryJobAndRefreshesTheWindows) {
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    RecordingChildWindows windows;
    Control().SetChildWindows(windows.windows());
    // A film job larger than any bed.
    Job().SetOriginal(32811);
    Job().SetScanRect(0, 0, 30000, 30000);
    struct {
        std::string message;
        bool cut_above_abort = false;
        HWND window = nullptr;
    } search;
    ChooserSearchStatus::set_observer([&](const CDlgStatu& status) {
        search.message = status.message();
        search.window = status.GetSafeHwnd();
        RECT window{}, abort{};
        platform::GetWindowRect(status.GetSafeHwnd(), &window);
        platform::GetWindowRect(platform::GetDlgItem(status.GetSafeHwnd(), CDlgStatu::kAbortButton), &abort);
        search.cut_above_abort = window.bottom <= abort.top;
    });
    bool search_window_gone = false;
    size_t log_before_ok = 0;
    Step([&](HWND d) {
        search_window_gone = !platform::IsWindow(search.window);
        // The flatbed without a transparency unit.
        const POINT p = RowPoint(d, 1);
        platform::inject_left_click(p.x, p.y);
        log_before_ok = windows.log.size();
    });
    RunChooser(IDOK);
    ChooserSearchStatus::set_observer(nullptr);
    Control().SetChildWindows(ChildWindows{});

    EXPECT_EQ(search.message, "Searching for scanners...");
    EXPECT_TRUE(search.cut_above_abort);
    EXPECT_TRUE(search_window_gone);
    ASSERT_EQ(Chosen(), "Lumora 800");
    ASSERT_FALSE(CScannerModel().IsTransparencyReady());
    // Every job now lies on the new scanner's bed, as a flatbed job.
    for (int i = 0; i < Control().GetJobList()->GetCount(); ++i) {
        CJob& job = *Control().GetJobList()->GetJob(i);
        const RECT area = job.GetScanArea();
        const RECT frame = job.GetScanRect();
        EXPECT_GE(frame.left, area.left);
        EXPECT_GE(frame.top, area.top);
        EXPECT_LE(frame.right, area.right);
        EXPECT_LE(frame.bottom, area.bottom);
        EXPECT_LT(frame.right - frame.left, 30000);
        EXPECT_EQ(job.GetOriginal(), 32810);
    }
    // After the chooser: the job's windows refreshed, then enabled.
    const std::vector<std::string> after(windows.log.begin() + static_cast<long>(log_before_ok), windows.log.end());
    auto at = [&](const std::string& name) {
        return std::find(after.begin(), after.end(), name) - after.begin();
    };
    ASSERT_NE(at("SetScaleInfo"), static_cast<long>(after.size())) << "no refresh";
    ASSERT_NE(at("SelectJob 0"), static_cast<long>(after.size())) << "no refresh";
    ASSERT_NE(at("EnableCommandButtons 1"), static_cast<long>(after.size())) << "not enabled";
    EXPECT_LT(at("SelectJob 0"), at("EnableCommandButtons 1"));
}

}  // namespace
}  // namespace twain_test
