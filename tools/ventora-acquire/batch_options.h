// The options of a batch of jobs: the job-list file whose jobs the data
// source scans, and how it scans several of them.
#pragma once

#include <string>
#include <vector>

namespace acquire {

// How the source scans the jobs of one batch: one after another, or as one
// batch (in one pass on a scanner that scans several frames at once, else
// merged into one scan of them all).
enum class ScanType { Multiple, Batch };

struct BatchOptions {
    std::string job_list;  // empty: no batch, the source's current job alone
    ScanType scan_type = ScanType::Multiple;
    bool scan_type_given = false;
    // The jobs, numbered from 1 in the list's order, that the source scans
    // to their own files instead of handing them over.
    std::vector<int> to_file;
};

// True when flag is one of the batch's flags, which all take a value.
bool is_batch_flag(const std::string& flag);
// Takes flag's value into batch; false with error set when it is refused.
bool parse_batch_flag(const std::string& flag, const std::string& value, BatchOptions& batch, std::string& error);
// After every flag: a scan type and jobs to files belong to a job list, so
// they need one.
bool check_batch(const BatchOptions& batch, std::string& error);

// The --help paragraphs of the batch's flags.
const char* batch_usage_text();

}  // namespace acquire
