// Native and file transfers in the separation mode: the program's result is
// read strip by strip with the memory transfer's reader and laid out as a
// bottom-up bitmap, in memory the host owns or in a BMP file at its path.
#include "source/twain/protocol/scanner_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/tone/q_memory.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/common/palettes.h"

namespace twain {
namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kFileHeaderBytes = 14;

void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

// Rows of the strip buffer: as many as the preferred transfer holds, never
// fewer than one, never more than the image.
uint32_t strip_lines(uint32_t preferred, const SeparationBitmap& bitmap) {
    uint32_t lines = preferred / bitmap.row_bytes;
    if (lines == 0)
        lines = 1;
    return lines < bitmap.length ? lines : bitmap.length;
}

// One row of a strip into the bitmap: at most a bitmap row, colour samples
// turned to the blue, green, red order of a bitmap.
void put_row(const SeparationBitmap& bitmap, const char* from, uint32_t from_bytes, uint8_t* to) {
    const uint32_t bytes = from_bytes < bitmap.row_bytes ? from_bytes : bitmap.row_bytes;
    std::memcpy(to, from, bytes);
    if (bitmap.samples != 3)
        return;
    for (uint32_t at = 0; at + 2 < bytes; at += 3) {
        const uint8_t red = to[at];
        to[at] = to[at + 2];
        to[at + 2] = red;
    }
}

// One strip of the result: where it goes and how many rows it holds.
struct Strip {
    int bytes = 0;
    int x_offset = 0;
    int y_offset = 0;
    int columns = 0;
    int rows = 0;
    int bytes_per_row = 0;
};

// Every strip of the result to take(strip), which answers TWRC_SUCCESS to
// go on; the end is the last strip's answer or the first refusal.
template <typename Take>
TW_UINT16 read_strips(CScannerSource& source, char* buffer, uint32_t room, Take take) {
    TW_UINT16 result = TWRC_SUCCESS;
    while (result == TWRC_SUCCESS) {
        Strip strip;
        strip.bytes = static_cast<int>(room);
        result = source.ReadStrip(buffer, &strip.bytes, &strip.x_offset, &strip.y_offset, &strip.columns,
                                  &strip.rows, &strip.bytes_per_row);
        if (result != TWRC_SUCCESS && result != TWRC_XFERDONE)
            return result;
        const TW_UINT16 taken = take(strip);
        if (taken != TWRC_SUCCESS)
            return taken;
    }
    return result;
}

}  // namespace

// The bitmap the job's description makes; false for what a bitmap cannot
// hold (four samples, more than 8 bits a sample) or an empty image.
bool CScannerSource::DescribeSeparationBitmap(SeparationBitmap& bitmap) {
    int pixel_type = 0, bits = 0, width = 0, length = 0, x_dpi = 0, y_dpi = 0, planar = 0;
    if (!GetImageInfo(&pixel_type, &bits, &width, &length, &x_dpi, &y_dpi, &planar))
        return false;
    if (pixel_type == TWPT_CMYK || bits > 8 || bits <= 0 || width <= 0 || length <= 0 || x_dpi < 0 || y_dpi < 0)
        return false;
    bitmap.pixel_type = pixel_type;
    bitmap.bits = static_cast<uint32_t>(bits);
    bitmap.width = static_cast<uint32_t>(width);
    bitmap.length = static_cast<uint32_t>(length);
    bitmap.samples = pixel_type == TWPT_RGB ? 3 : 1;
    bitmap.colours = pixel_type == TWPT_GRAY || pixel_type == TWPT_PALETTE ? 256 : pixel_type == TWPT_BW ? 2 : 0;
    bitmap.row_bytes = bits == 1 ? (bitmap.width + 7) / 8 : bitmap.width * bitmap.samples * ((bitmap.bits + 7) / 8);
    bitmap.stride = (bitmap.row_bytes + 3) / 4 * 4;
    bitmap.image_bytes = static_cast<uint64_t>(bitmap.stride) * bitmap.length * (planar ? 3 : 1);
    bitmap.x_dpi = static_cast<uint32_t>(x_dpi);
    bitmap.y_dpi = static_cast<uint32_t>(y_dpi);
    return bitmap.image_bytes + bitmap.colours * 4 + kInfoHeaderBytes + kFileHeaderBytes <= UINT32_MAX;
}

// The info header and colour table, kInfoHeaderBytes + colours * 4 bytes.
void CScannerSource::PutSeparationHeader(const SeparationBitmap& bitmap, uint8_t* to) {
    std::memset(to, 0, kInfoHeaderBytes + bitmap.colours * 4);
    put32(to, kInfoHeaderBytes);
    put32(to + 4, bitmap.width);
    put32(to + 8, bitmap.length);  // positive: bottom-up
    put16(to + 12, 1);
    put16(to + 14, bitmap.bits * bitmap.samples);
    put32(to + 20, static_cast<uint32_t>(bitmap.stride * bitmap.length));
    put32(to + 24, bitmap.x_dpi * 10000 / 254);
    put32(to + 28, bitmap.y_dpi * 10000 / 254);
    put32(to + 32, bitmap.colours);
    put32(to + 36, bitmap.colours);
    RGBQUAD palette[256];
    std::memset(palette, 0, sizeof palette);
    if (bitmap.pixel_type == TWPT_GRAY)
        MakeGrayPalette(palette);
    else if (bitmap.pixel_type == TWPT_BW)
        MakeBlackWhitePalette(palette);
    else if (bitmap.pixel_type == TWPT_PALETTE)
        Make332Palette(palette);  // the indices' own palette, as DAT_PALETTE8 reports it
    uint8_t* entry = to + kInfoHeaderBytes;
    for (uint32_t i = 0; i < bitmap.colours; ++i, entry += 4) {
        entry[0] = palette[i].rgbBlue;
        entry[1] = palette[i].rgbGreen;
        entry[2] = palette[i].rgbRed;
    }
}

void CScannerSource::RestartSeparationImage() {
    m_separation_reader.reset();
    m_next_row = 0;
}

TW_UINT16 CScannerSource::TransferSeparationNative(TW_MEMREF data) {
    // The bitmap is the whole image: rows a memory transfer or a failed
    // transfer took before must be read again, not left black.
    RestartSeparationImage();
    SeparationBitmap bitmap;
    if (!DescribeSeparationBitmap(bitmap))
        return Fail(TWCC_BADVALUE);
    const uint32_t palette_bytes = bitmap.colours * 4;
    const auto size = static_cast<DWORD>(bitmap.image_bytes + palette_bytes + kInfoHeaderBytes);
    HGLOBAL handle = nullptr;
    void* block = nullptr;
    if (!GlobalBufferAlloc(&handle, &block, size)) {
        ShowTransferError(1);
        return Fail(TWCC_LOWMEMORY);
    }
    auto* out = static_cast<uint8_t*>(block);
    PutSeparationHeader(bitmap, out);
    const uint32_t lines = strip_lines(GetPreferredBufferSize(), bitmap);
    QMemory strip(lines * bitmap.row_bytes, GMEM_MOVEABLE);
    if (strip.GetData() == nullptr) {
        GlobalBufferFree(&handle, &block);
        ShowTransferError(1);
        return Fail(TWCC_LOWMEMORY);
    }
    char* buffer = static_cast<char*>(strip.GetData());
    uint8_t* bits_end = out + kInfoHeaderBytes + palette_bytes + static_cast<size_t>(bitmap.stride) * bitmap.length;
    const TW_UINT16 result = read_strips(*this, buffer, lines * bitmap.row_bytes, [&](const Strip& read) {
        for (int i = 0; i < read.rows; ++i) {
            const uint32_t row = static_cast<uint32_t>(read.y_offset + i);
            if (read.y_offset < 0 || row >= bitmap.length)
                break;
            put_row(bitmap, buffer + static_cast<size_t>(i) * static_cast<uint32_t>(read.bytes_per_row),
                    static_cast<uint32_t>(read.bytes_per_row), bits_end - static_cast<size_t>(row + 1) * bitmap.stride);
        }
        return static_cast<TW_UINT16>(TWRC_SUCCESS);
    });
    if (result != TWRC_XFERDONE) {
        GlobalBufferFree(&handle, &block);
        RestartSeparationImage();
        return result;
    }
    platform::GlobalUnlock(handle);
    *static_cast<TW_HANDLE*>(data) = handle;
    SetState(kStateTransferring);
    return TWRC_XFERDONE;
}

TW_UINT16 CScannerSource::TransferSeparationFile() {
    RestartSeparationImage();
    SeparationBitmap bitmap;
    if (!DescribeSeparationBitmap(bitmap))
        return Fail(TWCC_BADVALUE);
    const uint32_t palette_bytes = bitmap.colours * 4;
    const uint32_t bits_at = kFileHeaderBytes + kInfoHeaderBytes + palette_bytes;
    const auto file_size = static_cast<uint32_t>(bitmap.image_bytes + bits_at);
    const std::string target = GetTransferFileName();
    // Room for the file and a fifth more, on the file system the file goes to.
    const std::string folder = target.substr(0, target.find_last_of('/') + 1);
    if ((static_cast<uint64_t>(file_size) * 12 / 10 + 1023) / 1024 > GetPathFreeKB(folder.empty() ? "." : folder.c_str())) {
        ShowTransferError(0);
        return Fail(TWCC_OPERATIONERROR);
    }
    platform::UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644));
    if (!fd) {
        ShowTransferError(2);
        return Fail(TWCC_OPERATIONERROR);
    }
    const uint32_t lines = strip_lines(GetPreferredBufferSize(), bitmap);
    QMemory header(bits_at, GMEM_MOVEABLE | GMEM_ZEROINIT);
    QMemory strip(lines * bitmap.row_bytes, GMEM_MOVEABLE);
    QMemory turned(lines * bitmap.stride, GMEM_MOVEABLE | GMEM_ZEROINIT);
    TW_UINT16 result = TWRC_SUCCESS;
    if (header.GetData() == nullptr || strip.GetData() == nullptr || turned.GetData() == nullptr) {
        ShowTransferError(1);
        result = Fail(TWCC_LOWMEMORY);
    }
    if (result == TWRC_SUCCESS) {
        auto* head = static_cast<uint8_t*>(header.GetData());
        head[0] = 'B';
        head[1] = 'M';
        put32(head + 2, file_size);
        put32(head + 10, bits_at);
        PutSeparationHeader(bitmap, head + kFileHeaderBytes);
        // The whole size first, so every strip lands inside the file.
        if (::write(fd.get(), head, bits_at) != static_cast<ssize_t>(bits_at) ||
            ::ftruncate(fd.get(), static_cast<off_t>(file_size)) != 0) {
            ShowTransferError(4);
            result = Fail(TWCC_OPERATIONERROR);
        }
    }
    char* buffer = static_cast<char*>(strip.GetData());
    auto* rows_out = static_cast<uint8_t*>(turned.GetData());
    if (result == TWRC_SUCCESS) {
        result = read_strips(*this, buffer, lines * bitmap.row_bytes, [&](const Strip& read) -> TW_UINT16 {
            // As in the native bitmap, rows past the image the host was
            // told of are left out. Rows narrower than the bitmap's come
            // more to a strip than the turning buffer holds: in pieces.
            const auto row_bytes = static_cast<uint32_t>(read.bytes_per_row);
            int first = 0;
            while (read.y_offset >= 0 && first < read.rows) {
                const uint64_t y = static_cast<uint64_t>(read.y_offset) + static_cast<uint64_t>(first);
                if (y >= bitmap.length)
                    break;
                uint64_t rows = static_cast<uint64_t>(read.rows - first);
                rows = std::min<uint64_t>(std::min<uint64_t>(rows, lines), bitmap.length - y);
                // The piece's last row comes first in a bottom-up file.
                for (uint64_t i = 0; i < rows; ++i)
                    put_row(bitmap, buffer + (static_cast<size_t>(first) + i) * row_bytes, row_bytes,
                            rows_out + static_cast<size_t>(rows - 1 - i) * bitmap.stride);
                const size_t span = static_cast<size_t>(rows) * bitmap.stride;
                const off_t at = static_cast<off_t>(file_size) - static_cast<off_t>((y + rows) * bitmap.stride);
                if (::pwrite(fd.get(), rows_out, span, at) != static_cast<ssize_t>(span)) {
                    ShowTransferError(4);
                    return Fail(TWCC_OPERATIONERROR);
                }
                first += static_cast<int>(rows);
            }
            return TWRC_SUCCESS;
        });
    }
    fd.reset();
    if (result != TWRC_XFERDONE) {
        ::unlink(target.c_str());
        RestartSeparationImage();
        return result;
    }
    SetState(kStateTransferring);
    return TWRC_XFERDONE;
}

}  // namespace twain
