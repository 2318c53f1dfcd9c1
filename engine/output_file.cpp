// Output files: the file writer's description of each frame's image, the
// placement of every band (a quarter-turned image is assembled column by
// column), the palettes, and the closing. Every step of the writer is
// checked: a file that cannot be made whole is deleted, never left short.
#include <cstring>
#include <string>

#include "engine/engine_state.h"
#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/file_format_status.h"
#include "interfaces/status.h"
#include "platform/win/files.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"

namespace engine {

namespace {

// Carries a frame's image into a file through the writer library while also handing the data to
// the caller. OpenOutputFile describes the image, builds its palette, creates the file and keeps
// the finished description; WriteOutputChunk starts from that copy, places the band, notifies the
// caller and writes; close_output_file ends the file and deletes it if it is not wanted or failed.
// The placement mode ties them together: 0 runs forward by lines, 2 backward by lines, 3 forward
// by columns and 1 backward by columns.
uint32_t placement_mode(uint32_t transform, uint32_t previous) {
    switch (transform) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 5:
        return 2;
    case 3:
    case 7:
        return 1;
    case 4:
    case 6:
        return 3;
    default:
        return previous;
    }
}

// The writer's format index for a file type; -1 keeps the record's.
int format_index(uint32_t type) {
    switch (type) {
    case QV_FILE_PSD:
    case QV_FILE_PSD_2:
        return FILEFORMAT_PSD;
    case QV_FILE_BMP:
        return FILEFORMAT_BMP;
    case QV_FILE_JPEG:
        return FILEFORMAT_JPEG;
    case QV_FILE_PCX:
        return FILEFORMAT_PCX;
    case QV_FILE_TGA:
        return FILEFORMAT_TGA;
    case QV_FILE_TIFF:
        return FILEFORMAT_TIFF;
    default:
        return type >= QV_FILE_JPEG_Q1 && type <= QV_FILE_JPEG_Q5 ? FILEFORMAT_JPEG : -1;
    }
}

bool is_bus_module(uint32_t connection) {
    return connection == QV_CONNECTION_IEEE1394 || connection == QV_CONNECTION_SCSI;
}

}  // namespace

// The palette stays locked from its creation until here, so it is unlocked before it is freed.
// Calling this with no palette does nothing.
void ScanEngine::release_palette() {
    if (palette == nullptr)
        return;
    platform::GlobalUnlock(palette);
    platform::GlobalFree(palette);
    palette = nullptr;
    paletteData = nullptr;
}

int32_t ScanEngine::OpenOutputFile(const ScanJob& job, FileFormatRecord* record, const char* path, uint32_t type) {
    // A rotated image has its size in outputWidth and outputHeight; otherwise the job's own size
    // holds.
    const bool rotated = job.RotationAngle != 0;
    const uint32_t width = rotated ? outputWidth : job.ImageWidth;
    const uint32_t height = rotated ? outputHeight : static_cast<uint32_t>(job.ImageLines);
    // For IEEE-1394 and SCSI the width is cut down to a multiple of 4: 2550 becomes 2548.
    record->width = is_bus_module(bound_connection_type()) ? width / 4 * 4 : width;
    record->height = height;
    record->x_resolution = job.OutputDpiX;
    record->y_resolution = job.OutputDpiY;
    std::memset(record->path, 0, sizeof record->path);
    std::strncpy(record->path, path, sizeof record->path - 1);
    record->reserved3 = 0;
    record->reorder = placement_mode(job.OrientationCode, record->reorder);
    // Modes 1 and 3 turn scan lines into columns, so width and height change places.
    if (record->reorder == 1 || record->reorder == 3) {
        record->width = height;
        record->height = width;
    }
    const int format = format_index(type);
    if (format >= 0)
        record->format = static_cast<uint16_t>(format);
    record->jpeg_quality = type >= QV_FILE_JPEG_Q1 && type <= QV_FILE_JPEG_Q5 ? static_cast<uint16_t>(type - 8) : 0;
    if (type == QV_FILE_UNSUPPORTED)
        platform::MessageBoxA(nullptr, " File Format Not Supported", "File Format", MB_OK);

    // A new frame's palette replaces the last one, whose file is closed.
    release_palette();
    // Line art derived from a colour scan is filed as line art, whatever kind the job names.
    const uint32_t kind = lineArtFromColour ? QV_IMAGE_LINE_ART : job.ImageKind;
    // Samples of 9 to 16 bits are stored as 16: a 12-bit colour job gets 48 bits per pixel, an
    // 8-bit one 24.
    const bool wide = bitsPerSample >= 9 && bitsPerSample <= 16;
    int palette_entries = -1;  // -1: no palette
    int palette_kind = 0;      // 1 job, 2 grey, 3 line art
    if (kind == QV_IMAGE_COLOR) {
        switch (job.OutputColor) {
        case 1:
        case 5:
            record->color_mode = FILEFORMAT_RGB;
            record->bits_per_pixel = wide ? 48 : 24;
            record->bits_per_sample = wide ? 16 : 8;
            break;
        case 2:
        case 3:
            record->color_mode = FILEFORMAT_PALETTE;
            record->bits_per_pixel = 8;
            record->bits_per_sample = 8;
            palette_entries = 256;
            palette_kind = 1;
            break;
        case 4:
            record->color_mode = FILEFORMAT_CMYK;
            record->bits_per_pixel = 32;
            record->bits_per_sample = 8;
            break;
        case 6:
            record->color_mode = FILEFORMAT_LAB;
            record->bits_per_pixel = 24;
            record->bits_per_sample = 8;
            break;
        default:
            break;
        }
    } else if (kind == QV_IMAGE_GREY) {
        record->color_mode = FILEFORMAT_GREY;
        record->bits_per_pixel = wide ? 16 : 8;
        record->bits_per_sample = wide ? 16 : 8;
        palette_entries = 256;
        palette_kind = 2;
    } else if (kind == QV_IMAGE_LINE_ART) {
        record->color_mode = FILEFORMAT_LINE_ART;
        record->bits_per_pixel = 1;
        record->bits_per_sample = 1;
        palette_entries = 2;
        palette_kind = 3;
    }
    // Cleared first because the caller's record may still hold the handle of the palette just
    // freed.
    record->palette_entries = 0;
    record->palette = nullptr;
    if (palette_entries > 0) {
        // Four bytes an entry: 256 entries take 1024 bytes. Zero-initialising leaves the fourth
        // byte of every entry at 0.
        palette = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(palette_entries) * 4);
        if (palette == nullptr)
            return status::kNoMemory;
        auto* entries = static_cast<uint8_t*>(platform::GlobalLock(palette));
        paletteData = entries;
        for (int i = 0; i < palette_entries; ++i) {
            // The job keeps its palette as three planes, the file wants it interleaved. Entry 5,
            // at byte 20, takes blue from 517, green from 261 and red from 5.
            uint8_t* e = entries + 4 * i;
            if (palette_kind == 1) {
                e[0] = job.Palette[512 + i];  // blue
                e[1] = job.Palette[256 + i];  // green
                e[2] = job.Palette[i];        // red
            } else {
                // Grey gives a ramp from 0 to 255; line art has two entries, 0 for black and 255
                // for white.
                const uint8_t v = palette_kind == 2 ? static_cast<uint8_t>(i) : static_cast<uint8_t>(i ? 255 : 0);
                e[0] = e[1] = e[2] = v;
            }
        }
        record->palette_entries = static_cast<uint16_t>(palette_entries);
        record->palette = palette;
    }
    record->reserved1 = 1;

    // A file still open from an interrupted frame is ended first.
    (void)close_output_file(false);
    // Set only after the earlier file is closed, because close_output_file deletes the file named
    // by m_output_path.
    m_output_path = path;
    m_output_dropped = false;
    // No sharing while the file is open, and an existing file of that name is emptied.
    m_output_handle = platform::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_output_handle == INVALID_HANDLE_VALUE) {
        // Null is the mark for no open file that the write and close steps test.
        m_output_handle = nullptr;
        return QV_FILEFORMAT_CREATE_FAILED;
    }
    outputFile = platform::file_descriptor_of(m_output_handle);
    const int32_t rc = CallFileFormat(FILEFORMAT_BEGIN, outputFile, record);
    // Copied after the call so that anything the writer stored in the record reaches the bands as
    // well.
    outputRecord = *record;
    if (rc == QV_FILEFORMAT_OK)
        return status::kOk;
    // A BMP that cannot hold the job's samples (the transfer file of a
    // 16-bit or CMYK job) is left out; the frame's data still reach the
    // caller chunk by chunk.
    const bool drop_only_the_file = rc == QV_FILEFORMAT_UNSUPPORTED && record->format == FILEFORMAT_BMP;
    (void)close_output_file(false);
    if (drop_only_the_file) {
        // The handle is null by now, so WriteOutputChunk still notifies the caller but writes
        // nothing.
        m_output_dropped = true;
        return status::kOk;
    }
    return rc;
}

int32_t ScanEngine::close_output_file(bool keep) {
    if (m_output_handle == nullptr)
        return status::kOk;
    // The writer ends its work on the file either way; only a kept file's
    // end must succeed.
    int32_t rc = CallFileFormat(FILEFORMAT_END, outputFile, &outputBand);
    if (!keep)
        rc = status::kOk;
    // A close failure is reported only if nothing failed before it, so the first error is the one
    // returned.
    if (!platform::CloseHandle(m_output_handle) && rc == status::kOk)
        rc = QV_FILEFORMAT_WRITE_FAILED;
    m_output_handle = nullptr;
    outputFile = -1;
    // Deleted after the handle is closed. This covers both an unwanted file and one whose end or
    // close failed.
    if (!keep || rc != status::kOk)
        platform::DeleteFileA(m_output_path.c_str());
    return rc;
}

int32_t ScanEngine::WriteOutputChunk(const ScanJob& job, FileFormatBand* band, FileFormatRecord* record,
                                     bool* first_band) {
    *record = outputRecord;
    const int32_t* strip = job.FrameRect;
    // Height of the strip, bottom minus top. A missing or inverted rectangle gives 0: the caller
    // is still notified, but no band is written.
    int32_t h = strip != nullptr ? strip[3] - strip[1] : 0;
    if (h < 0)
        h = 0;
    band->bytes = static_cast<uint32_t>(job.BytesPerLine) * static_cast<uint32_t>(h);
    band->bytes_per_line = static_cast<uint32_t>(job.BytesPerLine);
    band->mode = static_cast<int32_t>(record->reorder);
    // Across a turned image a band is h pixels wide: 8 bits, 3 samples and 16 lines give 48 bytes
    // per line.
    if (band->mode == 1 || band->mode == 3)
        band->bytes_per_line = static_cast<uint32_t>(job.BitsPerSample * job.SamplesPerPixel * h / 8);
    if (band->mode == 1) {
        // Works from the right edge to the left. With width 100 and bands of 40, 40 and 20, left
        // becomes 60, 20 and 0; a left of 0 on entry means a new image.
        if (band->left == 0) {
            band->first_line = 0;
            band->left = static_cast<int32_t>(record->width) - h;
        } else {
            band->left -= h;
        }
    } else if (band->mode == 2) {
        // The same countdown from the bottom: a first_line of 0 on entry starts at the image
        // height.
        if (band->first_line == 0)
            band->first_line = static_cast<int32_t>(record->height);
        band->first_line -= h;
    } else if (band->mode == 3 && !*first_band) {
        // The position is zeroed once per image; *first_band turns true when that is done, so it
        // must be false when an image starts.
        band->left = 0;
        band->first_line = 0;
        *first_band = true;
    }
    band->data = job.ImageData;
    Notify(job.ImageData, static_cast<int32_t>(band->bytes), NOTIFY_SCAN_DATA);
    int32_t rc = status::kOk;
    if (m_output_handle != nullptr && h > 0)
        rc = CallFileFormat(FILEFORMAT_WRITE_BAND, outputFile, band);
    // Forward modes move on after the write, whereas modes 1 and 2 moved before it. The zero test
    // guards the division, and the position advances even if the write failed.
    if (band->mode == 3)
        band->left += h;
    else if (band->mode == 0 && band->bytes_per_line != 0)
        band->first_line += static_cast<int32_t>(band->bytes / band->bytes_per_line);
    return rc;
}

}  // namespace engine
