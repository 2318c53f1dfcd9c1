// The display presenter against a real X server: what a window shows on the
// display is what the layer drew, input from the display arrives as the
// layer's own, and a lost display leaves the windows headless.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "netshare/loc_text.h"
#include "netshare/nud_store.h"
#include "netshare/ui/add_user_dialog.h"
#include "netshare/ui/main_dialog.h"
#include "netshare/ui/modify_user_dialog.h"
#include "platform/ui/cursors.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/notify_icon.h"
#include "platform/ui/paint.h"
#include "platform/ui/presenter.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "platform/win/system_info.h"
#include "source/control/chooser_dialog.h"
#include "source/control/control_window_calls_stub.h"
#include "source/dialogs/dlg_enhan.h"
#include "source/dialogs/dlg_prev.h"
#include "source/dialogs/dlg_pv_dpi.h"
#include "source/dialogs/hist_dialog.h"
#include "source/jobs/histogram.h"
#include "source/jobs/job.h"
#include "source/jobs/job_list.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/views/wnd_job.h"
#include "source/views/wnd_prev.h"
#include "source/twain/shell/about_window.h"
#include "source/twain/shell/dlg_pref.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/shell/status_window.h"
#include "source/control/control_panel.h"
#include "tests/platform/ui/x11/xvfb_server.h"
#include "tests/source/control/listing_chooser_host.h"

using namespace platform;

namespace {

struct Seen {
    UINT msg;
    WPARAM wParam;
    int x;
    int y;
};

std::vector<Seen> g_seen;
COLORREF g_fill = RGB(40, 120, 200);

LRESULT painted_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH fill = CreateSolidBrush(g_fill);
        FillRect(dc, &client, fill);
        DeleteObject(fill);
        HBRUSH band = CreateSolidBrush(RGB(250, 210, 30));
        const RECT stripe{10, 10, 120, 40};
        FillRect(dc, &stripe, band);
        DeleteObject(band);
        MoveToEx(dc, 0, client.bottom - 1, nullptr);
        LineTo(dc, client.right, 0);
        SetBkMode(dc, TRANSPARENT);
        static const char kText[] = "Presented \xE9t\xE9";
        TextOutA(dc, 20, 60, kText, static_cast<int>(sizeof kText - 1));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        break;
    default:
        break;
    }
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK ||
        msg == WM_RBUTTONUP || msg == WM_CHAR || msg == WM_KEYDOWN || msg == WM_CLOSE ||
        msg == WM_SYSCOMMAND)
        g_seen.push_back({msg, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void register_class() {
    static bool done = false;
    if (done)
        return;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = painted_proc;
    wc.lpszClassName = "PresentedTestWindow";
    RegisterClassA(&wc);
    done = true;
}

int count_of(UINT msg) {
    int n = 0;
    for (const Seen& s : g_seen)
        n += s.msg == msg ? 1 : 0;
    return n;
}

void pump_for(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        PumpMessages();
        wait_for_message(5);
    }
}

bool pump_until(const std::function<bool()>& done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        PumpMessages();
        if (done())
            return true;
        wait_for_message(5);
    }
    return done();
}

class Presenter : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_server.start())
            GTEST_SKIP() << "no X server for the presenter: " << m_server.why();
        setenv("DISPLAY", m_server.display().c_str(), 1);
        unsetenv("VENTORA_HEADLESS_WINDOWS");
        if (!start_presenter()) {
            std::string said;
            for (const std::string& line : debug_output())
                said += line;
            FAIL() << "the presenter did not connect to " << m_server.display() << ": " << said;
        }
        register_class();
        g_seen.clear();
        g_fill = RGB(40, 120, 200);
    }
    void TearDown() override {
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        PumpMessages();
        stop_presenter();
        setenv("DISPLAY", "", 1);
        m_server.stop();
    }

    HWND make_window(const char* title, DWORD style = WS_OVERLAPPEDWINDOW) {
        HWND h = CreateWindowExA(0, "PresentedTestWindow", title, style, 100, 80, 320, 220, nullptr, nullptr,
                                 nullptr, nullptr);
        m_windows.push_back(h);
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        PumpMessages();
        return h;
    }

    // The X window that shows title, found as a user's tool finds it.
    std::string x_window_of(const char* title) {
        std::string id;
        const std::string pattern = std::string("^") + title + "$";
        pump_until([&] {
            std::string out;
            if (x11_test::run_x_command(m_server.display(), {"xdotool", "search", "--name", pattern}, &out) == 0 &&
                !out.empty())
                id = out.substr(0, out.find('\n'));
            return !id.empty();
        });
        return id;
    }

    int xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return x11_test::run_x_command(m_server.display(), argv, nullptr, 10, [] { PumpMessages(); });
    }

    // The client area as the layer drew it, against the X window's
    // screenshot, until they agree or the deadline passes; the number of
    // pixels that differ.
    size_t differences_from_screen(HWND hwnd, const std::string& x_id) {
        size_t diff = SIZE_MAX;
        pump_until([&] {
            int ww = 0, wh = 0;
            const std::vector<uint32_t> drawn = window_pixels(hwnd, &ww, &wh);
            RECT wr, cr;
            GetWindowRect(hwnd, &wr);
            GetClientRect(hwnd, &cr);
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            int width = cr.right, height = cr.bottom;
            // A window without a caption shows whole, its border included.
            int ox = origin.x - wr.left, oy = origin.y - wr.top;
            if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) {
                ox = oy = 0;
                width = wr.right - wr.left;
                height = wr.bottom - wr.top;
            }
            int sw = 0, sh = 0;
            std::vector<uint32_t> shown;
            if (!x11_test::screenshot(m_server.display(), x_id, &sw, &sh, &shown) || sw != width || sh != height)
                return false;
            diff = 0;
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    diff += shown[static_cast<size_t>(y) * sw + x] !=
                                    (drawn[static_cast<size_t>(y + oy) * ww + x + ox] & 0xFFFFFFu)
                                ? 1
                                : 0;
            return diff == 0;
        });
        return diff;
    }

    x11_test::XvfbServer m_server;
    std::vector<HWND> m_windows;
};

// The sharing program's main window over a private user store, as the
// program opens it: the default account listed and Share all on.
struct SharingWindows {
    SharingWindows() {
        // Without a scanner library the window says so in a box; answered
        // here, not left for a person at the display.
        for (int i = 0; i < 4; ++i)
            responder_script(responder_kind::kMessageBox, IDOK);
        netshare::register_program_strings();
        (void)texts.Load();
        state.users.push_back(store.default_account());
        state.share_all = true;
        netshare::UiLinks links;
        links.state = &state;
        links.store = &store;
        links.exit_allowed = &exit_allowed;
        main.set_links(links);
        created = main.Create(netshare::CMainDialog::kTemplateId, nullptr) != FALSE;
    }
    ~SharingWindows() {
        main.settings().DestroyWindow();
        main.DestroyWindow();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        responder_clear();
    }

    static std::string private_folder() {
        char name[] = "/tmp/presenter-sharing-XXXXXX";
        return ::mkdtemp(name) != nullptr ? std::string(name) + "/" : std::string("/nonexistent/");
    }

    netshare::CLocText texts;
    std::string folder = private_folder();
    netshare::SharedState state;
    netshare::CNudStore store{folder, "Hoven", "Hoven"};
    std::atomic<bool> exit_allowed{true};
    netshare::CMainDialog main{nullptr};
    bool created = false;
};

// What the preview frame, the job list window and the preview dialogs ask
// of the control window: two jobs, the preferences, the dialog font, a
// preview area that allows 400 dpi; no scanner is open and no preview made.
class PresentedCalls : public ControlWindowCallsStub {
public:
    PresentedCalls() {
        for (const RECT& r : {RECT{600, 600, 4800, 3600}, RECT{5400, 4200, 9600, 7800}})
            jobs.Add(std::make_unique<CJob>())->SetScanRect(r.left, r.top, r.right, r.bottom);
        SetControlWindowCalls(this);
    }
    ~PresentedCalls() override {
        SetControlWindowCalls(nullptr);
        if (font != nullptr)
            DeleteObject(font);
    }
    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    QPreferences* GetPreferences() override { return &preferences; }
    int ComputePreviewDpi() const override { return 400; }
    HFONT GetFont() override {
        if (font == nullptr) {
            LOGFONTA face{};
            CLocalizer().GetDialogFont(&face);
            font = CreateFontIndirectA(&face);
        }
        return font;
    }

    CJobList jobs;
    QPreferences preferences;
    HFONT font = nullptr;
};

// The windows go before the calls they ask.
struct PresentedFrame {
    ~PresentedFrame() {
        frame.DestroyWindow();
        CWndPrev::reset_remembered_tool();
    }
    PresentedCalls calls;
    CWndPrev frame{nullptr, "Presented preview frame"};
};

struct PresentedJobList {
    ~PresentedJobList() { window.DestroyWindow(); }
    PresentedCalls calls;
    CWndJob window;
};

// Destroyed as a window first, so the dialog frees its pages.
struct ShownChooser {
    ~ShownChooser() { dialog.DestroyWindow(); }
    ListingChooserHost host{{{"Lumora 900", ""}}, {}};
    QVgDlgChooser dialog{host, nullptr};
};

// What one case puts on the display: its window, what changes its
// picture, and what keeps the window's owner alive until the case ends.
struct Shown {
    HWND hwnd = nullptr;
    std::function<void()> change;
    std::shared_ptr<void> owner;
};

TEST_F(Presenter, ShowsWhatTheLayerDrewAfterMappingRepaintAndExpose) {
    struct Case {
        const char* title;
        std::function<Shown()> show;
    };
    const Case cases[] = {
        {"Presented one",
         [&] {
             Shown s;
             s.hwnd = make_window("Presented one");
             s.change = [] { g_fill = RGB(200, 60, 90); };
             return s;
         }},
        // The control panel: popups, sliders and the channel curve in child windows.
        {"Presented panel",
         [] {
             auto panel = std::make_shared<QWndControl>();
             Shown s;
             if (!panel->CreatePanel(RECT{60, 40, 299, 409}, nullptr, QWndControl::Links{}))
                 return s;
             panel->SetWindowText("Presented panel");
             panel->SetPopupText(QWndControl::kPopupScanMode, "RGB Color");
             panel->SetChannelKind(QWndControl::kKindMaster);
             panel->UpdateWindow();
             s.hwnd = panel->GetSafeHwnd();
             s.change = [p = panel.get()] { p->SetGamma(140); };
             s.owner = panel;
             return s;
         }},
        // The sharing program's main window: its scanner list and status texts.
        {"Presented sharing",
         [] {
             auto windows = std::make_shared<SharingWindows>();
             Shown s;
             if (!windows->created)
                 return s;
             windows->main.SetWindowText("Presented sharing");
             windows->main.ShowWindow(SW_SHOW);
             PumpMessages();
             s.hwnd = windows->main.GetSafeHwnd();
             s.change = [w = windows.get()] { w->main.apply_row_status(0, true); };
             s.owner = windows;
             return s;
         }},
        // Its settings dialog, opened on the Manage page: a tab control and a page in it.
        {"Presented settings",
         [] {
             auto windows = std::make_shared<SharingWindows>();
             Shown s;
             netshare::CScannerSettingsDlg& settings = windows->main.settings();
             settings.SetStartPage(netshare::CScannerSettingsDlg::kStartManage);
             if (!windows->created ||
                 settings.ShowOrCreate(netshare::CScannerSettingsDlg::kTemplateId, &windows->main) != 1)
                 return s;
             settings.SetWindowText("Presented settings");
             settings.ShowWindow(SW_SHOW);
             PumpMessages();
             s.hwnd = settings.GetSafeHwnd();
             s.change = [] {};
             s.owner = windows;
             return s;
         }},
        // The splash and about window: a picture and texts, no caption.
        {"Presented about",
         [] {
             auto about = std::make_shared<CWndAbout>();
             Shown s;
             if (!about->Create(nullptr))
                 return s;
             about->SetWindowText("Presented about");
             PumpMessages();
             s.hwnd = about->GetSafeHwnd();
             s.change = [] {};
             s.owner = about;
             return s;
         }},
        // The status window with its progress bar, moved on.
        {"Presented status",
         [] {
             auto status = std::make_shared<CDlgStatu>(nullptr);
             Shown s;
             if (!status->Create(CDlgStatu::IDD))
                 return s;
             status->SetWindowText("Presented status");
             status->Show(TRUE);
             status->SetProgress(40, TRUE);
             PumpMessages();
             s.hwnd = status->GetSafeHwnd();
             s.change = [st = status.get()] { st->SetProgress(75, TRUE); };
             s.owner = status;
             return s;
         }},
        // The engine error dialog for a device state.
        {"Presented engine error",
         [] {
             auto dialog = std::make_shared<QVgError>(nullptr);
             Shown s;
             dialog->SetErrorCode(4);
             if (!dialog->Create(385))
                 return s;
             dialog->SetWindowText("Presented engine error");
             dialog->ShowWindow(SW_SHOW);
             PumpMessages();
             s.hwnd = dialog->GetSafeHwnd();
             s.change = [] {};
             s.owner = dialog;
             return s;
         }},
        // A message box with its icon and buttons.
        {"Presented box",
         [] {
             Shown s;
             s.hwnd = create_message_box_window(nullptr, "The scanner is not ready.", "Presented box",
                                                MB_OKCANCEL | MB_ICONEXCLAMATION);
             PumpMessages();
             s.change = [] {};
             s.owner = std::shared_ptr<void>(s.hwnd, [](HWND h) {
                 if (IsWindow(h))
                     DestroyWindow(h);
             });
             return s;
         }},
        // The preview frame: its menu bar, output-size panel, tool and
        // command buttons, the view with its rulers and the zoom slider.
        {"Presented preview frame",
         [] {
             auto shown = std::make_shared<PresentedFrame>();
             Shown s;
             const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
             RECT rect{20, 20, 20 + 360, 20 + 470};
             AdjustWindowRectEx(&rect, style, FALSE, 0);
             CWndPrev::reset_remembered_tool();
             if (!shown->frame.CreatePreviewFrame(rect, style))
                 return s;
             shown->frame.SelectTool(6822);
             PumpMessages();
             s.hwnd = shown->frame.GetSafeHwnd();
             s.change = [f = &shown->frame] { f->SelectTool(6820); };
             s.owner = shown;
             return s;
         }},
        // The job list window: a numbered item per job and the job buttons.
        {"Presented job list",
         [] {
             auto shown = std::make_shared<PresentedJobList>();
             Shown s;
             const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN;
             RECT rect{0, 0, 377, 181};
             AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 1);
             const RECT placed{60, 60, 60 + rect.right - rect.left, 60 + rect.bottom - rect.top};
             if (!shown->window.Create(AfxRegisterWndClass(0), "Presented job list", style, placed, nullptr))
                 return s;
             shown->window.SetScanType(6970);
             shown->window.AddAllJobs(shown->calls.jobs);
             PumpMessages();
             s.hwnd = shown->window.GetSafeHwnd();
             s.change = [w = &shown->window] { w->SetScanType(6971); };
             s.owner = shown;
             return s;
         }},
        // The chooser on its scanner page: a tab control, a list view and buttons.
        {"Presented chooser",
         [] {
             auto chooser = std::make_shared<ShownChooser>();
             Shown s;
             if (!chooser->dialog.Create(QVgDlgChooser::kTemplateId))
                 return s;
             chooser->dialog.SetWindowText("Presented chooser");
             chooser->dialog.ShowWindow(SW_SHOW);
             PumpMessages();
             s.hwnd = chooser->dialog.GetSafeHwnd();
             s.change = [c = chooser.get()] { c->dialog.ScannerPage()->OnListClick(0); };
             s.owner = chooser;
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Shown shown = c.show();
        ASSERT_NE(shown.hwnd, nullptr);
        const std::string id = x_window_of(c.title);
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(differences_from_screen(shown.hwnd, id), 0u) << "after mapping";

        shown.change();
        InvalidateRect(shown.hwnd, nullptr, TRUE);
        UpdateWindow(shown.hwnd);
        EXPECT_EQ(differences_from_screen(shown.hwnd, id), 0u) << "after a repaint";

        // Unmapped and mapped again behind the layer's back: the display asks
        // for the pixels, and they come from the surface without a repaint.
        ASSERT_EQ(xdotool({"windowunmap", "--sync", id}), 0);
        ASSERT_EQ(xdotool({"windowmap", "--sync", id}), 0);
        EXPECT_EQ(differences_from_screen(shown.hwnd, id), 0u) << "after an expose";
    }
}

// A modal dialog is looked at from inside its own loop, as a person meets
// it, after mapping, a repaint and an expose: the Preferences dialog, and
// the sharing program's Add User dialog with a name and a typed password,
// whose edits show masks only and which no X property carries.
TEST_F(Presenter, ModalDialogsShowWhatTheLayerDrewFromInsideTheirLoops) {
    netshare::register_program_strings();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Presented host", WS_POPUP, CRect(0, 0, 10, 10), nullptr,
                              0));
    struct Case {
        const char* title;
        std::function<std::unique_ptr<CDialog>()> make;
        std::function<void(HWND)> fill, change;
    };
    PresentedCalls calls;
    const Case cases[] = {
        {"Presented preferences",
         [&] {
             auto dialog = std::make_unique<CDlgPref>(&host);
             dialog->SetKeepPreviewImage(1);
             return std::unique_ptr<CDialog>(std::move(dialog));
         },
         [](HWND) {},
         [](HWND self) { CheckDlgButton(self, CDlgPref::kIdEnableTip, BST_CHECKED); }},
        {"Presented preview resolution",
         [&] {
             auto dialog = std::make_unique<CDlgPvDpi>(&host);
             dialog->SetDpi(150);
             return std::unique_ptr<CDialog>(std::move(dialog));
         },
         [](HWND) {}, [](HWND self) { SetDlgItemTextA(self, CDlgPvDpi::kIdEdit, "275"); }},
        {"Presented preview size",
         [&] {
             auto dialog = std::make_unique<CDlgPrev>(&host);
             dialog->SetUnit(1033, 300);
             dialog->SetMaximumSize(10200, 16800);
             dialog->SetMinimumSize(600, 600);
             dialog->SetCurrentSize(4800, 6000);
             return std::unique_ptr<CDialog>(std::move(dialog));
         },
         [](HWND) {}, [](HWND self) { CheckRadioButton(self, CDlgPrev::kIdAlignLeft, CDlgPrev::kIdAlignRight, CDlgPrev::kIdAlignRight); }},
        {"Presented histogram",
         [&] {
             // A ramp of counts: the graph, its scale strip and the readouts.
             CHistogram ramp;
             for (int level = 0; level < ramp.GetCount(); ++level)
                 *ramp.At(level) = static_cast<uint32_t>(level * 7 + 1);
             auto dialog = std::make_unique<CDlgHist>(&host);
             dialog->SetHistograms(ramp, ramp, ramp, ramp);
             return std::unique_ptr<CDialog>(std::move(dialog));
         },
         [](HWND) {}, [](HWND self) { InvalidateRect(self, nullptr, TRUE); }},
        {"Presented enhancement", [&] { return std::unique_ptr<CDialog>(std::make_unique<CDlgEnhan>(&host)); },
         [](HWND) {}, [](HWND self) { InvalidateRect(self, nullptr, TRUE); }},
        {"Presented modify user",
         [&] {
             auto dialog = std::make_unique<netshare::CModifyUserDlg>(&host);
             dialog->SetName("anna");
             return std::unique_ptr<CDialog>(std::move(dialog));
         },
         [](HWND self) {
             SetDlgItemTextA(self, 1073, "secret-word");
             SetDlgItemTextA(self, 1039, "secret-word");
         },
         [](HWND self) { SetDlgItemTextA(self, 1040, "secret-word"); }},
        {"Presented add user", [&] { return std::unique_ptr<CDialog>(std::make_unique<netshare::CAddUserDlg>(&host)); },
         [](HWND self) {
             SetDlgItemTextA(self, 1070, "dora");
             SetDlgItemTextA(self, 1071, "secret-word");
             SetDlgItemTextA(self, 1072, "secret-word");
         },
         [](HWND self) { SetDlgItemTextA(self, 1070, "dorothea"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<CDialog> dialog = c.make();
        bool looked = false;
        ResponderStep step;
        step.action = [&](HWND self) {
            looked = true;
            SetWindowTextA(self, c.title);
            c.fill(self);
            PumpMessages();
            const std::string id = x_window_of(c.title);
            ASSERT_FALSE(id.empty());
            EXPECT_EQ(differences_from_screen(self, id), 0u) << "after mapping";
            c.change(self);
            UpdateWindow(self);
            EXPECT_EQ(differences_from_screen(self, id), 0u) << "after a repaint";
            ASSERT_EQ(xdotool({"windowunmap", "--sync", id}), 0);
            ASSERT_EQ(xdotool({"windowmap", "--sync", id}), 0);
            EXPECT_EQ(differences_from_screen(self, id), 0u) << "after an expose";
            std::string properties;
            x11_test::run_x_command(m_server.display(), {"xprop", "-id", id}, &properties);
            EXPECT_EQ(properties.find("secret-word"), std::string::npos) << "a property carries the password";
        };
        responder_script_step(responder_kind::kDialog, step);
        responder_script(responder_kind::kDialog, IDCANCEL);
        (void)dialog->DoModal();
        EXPECT_TRUE(looked) << "the dialog never ran";
        responder_clear();
    }
    host.DestroyWindow();
}

// A popup menu is looked at while it is tracked: the second item
// highlighted, then the third, each as the layer drew it, then Escape.
TEST_F(Presenter, ATrackedPopupMenuShowsWhatTheLayerDrew) {
    HWND owner = make_window("Presented menu owner");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 101, "RGB Color");
    AppendMenuA(menu, MF_STRING, 102, "Grayscale");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 103, "CIE Lab");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 104, "Line Art");
    int step = 0;
    bool looked = false;
    std::string id;
    set_menu_driver([&](HWND popup) {
        switch (step++) {
        case 0:
            inject_key(VK_DOWN);
            return true;
        case 1:
            // The menu window has no title of its own; one is given so a
            // user's tool can find it.
            SetWindowTextA(popup, "Presented menu");
            id = x_window_of("Presented menu");
            looked = !id.empty();
            EXPECT_FALSE(id.empty());
            if (!id.empty())
                EXPECT_EQ(differences_from_screen(popup, id), 0u) << "the first item highlighted";
            inject_key(VK_DOWN);
            return true;
        case 2:
            if (!id.empty())
                EXPECT_EQ(differences_from_screen(popup, id), 0u) << "the highlight moved on";
            inject_key(VK_ESCAPE);
            return true;
        default:
            return false;
        }
    });
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 140, 120, 0, owner, nullptr));
    set_menu_driver(nullptr);
    DestroyMenu(menu);
    EXPECT_EQ(chosen, 0u);
    EXPECT_TRUE(looked) << "the menu never showed";
}

TEST_F(Presenter, MovesAndTitlesFollowTheLayer) {
    HWND hwnd = make_window("Before");
    ASSERT_FALSE(x_window_of("Before").empty());
    SetWindowTextA(hwnd, "After \xC4nderung");  // Windows-1252 becomes UTF-8 on the display
    PumpMessages();
    EXPECT_FALSE(x_window_of("After \xC3\x84nderung").empty());
    MoveWindow(hwnd, 200, 150, 300, 200, TRUE);
    PumpMessages();
    const std::string id = x_window_of("After \xC3\x84nderung");
    std::string geometry;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    pump_until([&] {
        x11_test::run_x_command(m_server.display(), {"xdotool", "getwindowgeometry", id}, &geometry);
        return geometry.find("Position: " + std::to_string(origin.x) + "," + std::to_string(origin.y)) !=
               std::string::npos;
    });
    EXPECT_NE(geometry.find("Position: " + std::to_string(origin.x) + "," + std::to_string(origin.y)),
              std::string::npos)
        << geometry;
}

TEST_F(Presenter, ClicksInsideAndOutsideTheDoubleClickRule) {
    HWND hwnd = make_window("Clicks");
    const std::string id = x_window_of("Clicks");
    ASSERT_FALSE(id.empty());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int doubles;
        int downs;
    };
    const Case cases[] = {
        {"two clicks 80 ms apart", {"mousemove", "--window", id, "50", "50", "click", "--repeat", "2", "--delay", "80", "1"}, 1, 1},
        {"two clicks 900 ms apart", {"mousemove", "--window", id, "50", "50", "click", "--repeat", "2", "--delay", "900", "1"}, 0, 2},
        {"two clicks 20 px apart",
         {"mousemove", "--window", id, "50", "50", "click", "1", "mousemove", "--window", id, "70", "50", "click", "1"},
         0,
         2},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        pump_for(600);  // the previous case's last click is out of the rule's time
        g_seen.clear();
        ASSERT_EQ(xdotool(c.args), 0) << c.what;
        pump_until([&] { return count_of(WM_LBUTTONUP) == 2; });
        EXPECT_EQ(count_of(WM_LBUTTONDBLCLK), c.doubles) << c.what;
        EXPECT_EQ(count_of(WM_LBUTTONDOWN), c.downs) << c.what;
        EXPECT_EQ(count_of(WM_LBUTTONUP), 2) << c.what;
    }
    // Clicks land at the client point the display was clicked at.
    g_seen.clear();
    ASSERT_EQ(xdotool({"mousemove", "--window", id, "33", "44", "click", "1"}), 0);
    pump_until([&] { return count_of(WM_LBUTTONUP) == 1; });
    ASSERT_GE(count_of(WM_LBUTTONDOWN), 1);
    for (const Seen& s : g_seen)
        if (s.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(s.x, 33);
            EXPECT_EQ(s.y, 44);
        }
    (void)hwnd;
}

// The display takes every cursor shape the layer sets (a resource picture,
// the stock arrow) and goes on taking input.
TEST_F(Presenter, CursorShapesReachTheDisplayAndInputGoesOn) {
    HWND hwnd = make_window("Cursors");
    const std::string id = x_window_of("Cursors");
    ASSERT_FALSE(id.empty());
    for (LPCSTR cursor : {MAKEINTRESOURCEA(314), MAKEINTRESOURCEA(321), IDC_ARROW, MAKEINTRESOURCEA(318)}) {
        SetCursor(LoadCursorA(nullptr, cursor));
        PumpMessages();
        g_seen.clear();
        ASSERT_EQ(xdotool({"mousemove", "--window", id, "21", "17", "click", "1"}), 0);
        EXPECT_TRUE(pump_until([&] { return count_of(WM_LBUTTONUP) == 1; }));
        EXPECT_TRUE(presenter_running());
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    (void)hwnd;
}

TEST_F(Presenter, ADragLeavingTheWindowKeepsTheCapture) {
    HWND hwnd = make_window("Drag");
    const std::string id = x_window_of("Drag");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(xdotool({"mousemove", "--window", id, "40", "40", "mousedown", "1"}), 0);
    ASSERT_TRUE(pump_until([&] { return GetCapture() == hwnd; }));
    pump_for(100);  // the grab goes to the display on the next pass
    ASSERT_EQ(xdotool({"mousemove", "--window", id, "600", "40", "mouseup", "1"}), 0);
    ASSERT_TRUE(pump_until([&] { return count_of(WM_LBUTTONUP) == 1; }));
    bool moved_outside = false;
    for (const Seen& s : g_seen)
        moved_outside = moved_outside || (s.msg == WM_MOUSEMOVE && s.x >= 320);
    EXPECT_TRUE(moved_outside) << "the moves outside the window reached it";
    for (const Seen& s : g_seen) {
        if (s.msg == WM_LBUTTONUP) {
            EXPECT_GE(s.x, 320);
        }
    }
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Presenter, TypedLatinOneCharactersAndKeys) {
    HWND hwnd = make_window("Keys");
    SetFocus(hwnd);
    const std::string id = x_window_of("Keys");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(xdotool({"windowfocus", "--sync", id}), 0);
    ASSERT_EQ(xdotool({"type", "--delay", "60", "a\xC3\xA9"}), 0);  // "aé" as UTF-8 on the command line
    ASSERT_EQ(xdotool({"key", "Return", "Escape"}), 0);
    pump_until([&] { return count_of(WM_CHAR) >= 4; });
    std::vector<WPARAM> chars;
    for (const Seen& s : g_seen)
        if (s.msg == WM_CHAR)
            chars.push_back(s.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xE9, 13, 27}));
    int returns = 0;
    for (const Seen& s : g_seen)
        returns += (s.msg == WM_KEYDOWN && s.wParam == VK_RETURN) ? 1 : 0;
    EXPECT_EQ(returns, 1);
}

TEST_F(Presenter, AClipRectangleHoldsTheRealPointerEvenInAOnePixelStrip) {
    HWND hwnd = make_window("Clipped");
    const std::string id = x_window_of("Clipped");
    ASSERT_FALSE(id.empty());
    const RECT strip{150, 100, 151, 300};
    ClipCursor(&strip);
    pump_for(100);
    std::string where;
    ASSERT_EQ(x11_test::run_x_command(m_server.display(), {"xdotool", "mousemove", "400", "450", "getmouselocation"},
                                      &where),
              0);
    EXPECT_NE(where.find("x:150 y:299"), std::string::npos) << where;
    // A program's move lands where the strip lets it, on the display too.
    SetCursorPos(10, 120);
    pump_for(100);
    ASSERT_EQ(x11_test::run_x_command(m_server.display(), {"xdotool", "getmouselocation"}, &where), 0);
    EXPECT_NE(where.find("x:150 y:120"), std::string::npos) << where;
    ClipCursor(nullptr);
    pump_for(100);
    ASSERT_EQ(x11_test::run_x_command(m_server.display(), {"xdotool", "mousemove", "400", "450", "getmouselocation"},
                                      &where),
              0);
    EXPECT_NE(where.find("x:400 y:450"), std::string::npos) << where;
    (void)hwnd;
}

TEST_F(Presenter, ScreenMetricsComeFromTheDisplayUnlessPinned) {
    stop_presenter();
    x11_test::XvfbServer large;
    ASSERT_TRUE(large.start("1024x768x24")) << large.why();
    setenv("DISPLAY", large.display().c_str(), 1);
    ASSERT_TRUE(start_presenter());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    setenv("VENTORA_SCREEN", "800x600", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    unsetenv("VENTORA_SCREEN");
    stop_presenter();
    // Headless, the screen is the layer's own.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
}

TEST_F(Presenter, ACloseRequestIsTheSystemClose) {
    HWND hwnd = make_window("Closing");
    const std::string id = x_window_of("Closing");
    ASSERT_FALSE(id.empty());
    // As a window manager asks: WM_PROTOCOLS / WM_DELETE_WINDOW.
    EXPECT_TRUE(x11_test::send_close_request(m_server.display(), id));
    EXPECT_TRUE(pump_until([&] { return !IsWindow(hwnd); }));
    bool system_close = false;
    for (const Seen& s : g_seen)
        system_close = system_close || (s.msg == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_CLOSE);
    EXPECT_TRUE(system_close);
    EXPECT_EQ(count_of(WM_CLOSE), 1);
}

// The person at the display, for a box that waits for them: a click on
// Yes through X, or Escape at the test's deadline so nothing hangs.
std::string g_person_display;
bool g_person_clicked = false;

void person_clicks_yes(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const HWND box = FindWindowA("VentoraMessageBox", nullptr);
    std::string out;
    if (box == nullptr ||
        x11_test::run_x_command(g_person_display, {"xdotool", "search", "--onlyvisible", "--name", "^Tessaro$"},
                                &out, 10, [] { PumpMessages(); }) != 0 ||
        out.empty())
        return;
    RECT yes{};
    GetWindowRect(GetDlgItem(box, IDYES), &yes);
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    const int x = (yes.left + yes.right) / 2 - origin.x, y = (yes.top + yes.bottom) / 2 - origin.y;
    g_person_clicked = x11_test::run_x_command(g_person_display,
                                               {"xdotool", "mousemove", "--window", out.substr(0, out.find('\n')),
                                                std::to_string(x), std::to_string(y), "click", "1"},
                                               nullptr, 10, [] { PumpMessages(); }) == 0;
}

void deadline_escapes(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (const HWND box = FindWindowA("VentoraMessageBox", nullptr)) {
        SetFocus(box);
        inject_key(VK_ESCAPE);
    }
}

// On the display a person answers an unscripted box, however long they
// take; a script still answers first.
TEST_F(Presenter, AnUnscriptedBoxWaitsForThePersonAtTheDisplay) {
    struct Case {
        const char* what;
        bool scripted;
        int answer;
        bool clicked;
    };
    const Case cases[] = {
        {"unscripted: the person's Yes, not the default No", false, IDYES, true},
        {"scripted: the script's Cancel at once", true, IDCANCEL, false},
    };
    g_person_display = m_server.display();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        responder_clear();
        if (c.scripted)
            responder_script(responder_kind::kMessageBox, IDCANCEL);
        g_person_clicked = false;
        const UINT_PTR person = SetTimer(nullptr, 0, 300, person_clicks_yes);
        const UINT_PTR deadline = SetTimer(nullptr, 0, 20000, deadline_escapes);
        testing::internal::CaptureStderr();
        const int answer = MessageBoxA(nullptr, "Replace the file?", "Tessaro", MB_YESNOCANCEL | MB_DEFBUTTON2);
        testing::internal::GetCapturedStderr();
        KillTimer(nullptr, person);
        KillTimer(nullptr, deadline);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(g_person_clicked, c.clicked);
        EXPECT_EQ(responder_log().size(), 1u);
        EXPECT_EQ(responder_unscripted_count(), 0u);
    }
    responder_clear();
}

TEST_F(Presenter, ALostDisplayLeavesTheWindowsHeadless) {
    HWND hwnd = make_window("Going away");
    ASSERT_FALSE(x_window_of("Going away").empty());
    m_server.stop();
    EXPECT_TRUE(pump_until([] { return !presenter_running(); }));
    // The window goes on: it paints and takes input as headless windows do.
    g_fill = RGB(10, 200, 10);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = window_pixels(hwnd, &w, &h);
    ASSERT_FALSE(pixels.empty());
    POINT p{200, 150};
    ClientToScreen(hwnd, &p);
    g_seen.clear();
    inject_left_click(p.x, p.y);
    PumpMessages();
    EXPECT_EQ(count_of(WM_LBUTTONUP), 1);
    EXPECT_TRUE(IsWindow(hwnd));
}

// A tray icon's window as the sharing program has it: hidden, taking the
// icon's callback message.
constexpr UINT kTrayMessage = 4000;
std::vector<LPARAM> g_tray_mouse;

LRESULT tray_owner_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kTrayMessage)
        g_tray_mouse.push_back(lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class PresenterTray : public Presenter {
protected:
    HWND add_icon(const char* tip) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = tray_owner_proc;
        wc.lpszClassName = "TrayOwnerTest";
        RegisterClassA(&wc);
        HWND owner = CreateWindowExA(0, "TrayOwnerTest", "tray owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                     nullptr, nullptr, nullptr, nullptr);
        m_windows.push_back(owner);
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = owner;
        data.uID = 7;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kTrayMessage;
        data.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        std::snprintf(data.szTip, sizeof data.szTip, "%s", tip);
        EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
        PumpMessages();
        return owner;
    }
    void TearDown() override {
        tray_clear();
        PumpMessages();
        if (m_tray > 0) {
            kill(m_tray, SIGTERM);
            waitpid(m_tray, nullptr, 0);
        }
        Presenter::TearDown();
    }

    // The mouse messages that clicks on the icon deliver: a right click, a
    // left double click and a middle click.
    void expect_clicks_arrive(const std::string& id) {
        g_tray_mouse.clear();
        ASSERT_EQ(xdotool({"mousemove", "--window", id, "8", "8", "click", "3"}), 0);
        ASSERT_EQ(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
        ASSERT_EQ(xdotool({"click", "2"}), 0);
        pump_until([] { return g_tray_mouse.size() >= 8; });
        EXPECT_EQ(g_tray_mouse, (std::vector<LPARAM>{516, 517, 513, 514, 515, 514, 519, 520}));
    }

    // The X window's parent: the root for a window of its own, the tray's
    // socket once docked.
    uint32_t parent_of(const std::string& id) {
        xcb_connection_t* c = xcb_connect(m_server.display().c_str(), nullptr);
        xcb_query_tree_reply_t* r =
            xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(std::stoul(id))), nullptr);
        const uint32_t parent = r != nullptr ? r->parent : 0;
        root_ = r != nullptr ? r->root : 0;
        free(r);
        xcb_disconnect(c);
        return parent;
    }

    bool tray_manager_runs() { return x11_test::tray_manager_runs(m_server.display()); }

    pid_t m_tray = -1;
    uint32_t root_ = 0;
};

TEST_F(PresenterTray, WithoutATrayTheIconIsASmallWindowTitledWithTheTip) {
    add_icon("Ventora sharing");
    const std::string id = x_window_of("Ventora sharing");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(parent_of(id), root_);
    expect_clicks_arrive(id);
    // Deleting the icon takes its window away.
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = m_windows.back();
    data.uID = 7;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    PumpMessages();
    std::string out;
    EXPECT_NE(x11_test::run_x_command(m_server.display(), {"xdotool", "search", "--name", "^Ventora sharing$"}, &out),
              0);
}

TEST_F(PresenterTray, DocksInTheDesktopsTrayWhenOneRuns) {
    if (access("/usr/bin/trayer", X_OK) != 0)
        GTEST_SKIP() << "trayer is not installed";
    m_tray = fork();
    if (m_tray == 0) {
        setenv("DISPLAY", m_server.display().c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl("/usr/bin/trayer", "trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
              "--height", "24", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(pump_until([&] { return tray_manager_runs(); }, 10000)) << "trayer took no tray selection";
    add_icon("Ventora docked");
    const std::string id = x_window_of("Ventora docked");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(pump_until([&] { return parent_of(id) != root_; })) << "the icon was not docked";
    std::string geometry;
    pump_until([&] {
        x11_test::run_x_command(m_server.display(), {"xwininfo", "-id", id}, &geometry);
        return geometry.find("IsViewable") != std::string::npos;
    });
    ASSERT_NE(geometry.find("IsViewable"), std::string::npos) << geometry;
    expect_clicks_arrive(id);
}

// A program that shows windows and exits without stopping the presenter
// ends with its own status: the reader thread is ended before the statics.
TEST(PresenterExit, AProgramExitsCleanlyWithThePresenterRunning) {
    x11_test::XvfbServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server: " << server.why();
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", server.display().c_str(), 1);
        unsetenv("VENTORA_HEADLESS_WINDOWS");
        if (!start_presenter())
            _exit(3);
        register_class();
        HWND h = CreateWindowExA(0, "PresentedTestWindow", "Exiting", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        pump_for(200);
        std::exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program did not end";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PresenterHeadless, NotLoadedWithoutADisplayOrWhenHeadlessIsAsked) {
    stop_presenter();
    setenv("DISPLAY", "", 1);
    EXPECT_FALSE(start_presenter());
    EXPECT_FALSE(presenter_running());
    // A display named but headless asked: still nothing is loaded.
    setenv("DISPLAY", ":99", 1);
    setenv("VENTORA_HEADLESS_WINDOWS", "1", 1);
    EXPECT_FALSE(start_presenter());
    unsetenv("VENTORA_HEADLESS_WINDOWS");
    // A display that does not answer leaves the layer headless too.
    setenv("DISPLAY", ":9876", 1);
    EXPECT_FALSE(start_presenter());
    EXPECT_FALSE(presenter_running());
    setenv("DISPLAY", "", 1);
}

}  // namespace
