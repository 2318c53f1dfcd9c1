// Automatic levels: the highlight, shadow and gamma of a job taken from the
// histograms of the preview inside its frame.
#include "source/control/ventora_control.h"

int QVgVentoraControl::AutoAdjustJob(CJob&) { return 0; }

void QVgVentoraControl::AutoAdjustJobs(BOOL) {}
