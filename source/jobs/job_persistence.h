// Jobs as ini sections ("JobSection" in the preferences files, "JobSection<n>"
// in job-list files with their count in "JobListInfo"), and the rules for
// reading a job-list file into the job list. CJob::Save and CJob::Load are
// defined in job_persistence.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "source/jobs/job.h"

class CJobList;

// "JobSection": the stem of every job section name.
std::string JobSectionName();
// The stem followed by the index in decimal.
std::string JobSectionName(int index);

void WriteJobCount(const std::string& file, int count);
// 0 when the key or the file is missing, and for a negative count.
int ReadJobCount(const std::string& file);

// A rectangle moved (and where too large, cut) into an area.
RECT FitRectInArea(const RECT& area, const RECT& rect);

// Writes every job of the list (all) or the current one alone as JobSection0.
void SaveJobListFile(const std::string& file, const CJobList& list, BOOL all);

// One job per section of the file: as many as JobCount names, but never more
// than the sections JobSection0, 1, ... actually present, so a damaged count
// cannot make jobs out of nothing. Each job starts at its defaults; the
// warnings its section deserves go to *warnings, in order, when given.
std::vector<std::unique_ptr<CJob>> ReadJobListFile(const std::string& file,
                                                    std::vector<int>* warnings);

// The control window's judgement of a loaded job.
class JobRules {
public:
    virtual ~JobRules() = default;
    // An original the mode or the scanner does not allow becomes the flatbed.
    virtual void CheckOriginal(CJob& job) = 0;
    virtual void CheckFrame(CJob& job) = 0;
    virtual void CheckResolution(CJob& job) = 0;
    virtual void CheckScanMode(CJob& job) = 0;
};

// The placement rules of a job-list load: when replacing, the list is
// emptied just before the first loaded job goes in (so a file without jobs
// leaves it as it was) and that job's original, checked, becomes the
// original of the whole file; when appending, the current job's original
// is. Every job is then checked, its record rebuilt, and added. Returns the
// number of jobs added.
int AddLoadedJobs(CJobList& list, std::vector<std::unique_ptr<CJob>> jobs, BOOL replace,
                  JobRules& rules);
