// Separation presets applied to a job, and the offer to install the
// separation program from its CD. Decoding the files is ipm_preset_reader.
#pragma once

#include <string>

class CJob;

// The scanner model's preset for the job's mode and original: a missing
// file is reported when warn is set and leaves the job's tone settings at
// their defaults. The job keeps its scan mode. 1 when a preset was read.
int LoadIpmPreset(CJob& job, int warn);
// 1 when the whole file, tail included, was applied; what was read before
// a damaged part stays applied.
int ReadIpmPresetFile(const std::string& path, CJob& job);
// 1 when the installer was started. This platform has no CD drive: after
// the user agrees it says so and starts nothing.
int InstallIpmFromCd();
