/*
 * Holds the single installed receiver in an atomic pointer, null until one is set.
 */
#include "source/views/preview_reports.h"

#include <atomic>

namespace {
std::atomic<PreviewReports*> g_reports{nullptr};
}

PreviewReports* GetPreviewReports() {
    return g_reports.load();
}

void SetPreviewReports(PreviewReports* reports) {
    g_reports = reports;
}
