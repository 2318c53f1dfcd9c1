#include "source/twain/shell/engine_status_report.h"

#include <deque>
#include <mutex>

#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"

namespace {

constexpr UINT kReportDelayMs = 10;

struct PendingStatuses {
    std::mutex mutex;
    std::deque<int> statuses;
};

PendingStatuses& pending() {
    static PendingStatuses* queue = new PendingStatuses;
    return *queue;
}

// Runs on the owner window's thread when the report timer fires.
void show_pending(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    platform::KillTimer(hwnd, id);
    for (;;) {
        int status = 0;
        {
            PendingStatuses& p = pending();
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.statuses.empty())
                return;
            status = p.statuses.front();
            p.statuses.pop_front();
        }
        ShowEngineStatus(status);
    }
}

}  // namespace

void ShowEngineStatus(int status) {
    if (status < 1) {
        ShowEngineError(status);
        return;
    }
    shell_report_status(status);
    // Headless, the dialog's problem text is the line a user reads.
    platform::write_headless_line(TextOrGenericError(kGenericErrorTextId), QVgError::ProblemText(status));
    QVgError dialog(nullptr);
    dialog.SetErrorCode(status);
    (void)dialog.DoModal();
}

bool ReportEngineStatus(int status) {
    const HWND hwnd = shell_owner_window();
    if (hwnd == nullptr)
        return false;
    if (platform::GetWindowThreadProcessId(hwnd, nullptr) == platform::window_thread_id()) {
        ShowEngineStatus(status);
        return true;
    }
    {
        PendingStatuses& p = pending();
        std::lock_guard<std::mutex> lock(p.mutex);
        p.statuses.push_back(status);
    }
    // Off the owner's thread this posts the arming to the owner window's
    // queue; the procedure then runs there.
    return platform::SetTimer(hwnd, kEngineStatusTimerId, kReportDelayMs, show_pending) != 0;
}
