// A batch of a job-list file, started through the data source's own windows
// as a user at its control panel would start it: enabled with its user
// interface, the source loads the file with its Load Settings command (the
// open-file dialog answered with the file) and scans with its Scan command.
#pragma once

#include "platform/twain/twain.h"
#include "tools/ventora-acquire/batch_options.h"
#include "tools/ventora-acquire/host_session.h"

namespace acquire {

// Enables the source with its windows (headless when nothing shows them),
// then loads batch.job_list and starts the scan. Every image then comes as
// in any other acquisition.
StepResult start_job_list_batch(HostSession& session, const BatchOptions& batch);

}  // namespace acquire
