// Fuzzes the job-list loader: any file must load without a fault, no more
// jobs than its sections, and every loaded job must build a scan record
// whose curves fit their arrays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win/temp_system_folder.h"
#include "source/jobs/job_persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One private folder for the whole run: the loader reads a file by
    // name, and new jobs look for their documents folder there too.
    static platform::TempSystemFolder* folder = [] {
        auto* made = new platform::TempSystemFolder;
        ::setenv("XDG_DOCUMENTS_DIR", made->path().c_str(), 1);
        return made;
    }();
    const std::string path = folder->path() + "input.twn";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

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
