// The image library's three entries. Each body runs inside a guard, so no
// exception leaves the library.
#include "imaging/process_image.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/export_guard.h"

namespace {

// Being noexcept, this ends the program if an exception still gets past the guard, instead of
// letting it unwind into the caller.
template <typename Body>
int32_t guarded(Body&& body) noexcept {
    return platform::guarded(body, status::kNoMemory, status::kError);
}

}  // namespace

// C linkage leaves the parameter types out of the exported name, so a changed signature would
// still link with callers built for the old one.
extern "C" __attribute__((visibility("default"))) int32_t QVeProcessImage(int32_t command,
                                                                           ScanJob* job) {
    // Capturing by reference works because the body runs before the entry returns.
    return guarded([&] { return imaging::process_image(command, job); });
}

extern "C" __attribute__((visibility("default"))) int32_t QVeGenerateScanFrameList(
    const char* raw_path, int32_t holder_type, FrameEntry* frames, int16_t* count) {
    return guarded([&] { return imaging::generate_scan_frame_list(raw_path, holder_type, frames, count); });
}

extern "C" __attribute__((visibility("default"))) int32_t QVeSetScannerID(int32_t scanner_id) {
    return guarded([&] { return imaging::set_scanner_id(scanner_id); });
}
