// The scanners attached to this machine, through the local chooser library,
// which is loaded for each listing and freed after it.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/scanner_list.h"

namespace netshare {

inline constexpr char kLocalChooserName[] = "QvLocalChooser.dll";

enum class ListingResult {
    Listed,          // *records holds the scanners (perhaps none)
    NoLibrary,       // the chooser library does not load
    NoEntryPoints,   // it lacks one of its two entry points
    ChooserFailed,   // QVcGetScannerList failed
};

// Every local scanner: an all-zero filter and no maximum count. Callers on
// any thread; listings run one at a time.
ListingResult list_local_scanners(std::vector<ScannerListRecord>* records);

}  // namespace netshare
