// Fuzzes the job-list loader: any file must load without a fault, no more
// jobs than its sections, and every loaded job must build a scan record
// whose curves fit their arrays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_input_file.h"
#include "source/jobs/job_persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One private folder for the whole run: the loader reads a file by
    // name, and new jobs look for their documents folder there too.
    static const bool documents_here = ::setenv("XDG_DOCUMENTS_DIR", fuzz::run_folder().path().c_str(), 1) == 0;
    (void)documents_here;
    const std::string path = fuzz::run_folder().path() + "input.twn";
    if (!fuzz::write_input(path, data, size))
        return 0;

    auto jobs = ReadJobListFile(path, nullptr);
    if (static_cast<int>(jobs.size()) > ReadJobCount(path))
        std::abort();
    for (auto& job : jobs) {
        job->BuildScanJob(0);
        for (int16_t count : job->GetScanJob()->CurvePoints)
            if (count < 0 || count > QV_CURVE_MAX_POINTS)
                std::abort();
        (void)job->GetImageBytes();
        (void)job->GetSizeText();
    }
    return 0;
}
