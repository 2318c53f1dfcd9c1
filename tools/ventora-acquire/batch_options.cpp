// Parsing the batch's flags of ventora-acquire's command line.
#include "tools/ventora-acquire/batch_options.h"

#include <cerrno>
#include <cstdlib>

namespace acquire {

namespace {

// "2" or "1,3": job numbers from 1, each below the batch's limit of jobs.
bool parse_job_numbers(const std::string& text, std::vector<int>& numbers) {
    numbers.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (part.empty() || part[0] < '0' || part[0] > '9')
            return false;
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || value < 1 || value > 255)
            return false;
        numbers.push_back(static_cast<int>(value));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

}  // namespace

bool is_batch_flag(const std::string& flag) {
    return flag == "--job-list" || flag == "--scan-type" || flag == "--to-file";
}

bool parse_batch_flag(const std::string& flag, const std::string& value, BatchOptions& batch, std::string& error) {
    if (flag == "--job-list") {
        if (value.empty()) {
            error = "--job-list needs a file name";
            return false;
        }
        batch.job_list = value;
        return true;
    }
    if (flag == "--to-file") {
        if (!parse_job_numbers(value, batch.to_file)) {
            error = "--to-file must be job numbers from 1 to 255 (\"2\" or \"1,3\"), not \"" + value + "\"";
            return false;
        }
        return true;
    }
    if (value == "multiple")
        batch.scan_type = ScanType::Multiple;
    else if (value == "batch")
        batch.scan_type = ScanType::Batch;
    else {
        error = "--scan-type must be one of multiple, batch, not \"" + value + "\"";
        return false;
    }
    batch.scan_type_given = true;
    return true;
}

bool check_batch(const BatchOptions& batch, std::string& error) {
    if (!batch.job_list.empty())
        return true;
    if (batch.scan_type_given) {
        error = "--scan-type needs --job-list";
        return false;
    }
    if (!batch.to_file.empty()) {
        error = "--to-file needs --job-list";
        return false;
    }
    return true;
}

const char* batch_usage_text() {
    return "  --job-list FILE       Scan every job of a job-list file (*.twn, as the\n"
           "                        source's Save Settings writes it) as one batch:\n"
           "                        the source's windows open (headless without a\n"
           "                        display), its Load Settings command loads FILE\n"
           "                        in place of the job list and its Scan command\n"
           "                        starts the batch. Each job keeps its own mode,\n"
           "                        frame and resolution.\n"
           "  --scan-type TYPE      How the source scans the jobs of --job-list:\n"
           "                        multiple (one scan after another) or batch (in\n"
           "                        one pass when the scanner can, else as one\n"
           "                        merged scan). Default: the source's own setting.\n"
           "  --to-file JOBS        The jobs of --job-list, numbered from 1 (\"2\" or\n"
           "                        \"1,3\"), that the source scans to their own files\n"
           "                        (the folder and name in the list) instead of\n"
           "                        handing them to this program. They are scanned\n"
           "                        first and are not counted among the images to come.\n";
}

}  // namespace acquire
