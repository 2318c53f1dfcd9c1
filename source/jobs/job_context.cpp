/*
 * Answers what jobs ask about their surroundings from module-wide state that others install. An
 * override wins over the source, and with neither the struct's defaults apply. The source is asked
 * afresh on each call, so two calls may differ.
 */
#include "source/jobs/job_context.h"

#include <atomic>
#include <utility>

namespace jobs {
namespace {

std::function<JobEnvironment()> g_source;
const JobEnvironment* g_override = nullptr;
std::atomic<bool> g_preview_file_written{false};
std::atomic<bool> g_frame_detection_active{false};
std::function<int(CJob&, int)> g_preset_loader;

}  // namespace

JobEnvironment current_environment() {
    if (g_override != nullptr)
        return *g_override;
    return g_source ? g_source() : JobEnvironment{};
}

void set_environment_source(std::function<JobEnvironment()> source) { g_source = std::move(source); }

// Keeps only the pointer, so the environment must outlive its use here, until null is set.
void set_environment_override(const JobEnvironment* environment) { g_override = environment; }

void set_preview_file_written() { g_preview_file_written = true; }
bool preview_file_written() { return g_preview_file_written; }
void set_frame_detection_active(bool active) { g_frame_detection_active = active; }

const ScanJob* template_record() {
    // Checked first, so the source is not asked when no template applies.
    if (!g_preview_file_written || g_frame_detection_active)
        return nullptr;
    return current_environment().current_record;
}

void set_ipm_preset_loader(std::function<int(CJob&, int)> loader) { g_preset_loader = std::move(loader); }

int load_ipm_preset(CJob& job, int warn) { return g_preset_loader ? g_preset_loader(job, warn) : 0; }

}  // namespace jobs
