// Writes a job's tone settings (levels, colour balance, colour adjustment and
// neutral colour, the four curves) into the ScanJob record the image library
// reads, once the enhancement dialog has collected them into the job.
#pragma once

#include "source/jobs/job.h"

// Nothing happens for a job without a record.
void UpdateScanJobTone(CJob* job);
