// The memory transfer's strips in the separation mode: whole rows of the
// result the separation program wrote back, read straight from its file.
#include "source/twain/protocol/scanner_source.h"

#include "source/control/ventora_control.h"
#include "source/jobs/scan_queue.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace twain {

TW_UINT16 CScannerSource::ReadSeparationStrip(char* buffer, int* bytes, int* x_offset, int* y_offset,
                                              int* columns, int* rows, int* bytes_per_row) {
    SetWatchdog(FALSE);
    const int room = *bytes;
    *bytes = 0;
    *rows = 0;
    if (m_separation_reader == nullptr) {
        m_next_row = 0;
        m_separation_reader = std::make_unique<CTiffHeader>(GetQipmTifPath().c_str());
    }
    CTiffHeader& reader = *m_separation_reader;
    if (!reader.IsValid() || reader.bytesPerRow == 0 || m_next_row >= reader.height) {
        m_separation_reader.reset();
        m_next_row = 0;
        return Fail(TWCC_OPERATIONERROR);
    }
    const uint32_t row_bytes = reader.bytesPerRow;
    *bytes_per_row = static_cast<int>(row_bytes);
    if (room < 0 || static_cast<uint32_t>(room) < row_bytes) {
        ShowWarning(text::kTextMsgWidthOutOfRange);
        return Fail(TWCC_BADVALUE);
    }
    const uint32_t rows_left = reader.height - m_next_row;
    uint32_t take_rows = static_cast<uint32_t>(room) / row_bytes;
    if (take_rows > rows_left)
        take_rows = rows_left;
    const uint32_t take = take_rows * row_bytes;
    if (!reader.ReadRows(m_next_row, buffer, take)) {
        m_separation_reader.reset();
        m_next_row = 0;
        return Fail(TWCC_OPERATIONERROR);
    }
    *x_offset = 0;
    *y_offset = static_cast<int>(m_next_row);
    *columns = static_cast<int>(reader.width);
    *bytes = static_cast<int>(take);
    *rows = static_cast<int>(take_rows);
    m_next_row += take_rows;
    if (m_next_row < reader.height)
        return TWRC_SUCCESS;
    m_next_row = 0;
    m_separation_reader.reset();
    if (QVgVentoraControl* control = GetControlWindow())
        control->OnImageDelivered();
    return TWRC_XFERDONE;
}

// A result left part way is not continued as the next image: that one is
// a new file, read from its first row.
void CScannerSource::OnImageEnded() {
    if (m_separation_reader != nullptr)
        RestartSeparationImage();
}

}  // namespace twain
