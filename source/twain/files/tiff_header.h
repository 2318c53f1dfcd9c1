// A minimal reader of the uncompressed little-endian single-image TIFF
// files that the separation program writes back: size, samples,
// resolution and strips, and rows read straight from the file. The
// directory rules live in tiff_directory.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "platform/win/unique_handle.h"
#include "source/twain/files/tiff_directory.h"

class CTiffHeader {
public:
    explicit CTiffHeader(const char* path);
    CTiffHeader(const CTiffHeader&) = delete;
    CTiffHeader& operator=(const CTiffHeader&) = delete;

    BOOL IsValid() const { return valid; }
    int GetBytesPerRow() const { return static_cast<int>(bytesPerRow); }
    // bytes of rows from firstRow on into buffer; 0 when the file is not
    // open or valid, the rows run past the image, or the file comes short.
    // Four-sample (CMYK) data comes back inverted.
    BOOL ReadRows(unsigned firstRow, char* buffer, unsigned bytes);

    // Why the file was refused; kOk when it was not.
    tiff::ParseStatus parse_status() const { return m_status; }

    int valid = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samplesPerPixel = 0;
    uint16_t bitsPerSample = 0;
    uint32_t bytesPerRow = 0;
    uint32_t xResolution = 0;
    uint32_t yResolution = 0;
    platform::UniqueKernelHandle file;
    uint16_t entryCount = 0;
    uint16_t stripCount = 0;
    uint32_t rowsPerStrip = 0;
    uint16_t resolutionUnit = 0;
    std::vector<uint32_t> stripOffsets;

private:
    bool read_at(uint64_t offset, char* buffer, uint32_t bytes);

    tiff::Layout m_layout;
    tiff::ParseStatus m_status = tiff::ParseStatus::kTruncatedHeader;
    // Where the last read ended, so a read that continues there skips the
    // seek. Per reader: a cache shared between files would skip seeks that
    // another file's reads made necessary.
    uint64_t m_position = UINT64_MAX;
};
