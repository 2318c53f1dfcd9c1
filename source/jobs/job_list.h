// The user's jobs in creation order, one of them current, each with an
// output file name that no other job and no existing file uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "source/jobs/job.h"

class CJobList {
public:
    CJobList() = default;
    CJobList(const CJobList&) = delete;
    CJobList& operator=(const CJobList&) = delete;
    virtual ~CJobList();

    void DeleteAll();
    // Replaces the backup by a copy of every job, each with all its settings
    // and a scan record of its own holding what the job's record holds, and
    // remembers which job is current. DeleteAll leaves the backup alone. On
    // running out of memory the earlier backup stays and the answer is FALSE.
    BOOL CopyListToBackup();
    int backup_count() const { return static_cast<int>(m_backup.size()); }
    const CJob* backup_job(int index) const;
    // The index of the job that was current, -1 without one.
    int backup_current() const { return m_backup_current; }

    CJob* GetCurrent() const { return m_current; }
    // Takes the job; a full path already in use is first replaced by a
    // unique name in the same folder. The job becomes current.
    CJob* Add(std::unique_ptr<CJob> job);
    // A new job with the current job's settings, its own record and a new
    // name. Null when there is no current job.
    CJob* AddCopyOfCurrent();
    // With two or more jobs: the neighbour before (after, for the first)
    // becomes current and the old current job is handed to the caller.
    std::unique_ptr<CJob> RemoveCurrent();
    void SetCurrent(CJob* job);
    void SetCurrentByIndex(int index);

    BOOL IsNameUsed(const std::string& full_path) const;
    std::string MakeUniqueName(const std::string& folder, const std::string& name) const;

    int GetCount() const { return static_cast<int>(m_jobs.size()); }
    CJob* GetJob(int index) const;
    int IndexOf(const CJob* job) const;

private:
    std::vector<std::unique_ptr<CJob>> m_jobs;
    CJob* m_current = nullptr;
    std::vector<std::unique_ptr<CJob>> m_backup;
    int m_backup_current = -1;
};
