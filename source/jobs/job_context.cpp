#include "source/jobs/job_context.h"

#include <atomic>

#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/protocol/scanner_source.h"

namespace jobs {
namespace {

const JobEnvironment* g_override = nullptr;
std::atomic<bool> g_preview_file_written{false};
std::atomic<bool> g_frame_detection_active{false};

}  // namespace

JobEnvironment current_environment() {
    if (g_override != nullptr)
        return *g_override;
    JobEnvironment environment;
    const QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr) {
        environment.operator_type = control->GetOperatorType();
        environment.scan_type = control->GetScanType();
        environment.preview_dpi = control->GetPreviewDpi();
    }
    const twain::CScannerSource* source = GetScannerSource();
    environment.dururazi_host = source != nullptr && source->GetHostKind() == twain::kHostDururazi;
    return environment;
}

void set_environment_override(const JobEnvironment* environment) { g_override = environment; }

void set_preview_file_written() { g_preview_file_written = true; }
bool preview_file_written() { return g_preview_file_written; }
void set_frame_detection_active(bool active) { g_frame_detection_active = active; }

const ScanJob* template_record() {
    if (!g_preview_file_written || g_frame_detection_active)
        return nullptr;
    QVgVentoraControl* control = GetControlWindow();
    if (control == nullptr)
        return nullptr;
    CJob* current = control->GetCurrentJob();
    return current != nullptr ? current->GetScanJob() : nullptr;
}

}  // namespace jobs
