// Native and file transfers: the engine writes each host image to the
// transfer file without being held per chunk; once its job has ended the
// source hands the file over as a packed DIB or as a copy at the host's path.
#include "source/twain/protocol/scanner_source.h"

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"
#include "source/control/file_format_binding.h"
#include "source/control/transfer_block.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/files/dib_reader.h"

namespace twain {
namespace {

// A whole job, at the highest resolution, is written well within this.
constexpr uint64_t kJobWaitMs = 600000;
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool copy_file(const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(from, bytes))
        return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

// A packed device-independent bitmap (info header, colour table, rows) from
// a BMP file, in movable memory the host owns; null when the file cannot be
// read or is not a bitmap whose rows all lie inside it.
HGLOBAL LoadDibFile(const std::string& path) {
    std::vector<uint8_t> file;
    if (!read_whole_file(path, file))
        return nullptr;
    dib::Layout layout;
    if (dib::parse_file(file.data(), file.size(), &layout, dib::kTransferBounds) != dib::ParseStatus::kOk)
        return nullptr;
    const size_t palette_bytes = layout.colours.size() * 4;
    const size_t image_bytes = static_cast<size_t>(layout.stride * layout.rows);
    const size_t total = kInfoHeaderBytes + palette_bytes + image_bytes;
    HGLOBAL handle = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
    if (handle == nullptr)
        return nullptr;
    auto* out = static_cast<uint8_t*>(platform::GlobalLock(handle));
    if (out == nullptr) {
        platform::GlobalFree(handle);
        return nullptr;
    }
    std::memcpy(out, file.data() + kFileHeaderBytes, kInfoHeaderBytes);
    // The header says exactly what follows it here: a full colour table
    // count and the image size.
    const uint32_t image_size = static_cast<uint32_t>(image_bytes);
    const uint32_t colours = static_cast<uint32_t>(layout.colours.size());
    std::memcpy(out + 20, &image_size, 4);  // biSizeImage
    std::memcpy(out + 32, &colours, 4);     // biClrUsed
    uint8_t* palette = out + kInfoHeaderBytes;
    for (const dib::Colour& c : layout.colours) {
        *palette++ = c.blue;
        *palette++ = c.green;
        *palette++ = c.red;
        *palette++ = 0;
    }
    std::memcpy(out + kInfoHeaderBytes + palette_bytes, file.data() + layout.bits_offset, image_bytes);
    platform::GlobalUnlock(handle);
    return handle;
}

// The transfer file holds 1-, 8- and 24-bit rows only.
BOOL CScannerSource::IsImageTransferableAsFile() {
    int pixel_type = 0, bits = 0, width = 0, length = 0, x_dpi = 0, y_dpi = 0, planar = 0;
    if (!GetImageInfo(&pixel_type, &bits, &width, &length, &x_dpi, &y_dpi, &planar))
        return 0;
    const bool samples_fit = pixel_type == TWPT_BW || pixel_type == TWPT_GRAY || pixel_type == TWPT_RGB ||
                             pixel_type == TWPT_PALETTE;
    return samples_fit && bits <= 8;
}

// The image's job has been written; false when the batch stopped or the
// job never ended.
TW_UINT16 CScannerSource::WaitForTransferFile() {
    control::TransferHandOver& hand_over = control::GetTransferHandOver();
    hand_over.choose(control::HandOverMode::Released);
    if (!hand_over.wait_for_job_end(kJobWaitMs))
        return hand_over.is_stopped() ? TWRC_CANCEL : Fail(TWCC_OPERATIONERROR);
    hand_over.clear_job_finished();
    return TWRC_SUCCESS;
}

TW_UINT16 CScannerSource::TransferNative(TW_MEMREF data) {
    SetWatchdog(FALSE);
    if (!IsImageTransferableAsFile())
        return Fail(TWCC_BADVALUE);
    const TW_UINT16 waited = WaitForTransferFile();
    if (waited != TWRC_SUCCESS)
        return waited;
    HGLOBAL dib = LoadDibFile(TransferFilePath());
    if (dib == nullptr) {
        // No image is no success: the host would take a null handle as one.
        ShowTransferError(3);
        return Fail(TWCC_OPERATIONERROR);
    }
    *static_cast<TW_HANDLE*>(data) = dib;
    SetState(kStateTransferring);
    QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr)
        control->OnImageDelivered();
    return TWRC_XFERDONE;
}

TW_UINT16 CScannerSource::TransferFile() {
    SetWatchdog(FALSE);
    if (!IsImageTransferableAsFile())
        return Fail(TWCC_BADVALUE);
    const std::string target = GetTransferFileName();
    // Created (and emptied) now, so the host's path is refused before the
    // wait rather than after it; closed at once, the copy reopens it.
    if (!platform::UniqueFd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644))) {
        ShowTransferError(2);
        return Fail(TWCC_OPERATIONERROR);
    }
    TW_UINT16 result = WaitForTransferFile();
    if (result == TWRC_SUCCESS) {
        if (copy_file(TransferFilePath(), target)) {
            result = TWRC_XFERDONE;
        } else {
            ShowTransferError(4);
            result = Fail(TWCC_OPERATIONERROR);
        }
    }
    if (result != TWRC_XFERDONE) {
        ::unlink(target.c_str());
        return result;
    }
    SetState(kStateTransferring);
    QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr)
        control->OnImageDelivered();
    return TWRC_XFERDONE;
}

}  // namespace twain
