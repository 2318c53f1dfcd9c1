// What jobs need to know of their surroundings: the operator mode, the scan
// type and preview resolution of the preferences, whether the host is the
// separation program's, and the record a new job starts from. The control
// window installs the source of these answers while it lives; tests can put
// their own in place.
#pragma once

#include <functional>

#include "interfaces/scan_job.h"

class CJob;

namespace jobs {

struct JobEnvironment {
    int operator_type = 6942;  // 6940 full control, 6941 separation, 6942 matching
    int scan_type = 6970;      // 6971 batch scan
    int preview_dpi = 100;
    bool dururazi_host = false;
    // The current job's record; null when there is none.
    const ScanJob* current_record = nullptr;
};

JobEnvironment current_environment();
// Where current_environment asks; an empty source gives the defaults above.
// Set and cleared on the host's thread, where jobs are made.
void set_environment_source(std::function<JobEnvironment()> source);
// Tests: answers in place of the source's; null restores them.
void set_environment_override(const JobEnvironment* environment);

inline bool is_separation_mode() { return current_environment().operator_type == 6941; }
inline bool is_full_control_mode() { return current_environment().operator_type == 6940; }
inline bool is_match_mode() { return current_environment().operator_type == 6942; }

// Set once a raw preview file has been written for the engine; never cleared.
void set_preview_file_written();
bool preview_file_written();
// Set while frame detection creates the jobs of detected frames.
void set_frame_detection_active(bool active);

// The record a new job copies: the current job's, once a preview file
// exists and while frame detection is not creating jobs; null otherwise.
const ScanJob* template_record();

// The separation preset loader (job, warn) the control window installs
// while it lives; without one a job keeps its settings. Host's thread.
void set_ipm_preset_loader(std::function<int(CJob&, int)> loader);
int load_ipm_preset(CJob& job, int warn);

}  // namespace jobs
