/*
 * Turns a previewed item and its frame into the two plain records a preview starts from. The
 * source and mode bytes are worked out first, because the request carries both and the image
 * header takes its pixel type from the same mode byte. Nothing here keeps state or calls the
 * engine.
 */
#include "source/control/preview_request.h"

#include "interfaces/scan_job.h"
#include "source/control/preview_notify.h"
#include "source/jobs/job.h"

namespace control {

uint8_t PreviewSource(const CJob& item) {
    // The order decides: an item that answers yes to both negative and transparency gets the
    // negative source.
    if (item.IsNegative())
        return QV_SOURCE_NEGATIVE;
    if (item.IsTransparency())
        return QV_SOURCE_TRANSPARENCY;
    if (item.IsAdf())
        return QV_SOURCE_DOCUMENT_FEEDER;
    return QV_SOURCE_FLATBED;
}

uint8_t PreviewModeByte(const CJob& item) {
    if (item.IsLineArtMode())
        return QV_IMAGE_LINE_ART;
    if (item.IsGrayMode())
        return QV_IMAGE_GREY;
    if (item.IsColorModeConst())
        return QV_IMAGE_COLOR;
    return 0;
}

PreviewRequest MakePreviewRequest(const RECT& frame, int x_dpi, int y_dpi, uint8_t source, uint8_t mode) {
    // Hundredths of an inch, truncated toward zero as a division by 12.0 is.
    auto hundredths = [](LONG units) { return static_cast<int32_t>(units / 12.0); };
    PreviewRequest request{};
    // A left edge of 1250 units gives 104, as 1250 / 12.0 is 104.17. Each value is cut on its own,
    // so Left plus Width can fall one short of the cut right edge.
    request.Left = hundredths(frame.left);
    request.Top = hundredths(frame.top);
    request.Height = hundredths(frame.bottom - frame.top);
    request.Width = hundredths(frame.right - frame.left);
    request.ResolutionX = static_cast<uint16_t>(x_dpi);
    request.ResolutionY = static_cast<uint16_t>(y_dpi);
    request.Source = source;
    request.FrameByte34 = 1;
    request.Byte22 = 128;
    request.Byte23 = 'P';
    request.Byte24 = 128;
    request.Byte25 = 255;
    request.ImageKind = mode;
    return request;
}

BufferFileHeader MakePreviewHeader(const RECT& frame, int dpi, uint8_t mode, int bits_per_sample) {
    BufferFileHeader header = buffer_file::empty_header();
    // A mode byte of 0 also ends up as RGB here.
    header.pixel_type = mode == QV_IMAGE_LINE_ART ? buffer_file::kLineArt
                        : mode == QV_IMAGE_GREY   ? buffer_file::kGrey
                                                  : buffer_file::kRgb;
    header.bits_per_sample = bits_per_sample;
    header.origin_unit = 1200;
    header.origin_x = frame.left;
    header.origin_y = frame.top;
    // The band copy is set up with the same frame and dpi, so both must use this geometry. 10200
    // units at 100 dpi are 850 pixels, cut to 848, or 2544 bytes a line.
    header.bytes_per_line = static_cast<int32_t>(PreviewBytesPerLine(frame.right - frame.left, dpi));
    header.lines = static_cast<int32_t>(PreviewExpectedLines(frame.bottom - frame.top, dpi));
    header.x_dpi = dpi;
    header.y_dpi = dpi;
    return header;
}

}  // namespace control
