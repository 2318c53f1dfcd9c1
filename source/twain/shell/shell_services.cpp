#include "source/twain/shell/shell_services.h"

#include <atomic>

#include "source/twain/common/common_helpers.h"

namespace {

// Engine threads report statuses through the record while the host's
// thread installs and removes it.
std::atomic<const ShellServices*> g_services{nullptr};

const ShellServices* services() { return g_services.load(std::memory_order_acquire); }

}  // namespace

const ShellServices* install_shell_services(const ShellServices* record) {
    return g_services.exchange(record, std::memory_order_acq_rel);
}

void remove_shell_services(const ShellServices* record) {
    const ShellServices* expected = record;
    g_services.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

const ShellServices* installed_shell_services() { return services(); }

HWND shell_owner_window() {
    const ShellServices* s = services();
    return s != nullptr && s->owner_window ? s->owner_window() : nullptr;
}

std::string shell_ini_path() {
    const ShellServices* s = services();
    return s != nullptr && s->ini_path ? s->ini_path() : GetWindowsDir() + "Tessaro50.ini";
}

void shell_report_status(int status) {
    const ShellServices* s = services();
    if (s != nullptr && s->report_status)
        s->report_status(status);
}

int shell_reported_status() {
    const ShellServices* s = services();
    return s != nullptr && s->reported_status ? s->reported_status() : 0;
}

bool shell_stop_scan() {
    const ShellServices* s = services();
    return s != nullptr && s->stop_scan && s->stop_scan();
}

HWND shell_preview_frame() {
    const ShellServices* s = services();
    return s != nullptr && s->preview_frame ? s->preview_frame() : nullptr;
}

bool shell_progress_shown() {
    const ShellServices* s = services();
    return s == nullptr || !s->progress_shown || s->progress_shown();
}
