// Loading a job list of 1600 jobs, each a full saved section of about 150
// keys, against reading the same file whole once; the load is meant to take
// well under a second.
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_support.h"
#include "platform/win/temp_system_folder.h"
#include "source/jobs/job.h"
#include "source/jobs/job_persistence.h"

namespace {

constexpr int kJobs = 1600;

// One job saved alone, then its section repeated under each index.
std::string make_list(const std::string& folder) {
    const std::string one = folder + "one.twn";
    CJob job;
    job.SetBrightness(12);
    job.SetJobName("Frame0.tif");
    job.Save(one, JobSectionName(0));
    std::ifstream in(one);
    std::stringstream text;
    text << in.rdbuf();
    std::string section = text.str();
    section = section.substr(section.find('\n') + 1);  // the keys without their header
    std::string list = "[JobListInfo]\nJobCount=" + std::to_string(kJobs) + "\n";
    for (int i = 0; i < kJobs; ++i)
        list += "[" + JobSectionName(i) + "]\n" + section;
    const std::string path = folder + "list.twn";
    std::ofstream(path) << list;
    return path;
}

}  // namespace

int main() {
    platform::TempSystemFolder folder;
    ::setenv("XDG_DOCUMENTS_DIR", folder.path().c_str(), 1);
    const std::string path = make_list(folder.path());
    size_t loaded = 0;
    const double load = bench::best_seconds(3, [&] { loaded = ReadJobListFile(path, nullptr).size(); });
    const double read = bench::best_seconds(3, [&] { (void)bench::read_all(path); });
    std::printf("job list: %zu of %d jobs (%zu bytes) in %.3f s; reading the file alone %.4f s; %s\n", loaded, kJobs,
                bench::read_all(path).size(), load, read, load < 1.0 ? "under a second" : "OVER A SECOND");
    return loaded == static_cast<size_t>(kJobs) && load < 1.0 ? 0 : 1;
}
