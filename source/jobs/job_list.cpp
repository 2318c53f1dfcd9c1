/*
 * Owns the jobs in order, marks one as current and can keep a backup copy of the whole list. New
 * jobs enter through Add, which settles a free name and makes the job current. The pointers handed
 * out do not own; they survive growth of the list, since only the owning pointers move, and end
 * with DeleteAll or with the job RemoveCurrent hands over.
 */
#include "source/jobs/job_list.h"

#include <cctype>
#include <cstdio>
#include <new>

#include "platform/win/files.h"

namespace {

std::string upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char other than EOF.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The counter continues the name's own digits; a run too long for any
// counter is held where incrementing it stays well defined.
constexpr long long kCounterLimit = 1000000000000000LL;

}  // namespace

CJobList::~CJobList() { DeleteAll(); }

void CJobList::DeleteAll() {
    m_current = nullptr;
    m_jobs.clear();
}

BOOL CJobList::CopyListToBackup() {
    // Built aside first, so a copy that runs out of memory leaves the
    // earlier backup whole.
    std::vector<std::unique_ptr<CJob>> copies;
    try {
        copies.reserve(m_jobs.size());
        for (const auto& job : m_jobs) {
            auto copy = std::make_unique<CJob>(*job);
            *copy->GetScanJob() = *job->GetScanJob();
            copies.push_back(std::move(copy));
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    m_backup = std::move(copies);
    // An index, not a pointer, because the copies are other objects in the same order; -1 when no
    // job is current.
    m_backup_current = IndexOf(m_current);
    return TRUE;
}

const CJob* CJobList::backup_job(int index) const {
    return index >= 0 && index < backup_count() ? m_backup[index].get() : nullptr;
}

CJob* CJobList::Add(std::unique_ptr<CJob> job) {
    if (job == nullptr)
        return nullptr;
    // Checked before the job joins the list, or it would clash with its own name.
    if (IsNameUsed(job->GetFullPath()))
        job->SetJobName(MakeUniqueName(job->GetJobPath(), job->GetJobName(TRUE)));
    m_jobs.push_back(std::move(job));
    m_current = m_jobs.back().get();
    return m_current;
}

CJob* CJobList::AddCopyOfCurrent() {
    if (m_current == nullptr)
        return nullptr;
    auto copy = std::make_unique<CJob>();
    ScanJob* own = copy->GetScanJob();
    copy->CopySettings(*m_current);
    copy->SetScanJob(own);
    copy->SetJobName(MakeUniqueName(m_current->GetJobPath(), m_current->GetJobName(TRUE)));
    return Add(std::move(copy));
}

std::unique_ptr<CJob> CJobList::RemoveCurrent() {
    const int index = IndexOf(m_current);
    if (m_jobs.size() < 2 || index < 0)
        return nullptr;
    // The neighbour takes over before the erase: the previous job, or for index 0 the next one.
    // The size check above guarantees that it exists.
    m_current = m_jobs[index > 0 ? index - 1 : index + 1].get();
    std::unique_ptr<CJob> removed = std::move(m_jobs[index]);
    m_jobs.erase(m_jobs.begin() + index);
    return removed;
}

void CJobList::SetCurrent(CJob* job) {
    // IndexOf compares addresses without dereferencing, so null or a pointer to a job outside the
    // list changes nothing.
    if (IndexOf(job) >= 0)
        m_current = job;
}

void CJobList::SetCurrentByIndex(int index) {
    if (index >= 0 && index < GetCount())
        m_current = m_jobs[index].get();
}

CJob* CJobList::GetJob(int index) const {
    return index >= 0 && index < GetCount() ? m_jobs[index].get() : nullptr;
}

int CJobList::IndexOf(const CJob* job) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_jobs[i].get() == job)
            return i;
    return -1;
}

BOOL CJobList::IsNameUsed(const std::string& full_path) const {
    const std::string wanted = upper(full_path);
    for (const auto& job : m_jobs)
        if (upper(job->GetFullPath()) == wanted)
            return TRUE;
    // Anything of that name on disk, a folder too, also makes it used.
    return platform::GetFileAttributesA(full_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CJobList::MakeUniqueName(const std::string& folder, const std::string& name) const {
    std::string base = name;
    std::string extension;
    long long counter = 0;
    if (base.empty()) {
        // The counter is appended to this, so the first candidate is NELO00, then NELO01.
        base = "NELO0";
    } else {
        const size_t dot = base.rfind('.');
        // Only a dot with at most three characters after it starts an extension; a longer ending
        // stays in the base.
        if (dot != std::string::npos && dot + 4 >= base.size()) {
            extension = base.substr(dot);
            base.erase(dot);
        }
        size_t digits = base.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(base[digits - 1])))
            --digits;
        if (digits < base.size()) {
            long long value = 0;
            for (size_t i = digits; i < base.size(); ++i) {
                value = value * 10 + (base[i] - '0');
                if (value >= kCounterLimit)
                    value = kCounterLimit;
            }
            base.erase(digits);
            // Counting starts after the name's own number and drops leading zeros: scan009.tif
            // gives base scan and counter 10, so scan10.tif is tried first.
            counter = value + 1;
        }
    }
    std::string directory = folder;
    if (directory.empty() || (directory.back() != '/' && directory.back() != '\\'))
        directory += '/';
    for (;;) {
        char number[32];
        std::snprintf(number, sizeof number, "%lld", counter);
        const std::string candidate = base + number + extension;
        ++counter;
        if (!IsNameUsed(directory + candidate))
            return candidate;
    }
}
