// The description of the device module in use, and the built-in table of
// modules the engine falls back on when the module ini names none.
#pragma once

#include <cstdint>

#include "interfaces/scanner_list.h"

namespace engine {

inline constexpr uint16_t kWindowsDirectory = 10;
inline constexpr uint16_t kSystemDirectory = 11;
inline constexpr uint16_t kEndOfTable = 0xFFFF;

struct ModuleEntry {
    char FileName[64];          // table rows only
    uint16_t DirectoryKind;     // kWindowsDirectory, kSystemDirectory; kEndOfTable ends the table
    uint16_t ChipVendorCode;    // handed to the calibration module
    uint32_t VendorId;
    uint32_t ProductId;
    uint32_t ConnectionType;    // QV_CONNECTION_*
    char CalibrationModule[260];
};

// Seven rows and the end row, in the order they are searched.
extern const ModuleEntry BuiltInModuleTable[8];

// The file name of the module the table gives for record, and the row that
// matched; null when no row matches.
const char* find_built_in_module(const ScannerListRecord& record, const ModuleEntry** row);

}  // namespace engine
