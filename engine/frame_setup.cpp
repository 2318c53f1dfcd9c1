// ScanEngine::SetupScanFrame and ComputeLineGeometry: from a batch entry to
// the window the scanner gets and the line geometry the reader needs.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/frame_geometry.h"
#include "engine/job_fields.h"
#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/status.h"

namespace engine {

namespace {

// The product text from 188 up to its first zero byte (the revision that
// follows it unterminated is part of it).
std::string product_text_upper(const ScannerCapabilities& caps) {
    const char* p = caps.ProductId;
    const size_t limit = sizeof caps.ProductId + sizeof caps.ProductRevision;
    // The bound lets the scan run on from ProductId into ProductRevision, and stops it when
    // neither holds a zero byte.
    std::string text(p, strnlen(p, limit));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool is_bus_module(uint32_t connection) {
    return connection == QV_CONNECTION_IEEE1394 || connection == QV_CONNECTION_SCSI;
}

uint8_t low_byte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

// Sets bytesPerLine, lineCount and halveWideSamples from the entry's rectangle and scan
// resolutions. SetupScanFrame may call it twice: first to estimate the width, then for the final
// values once the rectangle and job are settled.
int32_t ScanEngine::ComputeLineGeometry(const ScanBatchEntry* entry) {
    const ScanJob& job = entry->Job;
    const int32_t unit = job.RectDpi != 0 ? job.RectDpi : 1;
    int32_t r[4];
    // Brings the rectangle from RectDpi units to 1/1200 inch, the unit CountKeptLines expects: 600
    // at 300 dpi becomes 2400. The product is 64-bit so large coordinates do not overflow before
    // the division.
    for (int i = 0; i < 4; ++i)
        r[i] = static_cast<int32_t>(int64_t{entry->FrameRect[i]} * 1200 / unit);
    const int32_t span_x = r[2] - r[0] + 1;
    const int32_t span_y = r[3] - r[1] + 1;
    const uint32_t base = uint32_t{capabilities.InquiryByte115} * 100;
    const uint32_t optical_x = uint32_t{capabilities.MaxOpticalResX} * 100;
    const uint32_t optical_y = uint32_t{capabilities.MaxOpticalResY} * 100;
    const uint32_t scan_x = job.ScanDpiX;
    const uint32_t scan_y = job.ScanDpiY;

    uint32_t n = CountKeptLines(span_x, std::min(scan_x, optical_x), base, optical_x, Axis::Horizontal);
    if (job.ImageKind == QV_IMAGE_LINE_ART && scan_x <= optical_x)
        n /= 8;
    // The horizontal count serves only as this check; the line size below is worked out from w.
    if (static_cast<uint16_t>(n) == 0)
        return status::kNoMemory;

    halveWideSamples = 0;
    const uint32_t kind = lineArtFromColour ? QV_IMAGE_COLOR : job.ImageKind;
    const int32_t w = static_cast<int32_t>(int64_t{r[2] - r[0]} * static_cast<int32_t>(scan_x) / 1200);
    // Rounds pixels up to whole bytes, then down to a multiple of four once there are more than
    // four: 100 pixels make 13 bytes, cut to 12, while 20 pixels keep their 3.
    auto packed_bytes = [](int32_t pixels) {
        int32_t bytes = (pixels + 7) / 8 * 8 / 8;
        return bytes > 4 ? bytes / 4 * 4 : bytes;
    };
    if (lineArtFromColour) {
        // Eight pixels per packed byte times three colour bytes: 100 pixels pack to 12 bytes, so
        // the colour line is 288 bytes, or 96 pixels.
        bytesPerLine = static_cast<uint32_t>(24 * packed_bytes(w));
    } else if (kind == QV_IMAGE_LINE_ART) {
        bytesPerLine = static_cast<uint32_t>(packed_bytes(w));
    } else {
        // Cuts the line to a multiple of four pixels: 1003 becomes 1000, which is 3000 bytes in
        // colour and 6000 when the 16-bit flag doubles it.
        int32_t bytes = w / 4 * 4;
        if (kind == QV_IMAGE_COLOR)
            bytes *= 3;
        if ((kind == QV_IMAGE_COLOR || kind == QV_IMAGE_GREY) && job.BitsPerSample >= 9 &&
            job.BitsPerSample <= 16) {
            if (job.ProcessFlags & QV_FLAG_DEVICE_16BIT)
                bytes *= 2;
            else
                halveWideSamples = 1;
        }
        bytesPerLine = static_cast<uint32_t>(bytes);
    }

    uint32_t m = static_cast<uint16_t>(
        CountKeptLines(span_y, std::min(scan_y, optical_y), base, optical_y, Axis::Vertical));
    if (m == 0)
        return status::kNoMemory;
    // Lines were counted at the optical limit, so a higher request scales them up: 1000 lines at
    // 1200 become 2000 at 2400.
    if (scan_y > optical_y && optical_y != 0)
        m = scan_y * m / optical_y;
    lineCount = m;
    return status::kOk;
}

// Rewrites the entry's job and rectangle in place while filling f, so a second run on the same
// entry would start from already scaled resolutions and an already rotated rectangle. Resolutions
// come first, then the rectangle, then the image library, and last the window fields derived from
// all three.
int32_t ScanEngine::SetupScanFrame(ScanBatchEntry* entry, ScanFrameParameters* f) {
    ScanJob& job = entry->Job;
    int32_t* rect = entry->FrameRect;
    const uint32_t connection = bound_connection_type();
    const int32_t unit = job.RectDpi != 0 ? job.RectDpi : 1;

    // The image library reads the unrotated frame through the job's
    // rectangle pointer while the scanner gets the rotated bounding box.
    int32_t* copy = m_frameRectangle;
    std::memcpy(copy, rect, sizeof m_frameRectangle);

    // The scan resolution must be taken before the output one is scaled: 300 with a scale of 200
    // scans at 300 and outputs at 600.
    job.ScanDpiX = job.OutputDpiX;
    job.ScanDpiY = job.OutputDpiY;
    job.OutputDpiX = static_cast<uint16_t>(job.ScaleX * static_cast<int32_t>(job.ScanDpiX) / 100);
    job.OutputDpiY = static_cast<uint16_t>(job.ScaleY * static_cast<int32_t>(job.ScanDpiY) / 100);

    const std::string product = product_text_upper(capabilities);
    if (contains(product, "LUMORA") && contains(product, "525") && job.ImageKind != QV_IMAGE_LINE_ART) {
        // Comes before snapping, which brings the result back under the optical limit: 600 becomes
        // 2400, then 1200 on a 1200 dpi scanner.
        if (job.ScanDpiY < uint32_t{capabilities.MaxOpticalResY} * 100)
            job.ScanDpiY = static_cast<uint16_t>(job.ScanDpiY * 4);
    }
    if (contains(product, "LUMORA") && contains(product, "510") && job.ImageKind == QV_IMAGE_LINE_ART) {
        job.ScanDpiX = std::min<uint16_t>(job.ScanDpiX, 1200);
        job.ScanDpiY = std::min<uint16_t>(job.ScanDpiY, 1200);
    }
    job.ScanDpiX = snap_resolution(job.ScanDpiX, capabilities.MaxOpticalResX, capabilities.ResolutionCountX,
                                   capabilities.ResolutionsX);
    job.ScanDpiY = snap_resolution(job.ScanDpiY, capabilities.MaxOpticalResY, capabilities.ResolutionCountY,
                                   capabilities.ResolutionsY);
    // Applied after snapping, so 600 or 300 is used on both axes whether or not the scanner lists
    // it.
    if (job.ScreenRuling != 0) {
        const uint16_t descreen = job.ScanDpiX >= 1200 || job.ScanDpiY >= 1200 ? 600 : 300;
        job.ScanDpiX = job.ScanDpiY = descreen;
    }
    f->ResolutionX = job.ScanDpiX;
    f->ResolutionY = job.ScanDpiY;

    // A trial run, just to learn how wide the line will be; its status is ignored because the
    // geometry is computed again, and checked, further down.
    if (connection != QV_CONNECTION_USB && job.ScanDpiX != 0) {
        (void)ComputeLineGeometry(entry);
        uint32_t pixels = bytesPerLine;
        if (job.ImageKind == QV_IMAGE_LINE_ART)
            pixels = bytesPerLine * 8;
        else if (job.ImageKind == QV_IMAGE_COLOR)
            pixels = bytesPerLine / 3;
        // Width in hundredths of an inch, the unit FlatbedWidth is compared in: 2550 pixels at 300
        // dpi are 850.
        const int64_t width = int64_t{pixels} * 100 / job.ScanDpiX;
        if (int64_t{rect[0]} * 100 / unit + width > capabilities.FlatbedWidth) {
            rect[2] -= job.ImageKind == QV_IMAGE_LINE_ART && job.ScanDpiY < 30 ? 20 : 10;
            // The library's copy must follow the trimmed right edge, or it would describe a wider
            // frame than the scanner delivers.
            std::memcpy(copy, rect, sizeof m_frameRectangle);
        }
    }

    // Follows the trim so that the bounding box is built from the final rectangle; from here on
    // rect holds the box and copy the unrotated frame.
    if (job.RotationAngle != 0) {
        std::memcpy(rotationRect, rect, sizeof rotationRect);
        RotateFrameRect(rotationRect, job.RotationAngle, rotatedRect);
        std::memcpy(rect, rotatedRect, sizeof rotatedRect);
    }
    // A plain assignment: flags the caller had set in the job are dropped.
    job.ProcessFlags = 0x23fff;
    job.FrameRect = copy;
    if (is_bus_module(connection)) {
        job.ProcessFlags |= 0x50000;
    } else if (connection == QV_CONNECTION_USB && job.ImageKind == QV_IMAGE_LINE_ART) {
        // The job is described to the library as one-bit, while lineArtFromColour makes the
        // scanner window and line geometry below use 8-bit colour.
        job.BitsPerSample = 1;
        job.ProcessFlags &= ~0x20000u;
        job.GreySource = 2;
        lineArtFromColour = 1;
    }
    const uint32_t kind = lineArtFromColour ? QV_IMAGE_COLOR : job.ImageKind;
    bitsPerSample = lineArtFromColour ? 8 : job.BitsPerSample;

    // The job has to be complete at this point, rectangle pointer and flags included; ImageData is
    // picked up only after the call succeeds.
    if (int32_t rc = DspProcessImage(QV_CMD_BEGIN_SCAN, &job); rc != status::kOk)
        return rc;
    stripBuffer = job.ImageData;
    if (int32_t rc = ComputeLineGeometry(entry); rc != status::kOk)
        return rc;
    // Hundredths of an inch: 3300 lines at 300 dpi give 1100.
    f->Length = job.ScanDpiY != 0 ? lineCount * 100u / job.ScanDpiY : 0;

    // Halved samples do not count as wide, because bytesPerLine was computed for them at one byte
    // per sample.
    const bool wide = bitsPerSample >= 9 && bitsPerSample <= 16 && !halveWideSamples;
    uint32_t pixels = 0;
    bool known_kind = true;
    switch (kind) {
    case QV_IMAGE_COLOR:
        pixels = bytesPerLine / (wide ? 6 : 3);
        f->ImageComposition = 5;
        f->PaddingType = 3;
        break;
    case QV_IMAGE_GREY:
        pixels = wide ? bytesPerLine / 2 : bytesPerLine;
        f->ImageComposition = 2;
        f->PaddingType = 3;
        break;
    case QV_IMAGE_LINE_ART:
        pixels = bytesPerLine * 8;
        f->ImageComposition = 0;
        f->PaddingType = job.Invert ? 3 : 0x83;
        break;
    default:
        // For an unlisted kind the width, pixel count and sample depth in f keep the values they
        // came in with.
        known_kind = false;
        break;
    }
    if (known_kind) {
        f->PixelsPerLine = pixels;
        f->Width = job.ScanDpiX != 0 ? pixels * 100u / job.ScanDpiX : 0;
        f->BitsPerSample = low_byte(bitsPerSample);
    }
    f->Lines = lineCount;
    // Taken from rect, so a rotated frame starts at its bounding box.
    // GenericScannerDevice::StartScan multiplies these hundredths of an inch by 12 to get 1/1200.
    f->UpperLeftX = static_cast<uint32_t>(rect[0] * 100 / unit);
    f->UpperLeftY = static_cast<uint32_t>(rect[1] * 100 / unit);
    f->ColorMode = static_cast<uint8_t>(kind);
    if (job.RotationAngle != 0) {
        outputWidth = job.ImageWidth;
        outputHeight = static_cast<uint32_t>(job.ImageLines);
    }
    // Bus scanners get a pixel count in multiples of four, line art rounded up and the rest down:
    // 1001 becomes 1004 or 1000.
    if (is_bus_module(connection))
        f->PixelsPerLine = kind == QV_IMAGE_LINE_ART ? (f->PixelsPerLine + 3) / 4 * 4 : f->PixelsPerLine / 4 * 4;
    f->NextFrameY = 0;
    // The next frame's top is given only inside a one-scan batch that has a following entry;
    // otherwise it stays 0.
    if (batchMode == QV_BATCH_ONE_SCAN && entry->Next != nullptr)
        f->NextFrameY = static_cast<uint32_t>(entry->Next->FrameRect[1] * 100 / unit);

    f->Source = source == QV_SOURCE_NEGATIVE ? 255 : source;
    f->ScanMode = batchMode;
    f->Engine34 = 1;
    f->HalftoneSelector = 3;
    f->Brightness = low_byte(window_brightness_word(job));
    // Brightness 0 gives 128, 100 gives 1 and -100 gives 255, so that whole range fits the byte.
    f->Threshold = low_byte(128 - window_brightness_word(job) * 127 / 100);
    f->Contrast = low_byte(window_contrast_word(job));
    f->Highlight = low_byte(job.Highlight[0]);
    f->HighlightRed = low_byte(job.Highlight[1]);
    f->HighlightGreen = low_byte(job.Highlight[2]);
    f->HighlightBlue = low_byte(job.Highlight[3]);
    f->Shadow = low_byte(job.Shadow[0]);
    f->ShadowRed = low_byte(job.Shadow[1]);
    f->ShadowGreen = low_byte(job.Shadow[2]);
    // The blue window's shadow is the job's blue shadow, as for the other
    // three windows (not a colour-balance value).
    f->ShadowBlue = low_byte(job.Shadow[3]);
    f->VendorOption = bitsPerSample > 8 ? 0x81 : 1;
    f->BitOrdering = 0;
    f->Engine55 = 1;
    f->SingleChannel = low_byte(static_cast<int32_t>(job.GreySource));
    f->Vendor57 = 1;
    f->Engine59 = 2;
    f->Vendor60 = 1;
    f->HalftoneValue = 15;
    f->HalftonePattern = 3;
    f->Engine63 = 0;
    f->Vendor76 = 0x42;
    f->FineScan = 1;
    // Zero makes GenericScannerDevice::StartScan send the gamma tables first and, unless a
    // one-scan batch is already running, read the calibration lines.
    f->Preview = 0;
    f->WaitAfterWindow = 1;
    return status::kOk;
}

}  // namespace engine
