// The raw preview file the image library reads for preview processing and
// film-frame detection: a 16-byte header and the preview's RGB lines, in the
// system folder, named by the engine binding.
#include "source/control/engine_interface.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "interfaces/image_library.h"
#include "platform/win/fd_io.h"
#include "platform/win/files.h"
#include "platform/win/unique_handle.h"
#include "source/control/ventora_control.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job_context.h"
#include "source/twain/protocol/app_startup.h"

namespace {

constexpr int kPreviewLinesPerWrite = 64;

void put_u32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// Header and lines; false when the file could not take them.
bool write_preview(int fd, const CImageBuffer& image, int dpi) {
    const int width = image.IsEmpty() ? 0 : image.GetBytesPerLine() / 3;
    const int height = width == 0 ? 0 : image.GetLines();
    uint8_t header[QV_RAW_HEADER_SIZE] = {};
    put_u32(header + 0, static_cast<uint32_t>(width));   // width in pixels
    put_u32(header + 4, static_cast<uint32_t>(height));  // height in lines
    header[8] = static_cast<uint8_t>(dpi);               // resolution
    header[9] = static_cast<uint8_t>(dpi >> 8);
    header[10] = 24;                                     // bits per pixel
    header[11] = 3;                                      // samples per pixel
    header[12] = 8;                                      // bits per sample
    header[13] = 1;                                      // may be converted as film
    header[14] = 0;                                      // reserved
    header[15] = 0;
    if (platform::write_fully(fd, header, sizeof header).error != 0)
        return false;

    // The lines without padding: a 24-bit line is exactly width x 3 bytes.
    const size_t line_bytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> block(line_bytes * kPreviewLinesPerWrite);
    for (int first = 0; first < height; first += kPreviewLinesPerWrite) {
        const int lines = std::min(kPreviewLinesPerWrite, height - first);
        // Line by line: the image's own lines may be longer than width x 3.
        for (int i = 0; i < lines; ++i)
            if (!image.ReadLine(first + i, block.data() + line_bytes * static_cast<size_t>(i),
                                static_cast<int>(line_bytes)))
                return false;
        if (platform::write_fully(fd, block.data(), line_bytes * static_cast<size_t>(lines)).error != 0)
            return false;
    }
    return true;
}

}  // namespace

int QVgEngineInterface::SavePreviewForEngine(int withFile) {
    QVgVentoraControl* control = GetControlWindow();
    CJob* job = control != nullptr ? control->GetCurrentJob() : nullptr;
    ScanJob* record = job != nullptr ? job->GetScanJob() : nullptr;
    if (withFile == 0 || m_preview_path[0] == '\0') {
        if (record != nullptr)
            record->RawFilePath = nullptr;
        jobs::set_preview_file_written();
        return 0;
    }
    if (record != nullptr)
        record->RawFilePath = m_preview_path;

    // A failure to write is not reported here: the image library reports
    // its own failure to read the file.
    platform::UniqueFd file(platform::open_work_file("QVgPreview", O_RDWR | O_CREAT));
    if (file && control != nullptr && write_preview(file.get(), *control->GetPreviewImage(), control->GetPreviewDpi())) {
        // The image library takes a file only when its size is exactly what
        // its header announces, so the tail of an older, larger preview goes.
        const off_t end = ::lseek(file.get(), 0, SEEK_CUR);
        if (end >= 0)
            static_cast<void>(::ftruncate(file.get(), end));
    }
    jobs::set_preview_file_written();
    return 0;
}
