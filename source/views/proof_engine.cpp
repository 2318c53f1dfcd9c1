// CWndProof's share of the engine and the separation library: the engine's
// proof of a job written as a file (also used by Save As), the separation
// mode's proof read back from the engine's TIFF, and the displayed image
// processed through the library by scan mode.
#include "source/views/wnd_proof.h"

#include <algorithm>
#include <cstring>

#include "interfaces/engine_records.h"
#include "interfaces/status.h"
#include "platform/ui/cursors.h"
#include "source/control/control_window_calls.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/tone/lk_table.h"
#include "source/twain/files/tiff_header.h"
#include "source/twain/shell/engine_status_report.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kTiffFormat = 1;
constexpr int kGreyChannel = 4;

void append_table(const CLkTable& table, CWndProof::IpmTables* tables) {
    const int last = table.GetSize() - 1;
    for (int i = 0; i < 256; ++i)
        tables->entries.push_back(static_cast<uint8_t>(std::clamp(*table.At(std::min(i, last)), 0, 255)));
    ++tables->count;
}

}  // namespace

BOOL CWndProof::ScanProof(CJob job, const std::string& path) {
    ControlWindowCallsBase* c = ControlWindowCalls();
    ScanBatchEntry entry{};
    // The engine reads the path from a field of fixed size; a cut path
    // would write the proof somewhere the caller never asked for.
    if (path.size() >= sizeof entry.OutputPath) {
        ShowWarning(text::kTextDlgTextInvalidPath);
        return FALSE;
    }
    job.BuildScanJob(0);
    ScanJob* record = job.GetScanJob();
    if (record == nullptr)
        return FALSE;
    QPreferences* preferences = c != nullptr ? c->GetPreferences() : nullptr;
    const int preview_dpi = preferences != nullptr ? preferences->GetPreviewDpi() : 0;
    record->BitsPerSample = job.IsLineArtMode() ? 1 : 8;
    record->OutputResX = static_cast<uint16_t>(preview_dpi);
    record->OutputResY = static_cast<uint16_t>(preview_dpi);
    record->RectUnit = static_cast<uint16_t>(preview_dpi);

    std::memcpy(entry.OutputPath, path.c_str(), path.size() + 1);
    entry.FileType = static_cast<uint32_t>(job.GetOutputFileType());
    entry.Job = *record;
    entry.Job.ScreenRuling = 0;  // no descreening of a proof
    entry.Job.ScaleX = static_cast<int16_t>(m_scale.GetWidth());
    entry.Job.ScaleY = static_cast<int16_t>(m_scale.GetHeight());
    entry.Next = nullptr;
    const RECT frame = job.GetScanRectInPreviewPixels(FALSE);
    entry.FrameRect[0] = frame.left;
    entry.FrameRect[1] = frame.top;
    entry.FrameRect[2] = frame.right;
    entry.FrameRect[3] = frame.bottom;
    if (c != nullptr && c->IsIpmMode()) {
        // The separation program separates an RGB proof itself.
        entry.Job.ImageKind = QV_IMAGE_COLOR;
        entry.Job.OutputColor = 1;
        entry.Job.SharpenKind = 0;
    }
    const int result = m_links.scan_proof ? m_links.scan_proof(&entry) : status::kLibraryNotLoaded;
    if (result == 0)
        return TRUE;
    if (result > 0 && c != nullptr)
        c->SetErrorCode(result);
    // Below 1 the engine's message, from 1 on the device-state dialog.
    ShowEngineStatus(result);
    return FALSE;
}

BOOL CWndProof::ProofThroughEngine(std::unique_ptr<CImageBuffer>* image) {
    ControlWindowCallsBase* c = ControlWindowCalls();
    CJob* job = c != nullptr ? c->GetCurrentJob() : nullptr;
    if (image == nullptr || *image == nullptr || job == nullptr)
        return FALSE;
    const views::ProofWorkFolder work;
    const std::string path = work.file(views::kProofEngineFile);
    if (path.empty()) {
        ShowWarning(text::kTextDiskLow);
        return FALSE;
    }
    job->SetFileFormat(kTiffFormat, job->GetJpegOption());
    if (!ScanProof(*job, path))
        return FALSE;
    CTiffHeader tiff(path.c_str());
    // The engine was asked for 8-bit RGB; anything else is not this proof.
    if (!tiff.IsValid() || tiff.samplesPerPixel != 3 || tiff.bitsPerSample != 8)
        return FALSE;
    BufferFileHeader header = *(*image)->GetHeader();
    header.bytes_per_line = tiff.GetBytesPerRow();
    header.lines = static_cast<int32_t>(tiff.height);
    header.origin_x = 0;
    header.origin_y = 0;
    auto fresh = std::make_unique<CImageBuffer>();
    if (!m_links.memory.create(*fresh, header, nullptr)) {
        ShowWarning(text::kTextMemoryLow);
        return FALSE;
    }
    {
        CImageBuffer::Lock pixels(fresh->GetHandle());
        const uint64_t bytes = static_cast<uint64_t>(header.bytes_per_line) * static_cast<uint64_t>(header.lines);
        if (pixels.data() == nullptr ||
            !tiff.ReadRows(0, reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(bytes)))
            return FALSE;
    }
    *image = std::move(fresh);
    return TRUE;
}

std::unique_ptr<CImageBuffer> CWndProof::ProcessWithIpm(const CImageBuffer& image) {
    platform::CWaitCursor busy;
    ControlWindowCallsBase* c = ControlWindowCalls();
    CJob* current = c != nullptr ? c->GetCurrentJob() : nullptr;
    auto copy = std::make_unique<CImageBuffer>();
    if (current == nullptr || !copy->CopyFrom(image, nullptr)) {
        ShowWarning(text::kTextMemoryLow);
        return nullptr;
    }
    const CJob job(*current);
    const int mode = job.GetScanMode();
    auto process = [&](CImageBuffer& target, const BufferFileHeader& header, const IpmTables& tables, int grey) {
        CImageBuffer::Lock pixels(target.GetHandle());
        return pixels.data() != nullptr && m_links.ipm_process &&
               m_links.ipm_process(pixels.data(), header, tables, grey) == 1;
    };
    IpmTables tables;
    if (mode == 32830 || mode == 32834) {
        // Grey modes are processed as the grey the scan will deliver: the
        // green channel, through the job's grey table.
        std::unique_ptr<CImageBuffer> grey(copy->ToGray(1));
        if (grey == nullptr)
            return nullptr;
        CLkTable table(256);
        job.BuildChannelLut(kGreyChannel, table, FALSE);
        append_table(table, &tables);
        const BufferFileHeader header = *grey->GetHeader();
        if (!process(*grey, header, tables, 1))
            return nullptr;
        return std::unique_ptr<CImageBuffer>(grey->ToRgb());
    }
    CLkTable red(256);
    CLkTable green(256);
    CLkTable blue(256);
    job.BuildChannelLut(0, red, FALSE);
    job.BuildChannelLut(1, green, FALSE);
    job.BuildChannelLut(2, blue, FALSE);
    append_table(red, &tables);
    append_table(green, &tables);
    append_table(blue, &tables);
    if (mode == 32832 || mode == 32833) {
        // The library makes the grey itself, a third of each line.
        if (!process(*copy, *copy->GetHeader(), tables, 1))
            return nullptr;
        copy->GetHeader()->pixel_type = buffer_file::kGrey;
        copy->GetHeader()->bytes_per_line /= 3;
        return std::unique_ptr<CImageBuffer>(copy->ToRgb());
    }
    const BufferFileHeader header = *copy->GetHeader();
    if (!process(*copy, header, tables, 0))
        return nullptr;
    return copy;
}
