#include "imaging/process_image.h"

#include "imaging/auto_adjust.h"
#include "imaging/frame_detection_entry.h"
#include "imaging/library_state.h"
#include "imaging/preview_commands.h"
#include "imaging/rotate_scan.h"
#include "imaging/strip_pipeline.h"
#include "interfaces/status.h"

namespace imaging {

int32_t process_image(int32_t command, ScanJob* job) {
    LibraryState& lib = library();
    if (command == QV_CMD_CLOSE_PREVIEW)
        return ClosePreview(lib.preview);
    if (command == QV_CMD_END_SCAN)
        return EndScan(lib.scan);
    const bool known = (command >= QV_CMD_OPEN_PREVIEW && command <= QV_CMD_SHARPEN_PREVIEW) ||
                       (command >= QV_CMD_BEGIN_SCAN && command <= QV_CMD_AUTO_ADJUST);
    if (!known)
        return status::kOk;
    if (!job)
        return status::kError;
    const int model_id = lib.model_id.load();
    switch (command) {
    case QV_CMD_OPEN_PREVIEW:
        return OpenPreview(lib.preview, *job);
    case QV_CMD_ROTATE_SCAN:
        return RotateScan(lib.scan, *job);
    case QV_CMD_CURVES_TO_PREVIEW:
        return CurvesToPreview(lib.preview, *job, model_id);
    case QV_CMD_REFRESH_PREVIEW:
        return RefreshPreview(lib.preview, *job);
    case QV_CMD_MIRROR_PREVIEW:
        return MirrorPreview(*job);
    case QV_CMD_SHARPEN_PREVIEW:
        return SharpenPreview(*job);
    case QV_CMD_BEGIN_SCAN:
        return BeginScan(lib.scan, *job, model_id);
    case QV_CMD_PROCESS_STRIP:
        return ProcessStrip(lib.scan, *job);
    case QV_CMD_REFRESH_LUTS:
        static_cast<void>(RefreshLuts(lib.preview, *job));
        return status::kOk;
    case QV_CMD_AUTO_ADJUST:
        AutoAdjust(*job, lib.whole_rect);
        return status::kOk;
    default:
        return status::kOk;
    }
}

int32_t generate_scan_frame_list(const char* raw_path, int32_t holder_type, FrameEntry* frames,
                                 int16_t* count) {
    return GenerateScanFrameList(raw_path, holder_type, frames, count);
}

int32_t set_scanner_id(int32_t scanner_id) {
    library().model_id = scanner_id;
    return status::kOk;
}

}  // namespace imaging
