/*
 * Turns a module resource or a bitmap file into a GDI handle, with a status that tells how the
 * attempt ended. Cursors and icons are loaded directly by the system, while bitmap bytes are
 * parsed into a layout first and make_bitmap builds the bitmap from that layout. The size and
 * pixel queries ask the handle each time, so nothing about the image is cached here.
 */
#include "source/twain/widgets/tdib.h"

#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/win/files.h"
#include "platform/win/unique_handle.h"

namespace {

// A bitmap file larger than this cannot hold an image the reader accepts
// in any sensible layout, so it is refused before it is read into memory.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// The colour table the window layer reads right after the header.
struct DibInfo {
    BITMAPINFOHEADER header;
    // 256 entries are enough for 8 bits per pixel, and make_bitmap relies on the layout holding no
    // more colours than this.
    RGBQUAD colours[256];
};

// The status is set to a failure before each risky step and becomes kOk only at the end. On
// failure out may already be resized, so its contents count only when the answer is true.
bool read_whole_file(const char* path, std::vector<uint8_t>* out, dib::LoadStatus* status) {
    const platform::UniqueKernelHandle file(platform::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *status = dib::LoadStatus::kNotFound;
        return false;
    }
    DWORD high = 0;
    const DWORD low = platform::GetFileSize(file.get(), &high);
    const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
    *status = dib::LoadStatus::kReadFailed;
    // 0xFFFFFFFF is both the error value and a possible low half of a real size, for example of a
    // file of 4,294,967,295 bytes. Only the last error tells the two apart.
    bool ok = low != INVALID_FILE_SIZE || platform::GetLastError() == ERROR_SUCCESS;
    // The limit is checked before the resize, which also keeps the size within the DWORD that
    // ReadFile takes. A file of exactly 1,073,741,824 bytes still passes.
    if (ok && size > kMaxFileBytes) {
        *status = dib::LoadStatus::kDamaged;
        ok = false;
    }
    if (ok) {
        out->resize(static_cast<size_t>(size));
        DWORD done = 0;
        // An empty file counts as read and is left for the parser to judge. A read that delivers
        // fewer bytes than the size is a failure.
        ok = size == 0 ||
             (platform::ReadFile(file.get(), out->data(), static_cast<DWORD>(size), &done, nullptr) && done == size);
    }
    if (ok)
        *status = dib::LoadStatus::kOk;
    return ok;
}

}  // namespace

TDib::TDib(HINSTANCE module, UINT resourceId, int type) : m_type(type) {
    // Resource numbers are 16-bit; a larger one would otherwise be cut
    // down to another resource's number.
    if (resourceId > 0xFFFF) {
        m_status = dib::LoadStatus::kNotFound;
        return;
    }
    load(module, MAKEINTRESOURCEA(resourceId), type);
}

TDib::TDib(HINSTANCE module, const char* name, int type) : m_type(type) {
    load(module, name, type);
}

void TDib::load(HINSTANCE module, const char* name, int type) {
    switch (type) {
    case kTypeCursor:
        m_handle = platform::LoadCursorA(module, name);
        m_status = m_handle != nullptr ? dib::LoadStatus::kOk : dib::LoadStatus::kNotFound;
        return;
    case kTypeIcon:
        m_handle = platform::LoadIconA(module, name);
        m_status = m_handle != nullptr ? dib::LoadStatus::kOk : dib::LoadStatus::kNotFound;
        return;
    case kTypeBitmap:
        break;
    default:
        m_status = dib::LoadStatus::kUnknownType;
        return;
    }
    HRSRC found = platform::FindResourceA(module, name, RT_BITMAP);
    const auto* bytes =
        static_cast<const uint8_t*>(platform::LockResource(platform::LoadResource(module, found)));
    // One null test stands for the whole lookup, since a failed find or load hands its null on to
    // the next call.
    if (bytes == nullptr) {
        m_status = dib::LoadStatus::kNotFound;
        return;
    }
    const size_t size = platform::SizeofResource(module, found);
    dib::Layout layout;
    // A resource starts at the info header, without the file header that parse_file deals with in
    // load_file.
    m_parse = dib::parse_packed(bytes, size, &layout);
    if (m_parse != dib::ParseStatus::kOk) {
        m_status = dib::LoadStatus::kDamaged;
        return;
    }
    make_bitmap(bytes, layout);
}

TDib TDib::load_file(const char* path) {
    TDib out;
    std::vector<uint8_t> bytes;
    if (path == nullptr) {
        out.m_status = dib::LoadStatus::kNotFound;
        return out;
    }
    if (!read_whole_file(path, &bytes, &out.m_status)) {
        // In read_whole_file only the size limit gives kDamaged, so the parse status can name the
        // size as the reason.
        if (out.m_status == dib::LoadStatus::kDamaged)
            out.m_parse = dib::ParseStatus::kImageTooLarge;
        return out;
    }
    dib::Layout layout;
    out.m_parse = dib::parse_file(bytes.data(), bytes.size(), &layout);
    if (out.m_parse != dib::ParseStatus::kOk) {
        out.m_status = dib::LoadStatus::kDamaged;
        return out;
    }
    // CBM_INIT copies the rows into the new bitmap, so bytes may be freed on return.
    out.make_bitmap(bytes.data(), layout);
    return out;
}

void TDib::make_bitmap(const uint8_t* data, const dib::Layout& layout) {
    // The header is rebuilt from the checked layout rather than handed on
    // as it lay, so the window layer sees only values that were bounded;
    // every row lies inside data, as the parse made sure.
    DibInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = layout.width;
    info.header.biHeight = layout.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = layout.bit_count;
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = static_cast<DWORD>(layout.stride * layout.rows);
    info.header.biXPelsPerMeter = static_cast<LONG>(layout.x_pels_per_meter);
    info.header.biYPelsPerMeter = static_cast<LONG>(layout.y_pels_per_meter);
    info.header.biClrUsed = static_cast<DWORD>(layout.colours.size());
    for (size_t i = 0; i < layout.colours.size(); ++i) {
        const dib::Colour& c = layout.colours[i];
        // RGBQUAD stores blue first, then green, red and a reserved zero.
        info.colours[i] = RGBQUAD{c.blue, c.green, c.red, 0};
    }
    m_handle = platform::CreateDIBitmap(nullptr, &info.header, CBM_INIT, data + layout.bits_offset,
                                        reinterpret_cast<const platform::BITMAPINFO*>(&info),
                                        DIB_RGB_COLORS);
    m_status = m_handle != nullptr ? dib::LoadStatus::kOk : dib::LoadStatus::kBitmapRefused;
}

// The type is tested before the handle is cast to a bitmap. A false answer is what makes GetWidth
// and GetHeight return 0.
bool TDib::bitmap_of(platform::BITMAP* out) const {
    return m_type == kTypeBitmap && m_handle != nullptr &&
           platform::GetObjectA(static_cast<HBITMAP>(m_handle), sizeof *out, out) != 0;
}

int TDib::GetWidth() const {
    platform::BITMAP bm{};
    return bitmap_of(&bm) ? static_cast<int>(bm.bmWidth) : 0;
}

int TDib::GetHeight() const {
    platform::BITMAP bm{};
    return bitmap_of(&bm) ? static_cast<int>(bm.bmHeight) : 0;
}

void* TDib::GetBits() const {
    // Asked of the handle whatever its type: only a bitmap answers.
    if (m_handle == nullptr)
        return nullptr;
    platform::BITMAP bm{};
    if (platform::GetObjectA(static_cast<HGDIOBJ>(m_handle), sizeof bm, &bm) == 0)
        return nullptr;
    // A device-dependent bitmap has no pixel address to report, so null can also come with a valid
    // handle.
    return bm.bmBits;
}
