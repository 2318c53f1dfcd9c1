// Parsing the batch's flags of ventora-acquire's command line.
#include "tools/ventora-acquire/batch_options.h"

namespace acquire {

bool is_batch_flag(const std::string& flag) { return flag == "--job-list" || flag == "--scan-type"; }

bool parse_batch_flag(const std::string& flag, const std::string& value, BatchOptions& batch, std::string& error) {
    if (flag == "--job-list") {
        if (value.empty()) {
            error = "--job-list needs a file name";
            return false;
        }
        batch.job_list = value;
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
    if (batch.scan_type_given && batch.job_list.empty()) {
        error = "--scan-type needs --job-list";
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
           "                        frame and resolution; a job the file marks as\n"
           "                        scanned to a file is written by the source to\n"
           "                        its own folder and name, the others come here.\n"
           "  --scan-type TYPE      How the source scans the jobs of --job-list:\n"
           "                        multiple (one scan after another) or batch (in\n"
           "                        one pass when the scanner can, else as one\n"
           "                        merged scan). Default: the source's own setting.\n";
}

}  // namespace acquire
