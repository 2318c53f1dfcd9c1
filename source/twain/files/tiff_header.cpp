#include "source/twain/files/tiff_header.h"

#include "platform/win/files.h"

namespace {

bool seek(HANDLE file, uint64_t offset) {
    LONG high = static_cast<LONG>(offset >> 32);
    const DWORD low = platform::SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high,
                                               FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && platform::GetLastError() != ERROR_SUCCESS);
}

class FileSource final : public tiff::ByteSource {
public:
    explicit FileSource(HANDLE file) : m_file(file) {
        DWORD high = 0;
        const DWORD low = platform::GetFileSize(file, &high);
        m_size = low == INVALID_FILE_SIZE ? 0 : (static_cast<uint64_t>(high) << 32 | low);
    }
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, void* out, size_t n) const override {
        if (offset > m_size || n > m_size - offset || n > 0xFFFFFFFFu)
            return false;
        DWORD done = 0;
        return seek(m_file, offset) &&
               platform::ReadFile(m_file, out, static_cast<DWORD>(n), &done, nullptr) &&
               done == n;
    }

private:
    HANDLE m_file;
    uint64_t m_size = 0;
};

}  // namespace

CTiffHeader::CTiffHeader(const char* path) {
    file.reset(platform::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    m_status = tiff::parse(FileSource(file.get()), &m_layout);
    width = m_layout.width;
    height = m_layout.height;
    samplesPerPixel = m_layout.samples_per_pixel;
    bitsPerSample = m_layout.bits_per_sample;
    bytesPerRow = m_layout.bytes_per_row;
    xResolution = m_layout.x_resolution;
    yResolution = m_layout.y_resolution;
    entryCount = m_layout.entry_count;
    stripCount = m_layout.strip_count;
    rowsPerStrip = m_layout.rows_per_strip;
    resolutionUnit = m_layout.resolution_unit;
    stripOffsets = m_layout.strip_offsets;
    valid = m_status == tiff::ParseStatus::kOk ? 1 : 0;
}

bool CTiffHeader::read_at(uint64_t offset, char* buffer, uint32_t bytes) {
    if (offset != m_position && !seek(file.get(), offset)) {
        m_position = UINT64_MAX;
        return false;
    }
    DWORD done = 0;
    const bool ok = platform::ReadFile(file.get(), buffer, bytes, &done, nullptr) && done == bytes;
    m_position = ok ? offset + bytes : UINT64_MAX;
    return ok;
}

BOOL CTiffHeader::ReadRows(unsigned firstRow, char* buffer, unsigned bytes) {
    if (!file || !valid || buffer == nullptr)
        return FALSE;
    const uint64_t row_bytes = m_layout.bytes_per_row;
    // Rows past the image have no strip; for several strips they would
    // index past the offsets.
    const uint64_t rows = (bytes + row_bytes - 1) / row_bytes;
    if (firstRow > m_layout.height || rows > m_layout.height - firstRow)
        return FALSE;
    if (m_layout.strip_count == 1) {
        if (!read_at(tiff::row_offset(m_layout, firstRow), buffer, bytes))
            return FALSE;
    } else {
        char* out = buffer;
        uint64_t remaining = bytes;
        for (uint32_t row = firstRow; remaining > 0; ++row) {
            const uint32_t chunk = static_cast<uint32_t>(remaining < row_bytes ? remaining : row_bytes);
            if (!read_at(tiff::row_offset(m_layout, row), out, chunk))
                return FALSE;
            out += chunk;
            remaining -= chunk;
        }
    }
    if (m_layout.samples_per_pixel == 4) {
        for (unsigned i = 0; i < bytes; ++i)
            buffer[i] = static_cast<char>(~buffer[i]);
    }
    return TRUE;
}
