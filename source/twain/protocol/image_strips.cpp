// The memory transfer's strips: whole lines taken from the chunk the engine
// handed over, placed by the job's orientation, and the end of the image.
#include "source/twain/protocol/scanner_source.h"

#include <cstring>

#include "source/control/transfer_block.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace twain {
namespace {

// How long a strip request waits for the engine's next chunk, and the last
// strip for the end of its job. The engine normally answers within
// seconds; a stop or a close ends both waits at once.
constexpr uint64_t kChunkWaitMs = 300000;
constexpr uint64_t kJobEndWaitMs = 60000;

bool flips_rows(int orientation) { return orientation == 6876 || orientation == 6873; }
bool flips_columns(int orientation) { return orientation == 6878 || orientation == 6872; }

uint32_t columns_of(const CJob& job, uint32_t bytes_per_line) {
    uint32_t columns = bytes_per_line;
    if (job.IsLineArtMode())
        return columns * 8;
    if (job.IsRgbMode() || job.IsLabMode())
        columns /= 3;
    else if (job.IsCmykMode())
        columns /= 4;
    if (job.IsMoreBits())
        columns /= 2;
    return columns;
}

}  // namespace

TW_UINT16 CScannerSource::ReadStrip(char* buffer, int* bytes, int* x_offset, int* y_offset, int* columns,
                                    int* rows, int* bytes_per_row) {
    if (IsSeparationMode())
        return ReadSeparationStrip(buffer, bytes, x_offset, y_offset, columns, rows, bytes_per_row);
    SetWatchdog(FALSE);
    QVgVentoraControl* control = GetControlWindow();
    CJob* job = control != nullptr ? control->GetDeliveryJob() : nullptr;
    if (job == nullptr)
        return Fail(TWCC_SEQERROR);
    control::TransferHandOver& hand_over = control::GetTransferHandOver();
    hand_over.choose(control::HandOverMode::Memory);

    const int room = *bytes;
    *bytes = 0;
    *rows = 0;
    if (!hand_over.wait_for_data(kChunkWaitMs)) {
        if (hand_over.is_stopped())
            return TWRC_CANCEL;
        if (!hand_over.is_job_finished())
            return Fail(TWCC_OPERATIONERROR);
        // The job ended with fewer lines than it announced: the image is
        // what arrived.
        m_next_row = 0;
        m_next_column = 0;
        hand_over.clear_job_finished();
        control->OnImageDelivered();
        return TWRC_XFERDONE;
    }

    const int orientation = job->GetFlipRotateId();
    const bool quarter = job->IsRotated90() != 0;
    bool too_narrow = false;
    bool no_data = false;
    bool image_done = false;
    hand_over.with_block([&](TransferBlock& block) {
        const uint32_t line = block.BytesPerLine;
        *bytes_per_row = static_cast<int>(line);
        if (room < 0 || static_cast<uint32_t>(room) < line) {
            too_narrow = true;
            return;
        }
        if (line == 0 || block.Bytes == 0 || block.Data == nullptr) {
            no_data = true;
            return;
        }
        uint32_t take = static_cast<uint32_t>(room) / line * line;
        if (take > block.Bytes)
            take = block.Bytes;
        const uint32_t y_base = flips_rows(orientation) && block.TotalLines > block.LinesDelivered
                                    ? block.TotalLines - block.LinesDelivered
                                    : 0;
        const uint32_t x_base = quarter && flips_columns(orientation) && block.PixelsPerLine > block.LinesDelivered
                                    ? block.PixelsPerLine - block.LinesDelivered
                                    : 0;
        *x_offset = quarter ? static_cast<int>(x_base + m_next_column) : 0;
        *y_offset = static_cast<int>(y_base + m_next_row);
        *columns = static_cast<int>(columns_of(*job, line));

        std::memcpy(buffer, block.Data, take);
        block.Data += take;
        block.Bytes -= take;
        block.TotalBytes = block.TotalBytes > take ? block.TotalBytes - take : 0;
        *bytes = static_cast<int>(take);
        *rows = static_cast<int>(take / line);
        m_next_row += static_cast<uint32_t>(*rows);
        if (quarter && m_next_row >= block.TotalLines)
            m_next_row = 0;

        if (block.Bytes == 0 || block.TotalBytes == 0) {
            if (flips_rows(orientation))
                m_next_row = 0;
            if (quarter) {
                m_next_column = flips_columns(orientation) ? 0 : block.LinesDelivered;
                m_next_row = 0;
            }
            hand_over.chunk_used_up_locked();
        }
        const uint32_t end_lines = quarter ? block.PixelsPerLine : block.TotalLines;
        image_done = block.Bytes == 0 && block.LinesDelivered >= end_lines;
    });

    if (too_narrow) {
        ShowWarning(text::kTextMsgWidthOutOfRange);
        return Fail(TWCC_BADVALUE);
    }
    if (no_data)
        return TWRC_CANCEL;
    if (!image_done)
        return TWRC_SUCCESS;

    m_next_row = 0;
    m_next_column = 0;
    // The image is whole once the engine has written the rest of its job;
    // the next image may start after that.
    hand_over.wait_for_job_end(kJobEndWaitMs);
    hand_over.clear_job_finished();
    control->OnImageDelivered();
    return TWRC_XFERDONE;
}

}  // namespace twain
