// ScanEngine::ScanProof: a job's output file made from the saved preview
// image, without scanning again, all on the caller's thread.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame_geometry.h"
#include "engine/library_bindings.h"
#include "engine/scan_engine.h"
#include "interfaces/file_format_status.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/little_endian.h"
#include "platform/win/responder.h"

namespace engine {

namespace {

// Closes the file on early returns; where the result of closing matters, the code releases the
// pointer and calls fclose itself.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr)
            std::fclose(f);
    }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// Cuts the entry's rectangle out of the saved preview, has the image library process it strip by
// strip and writes each result to the output file. A rotated job first goes through a temporary
// file, because the library rotates a whole file rather than a strip.
int32_t ScanEngine::ScanProof(ScanBatchEntry* entry) {
    if (!device)
        return QVE_NO_SCANNER;
    // Drops the callback of an earlier preview or scan, so it is not called for this work.
    register_notify(nullptr);
    ScanJob job = entry->Job;
    FileFormatRecord record{};
    FileFormatBand band{};
    bool first_band = false;
    int32_t rect_copy[4];
    std::memcpy(rect_copy, entry->FrameRect, sizeof rect_copy);
    // The library works on a copy of the rectangle, so entry->FrameRect keeps its values for the
    // offsets computed below.
    job.FrameRect = rect_copy;
    job.ProcessFlags &= ~0x30000u;
    // The pixels come from the preview, so the scan resolution is that of the rectangle. The scale
    // is a percentage: 33 percent of 150 gives 49, the fraction being dropped.
    job.ScanDpiX = job.ScanDpiY = job.RectDpi;
    job.OutputDpiX = static_cast<uint16_t>(job.ScaleX * static_cast<int32_t>(job.RectDpi) / 100);
    job.OutputDpiY = static_cast<uint16_t>(job.ScaleY * static_cast<int32_t>(job.RectDpi) / 100);
    bitsPerSample = job.BitsPerSample;
    if (int32_t rc = DspProcessImage(QV_CMD_BEGIN_SCAN, &job); rc != status::kOk)
        return rc;
    entry->Job = job;
    const bool rotated = job.RotationAngle != 0;
    if (rotated) {
        // The turned rectangle must be in the entry before the offsets and ComputeLineGeometry use
        // it; rotationRect keeps the original.
        std::memcpy(rotationRect, entry->FrameRect, sizeof rotationRect);
        RotateFrameRect(rotationRect, job.RotationAngle, rotatedRect);
        std::memcpy(entry->FrameRect, rotatedRect, sizeof rotatedRect);
    }
    // Bytes to skip in each preview row: a left edge of 50 pixels is 150 bytes, at three bytes per
    // pixel.
    const int64_t sx = int64_t{entry->FrameRect[0]} * 3;
    const int64_t sy = entry->FrameRect[1];
    if (int32_t rc = ComputeLineGeometry(entry); rc != status::kOk) {
        (void)DspProcessImage(QV_CMD_END_SCAN, &job);
        return rc;
    }
    if (rotated) {
        outputWidth = job.ImageWidth;
        outputHeight = static_cast<uint32_t>(job.ImageLines);
    }
    // g is the number of bytes taken from the preview for each row. The preview is in colour, so a
    // grey output line of 500 bytes needs 1500.
    uint64_t g = bytesPerLine;
    if (job.ImageKind == QV_IMAGE_GREY)
        g *= 3;
    else if (job.ImageKind == QV_IMAGE_LINE_ART)
        g *= 8;
    const uint64_t h = lineCount;
    const uint64_t capacity = job.ImageSize > 0 ? static_cast<uint64_t>(job.ImageSize) : 0;
    // Whole rows that fit into the library's buffer: 61440 bytes hold 40 rows of 1500. With 0 the
    // strip loops below would never advance, so that case is refused.
    const uint64_t p = g != 0 ? capacity / g : 0;
    // From BEGIN_SCAN on, the library has a job open that must be ended on failure too.
    auto end = [&](int32_t rc) {
        (void)DspProcessImage(QV_CMD_END_SCAN, &job);
        return rc;
    };
    if (p == 0)
        return end(status::kDspBadBuffer);
    UniqueFile preview(job.RawFilePath != nullptr ? std::fopen(job.RawFilePath, "r+b") : nullptr);
    uint8_t header[QV_RAW_HEADER_SIZE];
    if (!preview || std::fread(header, 1, sizeof header, preview.get()) != sizeof header)
        return end(status::kFileIo);
    // The header starts with the preview's width in pixels, least significant byte first;
    // read_strip needs it to find a row.
    const int64_t w = static_cast<int32_t>(platform::le_u32(header));
    // Remembers the start of the buffer, since job.ImageData is set back to it before each strip
    // is processed.
    uint8_t* strip = job.ImageData;

    // Reads the rows of one strip starting at line l into the strip buffer.
    auto read_strip = [&](uint64_t l, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k) {
            // Header, left edge, then full preview rows: with a width of 850, sx 150 and sy 20,
            // the first row starts 51150 bytes after the header.
            const int64_t offset = QV_RAW_HEADER_SIZE + sx + (sy + static_cast<int64_t>(l + k)) * w * 3;
            // A rectangle beginning outside the image can give a negative offset; no seek is tried
            // then, and the row counts as short.
            const bool placed = offset >= 0 && std::fseek(preview.get(), static_cast<long>(offset), SEEK_SET) == 0;
            const size_t got = placed ? std::fread(strip + k * g, 1, g, preview.get()) : 0;
            if (got < g)
                platform::MessageBoxA(nullptr, "Problem in Scan Proof", "Information", MB_OK);
        }
    };
    int32_t result = status::kOk;
    if (!rotated) {
        if (int32_t rc = OpenOutputFile(job, &record, entry->OutputPath, entry->FileType); rc != status::kOk)
            return end(rc);
        for (uint64_t l = 0; l < h; l += p) {
            // The last strip takes what is left: 100 rows in strips of 40 are read as 40, 40 and
            // 20.
            read_strip(l, std::min(p, h - l));
            job.ImageData = strip;
            if (int32_t rc = DspProcessImage(QV_CMD_PROCESS_STRIP, &job); rc != status::kOk) {
                (void)close_output_file(false);
                return end(rc);
            }
            if (int32_t rc = WriteOutputChunk(job, &band, &record, &first_band); rc != status::kOk) {
                (void)close_output_file(false);
                return end(rc);
            }
        }
    } else {
        const std::string path = work_folder() + "RotPre";
        // The job keeps only a pointer to the path, so the path is held in a member, not in the
        // local string.
        std::snprintf(workPath, sizeof workPath, "%s", path.c_str());
        {
            UniqueFile rot(std::fopen(workPath, "w+b"));
            if (!rot)
                return end(status::kFileIo);
            for (uint64_t l = 0; l < h; l += p) {
                const uint64_t count = std::min(p, h - l);
                read_strip(l, count);
                if (std::fwrite(strip, 1, count * g, rot.get()) != count * g)
                    return end(status::kFileIo);
            }
            // Closed by hand to catch a failed final write, and before the library opens the file
            // by its path.
            if (std::fclose(rot.release()) != 0)
                return end(status::kFileIo);
        }
        job.RawFilePath = workPath;
        // ROTATE_SCAN may change BytesPerLine. The new value is used only for the size of the
        // rotated image; the old one is back in place before the output file is opened.
        const int32_t kept_bpl = job.BytesPerLine;
        if (int32_t rc = DspProcessImage(QV_CMD_ROTATE_SCAN, &job); rc != status::kOk)
            return end(rc);
        const int64_t rotated_bytes = int64_t{job.BytesPerLine} * job.ImageLines;
        job.BytesPerLine = kept_bpl;
        if (int32_t rc = OpenOutputFile(job, &record, entry->OutputPath, entry->FileType); rc != status::kOk)
            return end(rc);
        UniqueFile rot(std::fopen(workPath, "r+b"));
        if (!rot) {
            (void)close_output_file(false);
            return end(status::kFileIo);
        }
        int64_t n = rotated_bytes;
        while (n > 0) {
            if (std::fread(strip, 1, static_cast<size_t>(capacity), rot.get()) == 0)
                break;
            job.ImageData = strip;
            if (int32_t rc = DspProcessImage(QV_CMD_PROCESS_STRIP, &job); rc != status::kOk) {
                (void)close_output_file(false);
                return end(rc);
            }
            if (int32_t rc = WriteOutputChunk(job, &band, &record, &first_band); rc != status::kOk) {
                (void)close_output_file(false);
                return end(rc);
            }
            const int32_t* s = job.FrameRect;
            // Progress is counted in the rows the library reports for this strip: rows 0 to 40 at
            // 600 bytes make 24000. A strip that yields nothing ends the loop, which would
            // otherwise not finish.
            const int64_t done = s != nullptr ? int64_t{s[3] - s[1]} * job.BytesPerLine : 0;
            if (done <= 0)
                break;
            n -= done;
        }
    }
    outputBand = band;
    // Closing can still fail, so its code, not that of the last strip, is the result of the proof.
    result = close_output_file(true);
    (void)DspProcessImage(QV_CMD_END_SCAN, &job);
    release_palette();
    return result;
}

}  // namespace engine
