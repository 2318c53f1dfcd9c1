// The sharing program's text ids and, as its string-table resource, the key
// name of the localisation file under each of them.
#pragma once

#include <cstddef>

#include "platform/ui/resources.h"

namespace netshare {

inline constexpr char kLocalisationFileName[] = "RurOrer.loc";

enum TextId : int {
    MainWindowErrorDllNotFound = 6013,
    MainWindowNoUser = 6014,
    MainWindowTimeUnit = 6015,
    MainWindowBytes = 6016,
    MainWindowBusy = 6017,
    MainWindowNoClient = 6018,
    MainWindowUnknown = 6019,
    NELOTitle = 6200,
    ChooserInitErrorMsg = 6203,
    ServerInitErrorMsg = 6204,
    NoScannerString = 6205,
};

// 99 ids, then 0.
extern const int kProgramTextIds[];
extern const platform::StringResource kProgramStrings[];
extern const size_t kProgramStringCount;

}  // namespace netshare
