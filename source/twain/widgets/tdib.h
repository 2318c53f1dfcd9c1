// TDib: a handle to a bitmap, cursor or icon of a module's resources, as the
// windows of the data source draw them. The handle is shared by copies and
// lives as long as the process; nothing here releases it. Bitmap bytes are
// outside input and go through the bounded reader of dib_reader.h first.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/win/types.h"
#include "source/twain/files/dib_reader.h"

namespace dib {

// How a load ended; a damaged bitmap says why through TDib::parse_status.
enum class LoadStatus {
    kOk,
    kNotFound,        // no such resource or file
    kReadFailed,      // the file could not be read whole
    kDamaged,         // the bytes are not a bitmap this layer can show
    kBitmapRefused,   // the window layer made no bitmap of a sound DIB
    kUnknownType,     // a type other than bitmap, cursor or icon
};

}  // namespace dib

class TDib {
public:
    static constexpr int kTypeBitmap = 0;
    static constexpr int kTypeCursor = 1;
    static constexpr int kTypeIcon = 2;

    TDib() = default;
    TDib(HINSTANCE module, UINT resourceId, int type);
    // Resources are known by number; a name that is not a number finds none.
    TDib(HINSTANCE module, const char* name, int type);
    TDib(const TDib& other) = default;
    TDib& operator=(const TDib& other) = default;
    virtual ~TDib() = default;

    // The bitmap's size; 0 for a cursor or icon, or when there is none.
    int GetWidth() const;
    int GetHeight() const;
    // The bitmap's own pixel memory, where the window layer offers it; null
    // when it does not, or when there is no bitmap.
    void* GetBits() const;

    int GetType() const { return m_type; }
    HANDLE GetHandle() const { return m_handle; }
    HBITMAP GetBitmap() const {
        return m_type == kTypeBitmap ? static_cast<HBITMAP>(m_handle) : nullptr;
    }

    // A bitmap file (file header, info header, colours, rows) as a bitmap.
    static TDib load_file(const char* path);

    dib::LoadStatus load_status() const { return m_status; }
    // Why the bytes were refused; kOk unless load_status is kDamaged.
    dib::ParseStatus parse_status() const { return m_parse; }

private:
    void load(HINSTANCE module, const char* name, int type);
    void make_bitmap(const uint8_t* data, const dib::Layout& layout);
    bool bitmap_of(platform::BITMAP* out) const;

    int m_type = kTypeBitmap;
    HANDLE m_handle = nullptr;
    dib::LoadStatus m_status = dib::LoadStatus::kNotFound;
    dib::ParseStatus m_parse = dib::ParseStatus::kOk;
};
