// The transfer watchdog: one host kind shows its own transfer progress
// dialog and may never finish a transfer it has lost track of. While a
// transfer is pending the source watches for that dialog and cancels the
// transfer when it never appears within 15 minutes, or when it closes.
#include "source/twain/protocol/twain_source.h"

#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"

namespace twain {
namespace {

constexpr UINT kWatchdogPeriodMs = 500;
constexpr DWORD kNeverShownLimitMs = 900000;

// A thread timer carries no data: the one source per process that armed it.
CTwainSource* g_watchdog_source = nullptr;

void watchdog_procedure(HWND, UINT, UINT_PTR, DWORD) {
    if (g_watchdog_source != nullptr)
        g_watchdog_source->OnWatchdogTick();
}

HWND find_progress_dialog() {
    HWND window = platform::FindWindowA("#32770", "Twain_32");
    if (window == nullptr)
        window = platform::FindWindowA("#32770", "Twain");
    return window;
}

}  // namespace

void CTwainSource::SetWatchdog(BOOL on) {
    m_image_info_count = 0;
    if (m_host_kind != kHostPhotoshop)
        return;
    if (on) {
        if (m_watchdog_timer == 0) {
            g_watchdog_source = this;
            m_watchdog_timer = platform::SetTimer(nullptr, 0, kWatchdogPeriodMs, watchdog_procedure);
        }
        m_watchdog_start = platform::GetTickCount();
        return;
    }
    if (m_watchdog_timer != 0) {
        platform::KillTimer(nullptr, m_watchdog_timer);
        m_watchdog_timer = 0;
    }
}

void CTwainSource::OnWatchdogTick() {
    const HWND dialog = find_progress_dialog();
    if (dialog != nullptr && !m_watchdog_window_seen) {
        platform::BringWindowToTop(dialog);
        platform::MessageBeep(static_cast<UINT>(-1));
        m_watchdog_window_seen = true;
    }
    const DWORD elapsed = platform::GetTickCount() - m_watchdog_start;
    const bool never_shown = !m_watchdog_window_seen && elapsed > kNeverShownLimitMs;
    const bool closed = m_watchdog_window_seen && dialog == nullptr;
    if (never_shown || closed) {
        m_watchdog_window_seen = false;
        CancelTransfer(FALSE);
    }
}

}  // namespace twain
