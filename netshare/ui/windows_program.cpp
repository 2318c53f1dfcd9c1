#include "netshare/ui/windows_program.h"

#include <atomic>
#include <ctime>
#include <thread>

#include "netshare/daemon.h"
#include "netshare/message_log.h"
#include "netshare/ui/tray_frame.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/presenter.h"

namespace netshare {

int run_windows(NetShareService& service, const sigset_t& stop_signals) {
    CMainFrame frame(service);
    if (!frame.create_hidden())
        return kExitFailed;
    const HWND target = frame.GetSafeHwnd();
    std::atomic<bool> loop_done{false};
    // A stop signal ends the program as Exit from the tray does, on the
    // window thread; the wait is short so this thread ends with the loop.
    std::thread signal_watch([&stop_signals, &loop_done, target] {
        while (!loop_done) {
            const timespec wait{0, 200 * 1000 * 1000};
            const int received = sigtimedwait(&stop_signals, nullptr, &wait);
            if (received != SIGTERM && received != SIGINT)
                continue;
            log_message(std::string("Stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
            platform::PostMessageA(target, WM_COMMAND, CMainFrame::kCommandExit, 0);
            return;
        }
    });
    MSG msg;
    while (!frame.exited() && platform::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (platform::walk_pre_translate_tree(&msg))
            continue;
        platform::TranslateMessage(&msg);
        platform::DispatchMessageA(&msg);
    }
    loop_done = true;
    signal_watch.join();
    return kExitOk;
}

bool display_answers() { return platform::start_presenter(); }

}  // namespace netshare
