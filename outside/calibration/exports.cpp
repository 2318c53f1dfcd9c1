// The outside calibration module as the calibrating device sees it. It is
// told the device module's library handle, then calibrates one frame: it
// records what it was given, sends the commands its script names through the
// device module with the record's handle and command record, and reports the
// scripted origin offsets. Script section [Calibration] of the stand-ins'
// ini: SetHandleResult, CalibrateResult, XOffset, YOffset, LineCount,
// Commands (codes separated by commas).
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interfaces/calibrate_scanner_record.h"
#include "outside/recorder/outside_record.h"

namespace {

constexpr char kSection[] = "Calibration";

// Set by QVSetLLHandle; the library stays loaded while the engine holds it.
QVdSendCommandProc g_send_command = nullptr;

void send_scripted_commands(CalibrateScannerRecord& record) {
    const std::string codes = outside::script_text(kSection, "Commands", "");
    const char* p = codes.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        const unsigned long code = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        if (g_send_command != nullptr)
            (void)g_send_command(record.ScannerHandle, static_cast<uint32_t>(code), record.Command);
        p = *end == ',' ? end + 1 : end;
    }
}

}  // namespace

#define OUTSIDE_EXPORT extern "C" __attribute__((visibility("default")))

OUTSIDE_EXPORT int32_t QVSetLLHandle(void* library) {
    g_send_command = library != nullptr
                         ? reinterpret_cast<QVdSendCommandProc>(::dlsym(library, "QVdSendCommand"))
                         : nullptr;
    outside::record(std::string("QVSetLLHandle device=") + (g_send_command != nullptr ? "found" : "none"));
    return outside::script_int(kSection, "SetHandleResult", 0);
}

OUTSIDE_EXPORT int32_t QVeCallibrateScanner(CalibrateScannerRecord* record) {
    if (record == nullptr || record->Frame == nullptr || record->XOffset == nullptr ||
        record->YOffset == nullptr || record->LineCount == nullptr) {
        outside::record("QVeCallibrateScanner refused");
        return -4;
    }
    const ScanFrameParameters& f = *record->Frame;
    char line[256];
    std::snprintf(line, sizeof line,
                  "QVeCallibrateScanner left=%u top=%u width=%u length=%u chip=%d handle=%u caps=%s command=%s",
                  f.UpperLeftX, f.UpperLeftY, f.Width, f.Length, record->ChipVendorCode, record->ScannerHandle,
                  record->Capabilities != nullptr ? "yes" : "no", record->Command != nullptr ? "yes" : "no");
    outside::record(line);
    if (record->Command != nullptr)
        send_scripted_commands(*record);
    *record->XOffset = outside::script_int(kSection, "XOffset", 40);
    *record->YOffset = outside::script_int(kSection, "YOffset", 100);
    *record->LineCount = outside::script_int(kSection, "LineCount", 30);
    return outside::script_int(kSection, "CalibrateResult", 0);
}
