// CImageBuffer: a whole image in one movable global block with the 44-byte
// header that describes it, including where it lies on the scan bed. It
// loads and saves itself as a raw image file (buffer_file.h), converts
// between scan-bed coordinates (1/1200 inch) and pixels, counts histograms
// of a region, picks pixels for the colour picker, applies tables and makes
// grey, RGB and turned crops.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/win/memory.h"
#include "platform/win/types.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/histogram.h"
#include "source/jobs/tone/lk_table.h"

// The colour picker's request: a point on the scan bed (1/1200 inch), a
// block of width × height pixels centred on it, and the colour stored for
// positions outside the image. out receives width × height values
// 0x00BBGGRR, row after row.
struct PixelPickRequest {
    POINT point;
    int* out;
    int width;
    int height;
    int outside_colour;
};

class CImageBuffer {
public:
    explicit CImageBuffer(int negative = 0);
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;
    virtual ~CImageBuffer();

    // Copies the header, replaces any old block by bytes per line × lines
    // bytes of white (255). Whether a block is held. A block that cannot be
    // had sets *failure_text, when given, to the message its caller is to
    // show (the same for the copies below that make new blocks).
    bool Create(const BufferFileHeader& header, int* failure_text = nullptr);
    // Copy bytes into or out of the image from the start of line first; the
    // count is cut to the end of the image.
    bool WriteLine(int first, const void* source, int bytes);
    bool ReadLine(int first, void* destination, int bytes) const;
    bool CopyFrom(const CImageBuffer& other, int* failure_text = nullptr);
    // Trades pixels, header and negative flag with other, copying nothing.
    void swap_contents(CImageBuffer& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_header, other.m_header);
        std::swap(m_negative, other.m_negative);
    }
    // other's pixel bytes into this image's block in one copy, for a
    // display copy of the same size; false when the sizes differ or either
    // holds no block.
    bool CopyPixels(const CImageBuffer& other);
    // The movable block of the pixels, null for none; lock it to reach them.
    HGLOBAL GetDataHandle() const { return m_data.get(); }

    BufferFileHeader* GetHeader() { return &m_header; }
    const BufferFileHeader* GetHeader() const { return &m_header; }
    int GetLines() const { return m_header.lines; }
    int GetBytesPerLine() const { return m_header.bytes_per_line; }
    int GetXDpi() const { return m_header.x_dpi; }
    int GetYDpi() const { return m_header.y_dpi; }
    int GetPixelType() const { return m_header.pixel_type; }
    int GetNegativeFlag() const { return m_negative; }
    int GetPixelWidth() const;
    BOOL IsColor() const;
    BOOL IsEmpty() const { return !m_data; }
    // The pixel block, for windows that draw from it (lock it to read).
    HGLOBAL GetHandle() const { return m_data.get(); }

    // A message only for a file that cannot be opened (load) and too little
    // free space (save), put in *failure_text when the caller asks for it;
    // every other refusal is silent.
    bool LoadFile(const char* path, int* failure_text);
    bool SaveFile(const char* path, int* failure_text) const;

    void GetBoundsRect(RECT* out) const;
    void ToPixelPoint(POINT* point) const;
    void ToPixelRect(RECT* rect) const;

    // Null tables count the bytes as they are.
    bool ComputeRgbHistogramsInRect(CHistogram& red, CHistogram& green, CHistogram& blue, RECT rect,
                                    BOOL sample, const CLkTable* redTable, const CLkTable* greenTable,
                                    const CLkTable* blueTable) const;
    bool ComputeRgbHistogramsInFrame(CHistogram& red, CHistogram& green, CHistogram& blue, RECT rect,
                                     float angle, BOOL sample, const CLkTable* redTable,
                                     const CLkTable* greenTable, const CLkTable* blueTable) const;
    bool ComputeLumaHistogramInRect(CHistogram& luma, RECT rect, BOOL sample, const CLkTable* redTable,
                                    const CLkTable* greenTable, const CLkTable* blueTable) const;
    bool ComputeLumaHistogramInFrame(CHistogram& luma, RECT rect, float angle, BOOL sample,
                                     const CLkTable* redTable, const CLkTable* greenTable,
                                     const CLkTable* blueTable) const;
    static void GetSamplingSteps(const RECT& pixels, int* xStep, int* yStep);

    bool PickPixels(const PixelPickRequest& request) const;
    bool ApplyLuts(const CLkTable& red, const CLkTable& green, const CLkTable& blue);

    // New images the caller owns; null when the new block cannot be had.
    CImageBuffer* CropRotated(RECT rect, float angle, int orientationId, int* failure_text = nullptr) const;
    CImageBuffer* ToGray(int channel, int* failure_text = nullptr) const;
    CImageBuffer* ToRgb(int* failure_text = nullptr) const;

    // The control window's processed display copy of the preview, which
    // the colour picker reads; the control window installs it, tests their
    // own. Null: no copy.
    using DisplayCopyProvider = const CImageBuffer* (*)();
    static void SetDisplayCopyProvider(DisplayCopyProvider provider);

    // A movable block locked for as long as this lives; data() is null for
    // no block.
    class Lock {
    public:
        explicit Lock(HGLOBAL block)
            : m_block(block), m_data(block != nullptr ? static_cast<uint8_t*>(platform::GlobalLock(block)) : nullptr) {}
        ~Lock() {
            if (m_data != nullptr)
                platform::GlobalUnlock(m_block);
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        uint8_t* data() const { return m_data; }

    private:
        HGLOBAL m_block;
        uint8_t* m_data;
    };

private:
    enum class Count { kRgb, kLuma };
    struct Tables;

    static void count_pixel(Count kind, CHistogram* histograms[3], const uint8_t* p, bool colour,
                            const Tables& tables);
    bool count_rect(Count kind, CHistogram* histograms[3], RECT rect, BOOL sample, const Tables& tables) const;
    bool count_frame(Count kind, CHistogram* histograms[3], RECT rect, float angle, BOOL sample,
                     const Tables& tables) const;
    uint64_t block_bytes() const;
    template <typename Convert>
    CImageBuffer* converted_copy(int pixel_type, int bytes_per_line, Convert convert, int* failure_text) const;

    platform::UniqueGlobal m_data;
    BufferFileHeader m_header;
    int m_negative = 0;
};
