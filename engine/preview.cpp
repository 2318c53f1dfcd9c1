// Preview: a quick colour scan of a rectangle of the bed, streamed to the
// caller chunk by chunk from one reader thread.
#include <algorithm>
#include <cstring>

#include "engine/chunk_size.h"
#include "engine/engine_state.h"
#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "engine/readiness.h"
#include "engine/scan_engine.h"
#include "engine/sync_mode.h"
#include "interfaces/status.h"
#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"

namespace engine {

namespace {

// Bytes wanted per read when the image library gives no ImageSize of its own; preview_reader
// passes it through whole_line_chunk before using it.
constexpr uint32_t kPreviewChunk = 61440;
// Each wait is a 100 ms pause, so PreviewAsync gives the scanner about 30 seconds, plus the time
// of the queries, to become ready.
constexpr int kBusyWaits = 300;

// Owns the chunk buffer: a locked movable block.
class ChunkBlock {
public:
    explicit ChunkBlock(size_t bytes) : m_block(platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {
        // If either the allocation or the lock fails, m_data stays null, so a caller needs to test
        // only data().
        if (m_block.valid())
            m_data = static_cast<uint8_t*>(platform::GlobalLock(m_block.get()));
    }
    uint8_t* data() const { return m_data; }

private:
    platform::UniqueGlobal m_block;
    uint8_t* m_data = nullptr;
};

}  // namespace

// The request's rectangle is in hundredths of an inch, hence the factor 0.01 below and the RectDpi
// of 100. Besides the frame, this sets lineCount and bytesPerLine, from which preview_reader works
// out how much to read.
int32_t ScanEngine::SetupPreviewFrame(const PreviewRequest* request, ScanFrameParameters* f) {
    f->Length = static_cast<uint32_t>(request->Height);
    f->Width = static_cast<uint32_t>(request->Width);
    f->UpperLeftX = static_cast<uint32_t>(request->Left);
    f->UpperLeftY = static_cast<uint32_t>(request->Top);
    // The last listed resolution is taken as the smallest. A count of 0 or beyond the table gives
    // 0, and then no request falls below it and nothing is scaled.
    const uint16_t smallest =
        capabilities.ResolutionCountX > 0 && capabilities.ResolutionCountX <= QV_CAPS_RESOLUTIONS
            ? capabilities.ResolutionsX[capabilities.ResolutionCountX - 1]
            : 0;
    if (bound_connection_type() == QV_CONNECTION_USB && request->ResolutionX < smallest) {
        // The scanner cannot go below its smallest resolution: scan there
        // and have the image library scale each chunk down.
        previewScaling = 1;
        (void)DspProcessImage(QV_CMD_OPEN_PREVIEW, &previewJob);
        f->ResolutionX = f->ResolutionY = smallest;
        // The image library derives the reduction from these pairs: a request for 50 dpi on a
        // scanner that starts at 75 has ScanDpi 75 and OutputDpi 50.
        previewJob.OutputDpiX = request->ResolutionX;
        previewJob.OutputDpiY = request->ResolutionY;
        previewJob.ScanDpiX = f->ResolutionX;
        previewJob.ScanDpiY = f->ResolutionY;
        previewJob.RectDpi = 100;
        previewJob.BitsPerSample = 8;
        // Stored as left, top, right, bottom: Left 100 and Width 850 give a right edge of 950. The
        // array is a member because previewJob keeps a pointer to it that the reader thread still
        // follows after this call.
        m_previewRectangle[0] = request->Left;
        m_previewRectangle[1] = request->Top;
        m_previewRectangle[2] = request->Left + request->Width;
        m_previewRectangle[3] = request->Top + request->Height;
        previewJob.FrameRect = m_previewRectangle;
        (void)DspProcessImage(QV_CMD_BEGIN_SCAN, &previewJob);
    } else {
        f->ResolutionX = request->ResolutionX;
        f->ResolutionY = request->ResolutionY;
    }
    // Fractions are dropped: 75 dpi over a width of 850 is 637.5, so 637 pixels.
    uint32_t pixels = static_cast<uint32_t>(static_cast<double>(uint32_t{f->ResolutionX} * f->Width) * 0.01);
    const uint32_t lines = static_cast<uint32_t>(static_cast<double>(uint32_t{f->ResolutionY} * f->Length) * 0.01);
    const uint32_t connection = bound_connection_type();
    // On these two connections a line is cut to a multiple of four pixels, 637 becoming 636. This
    // has to come before bytesPerLine is computed, or the reader would expect longer lines than
    // the frame asks for.
    if (connection == QV_CONNECTION_IEEE1394 || connection == QV_CONNECTION_SCSI)
        pixels = pixels / 4 * 4;
    f->PixelsPerLine = pixels;
    f->Lines = lines;
    lineCount = lines;
    // Three bytes per pixel, one for each colour: 636 pixels make 1908 bytes.
    bytesPerLine = pixels * 3;

    f->NextFrameY = 0;
    f->Source = request->Source == QV_SOURCE_NEGATIVE ? 255 : request->Source;
    f->ScanMode = 10;
    f->Engine34 = request->FrameByte34;
    f->HalftoneSelector = 2;
    f->ImageComposition = 5;
    f->ColorMode = 1;
    f->PaddingType = 3;
    f->Brightness = 128;
    f->Threshold = 80;
    f->Contrast = 128;
    f->Highlight = f->HighlightRed = f->HighlightGreen = f->HighlightBlue = 255;
    f->Shadow = f->ShadowRed = f->ShadowGreen = f->ShadowBlue = 0;
    f->VendorOption = 0x81;
    f->BitsPerSample = 8;
    f->BitOrdering = 0;
    f->SingleChannel = 0;
    f->Engine63 = 0;
    f->Vendor76 = 0;
    f->FineScan = 0;
    f->Engine55 = 1;
    f->Vendor57 = 1;
    f->Vendor60 = 1;
    f->WaitAfterWindow = 1;
    f->Engine59 = 2;
    f->HalftoneValue = 15;
    f->HalftonePattern = 3;
    f->Preview = 1;
    return status::kOk;
}

// Returns as soon as the reader thread is started. Failures up to that point come back as the
// return value; later ones reach the caller through the callback. The request is read only during
// this call and need not outlive it.
int32_t ScanEngine::PreviewAsync(const PreviewRequest* request, EngineNotifyProc callback) {
    if (!device)
        return QVE_NO_SCANNER;
    // Tested before anything is changed, because a running worker still uses lineCount,
    // bytesPerLine and previewJob.
    if (m_worker.running())
        return status::kDeviceBusy;
    // The frame object is reused between calls and cleared each time, so no setting of an earlier
    // frame carries over.
    if (!frame)
        frame = std::make_unique<ScanFrameParameters>();
    *frame = ScanFrameParameters{};
    if (int32_t rc = readiness_check(); rc != status::kOk)
        return rc;
    if (int32_t rc = LLReserveScanner(); rc != status::kOk)
        return rc;
    (void)SetupPreviewFrame(request, frame.get());
    // SetupPreviewFrame only sets previewScaling and never clears it, so a failed start must do
    // so, or the next preview would be scaled without need.
    auto fail = [this](int32_t rc) {
        previewScaling = 0;
        return rc;
    };
    register_notify(callback);
    if (int32_t rc = readiness_check(); rc != status::kOk)
        return fail(rc);
    if (int32_t rc = device->StartScan(frame.get(), nullptr); rc != status::kOk)
        return fail(rc);
    uint8_t ready = 0;
    uint32_t length = 1;
    int32_t rc = LLGetStatus(kQueryWaitReady, &ready, &length);
    if (rc == status::kNoCompletion) {
        // Only kNoCompletion leads into this loop, but once inside, busy and timeout also keep it
        // waiting. A first answer of busy or timeout is returned as a failure at once.
        for (int waits = 0; rc == status::kDeviceBusy || rc == status::kTimeout || rc == status::kNoCompletion;) {
            if (++waits > kBusyWaits || !pause_ms(100))
                return fail(status::kDeviceFailure);
            // The query gets length by address and may have changed it, so it is set again before
            // each try.
            length = 1;
            rc = LLGetStatus(kQueryWaitReady, &ready, &length);
        }
    }
    if (rc != status::kOk)
        return fail(rc);
    if (length == 1 && ready == 0)
        return fail(status::kDeviceFailure);

    ScanThreadControl& control = ensure_thread_control();
    control.preview.store(frame->Preview);
    control.engine = this;
    // A stop request left from an earlier run would end the read loop before its first chunk.
    control.clear_stop();
    const bool started = m_worker.start([this, &control](const platform::StopToken&) {
        (void)preview_reader(control);
        // Sent whichever way the reader ended, so a synchronous caller's wait does not depend on a
        // closing notification.
        signal_sync_done();
    });
    return started ? status::kOk : fail(status::kNoMemory);
}

// Runs on the worker thread: starts the scan, announces the preview, then reads and passes on
// chunks until lineCount lines are in. Each way out sends one closing notification: an error code,
// NOTIFY_STOPPED or NOTIFY_PREVIEW_DONE.
int32_t ScanEngine::preview_reader(ScanThreadControl& control) {
    const uint64_t total = uint64_t{lineCount} * bytesPerLine;
    auto end_with = [this](int32_t code) {
        (void)EndScan();
        if (previewScaling)
            (void)DspProcessImage(QV_CMD_END_SCAN, &previewJob);
        previewScaling = 0;
        Notify(nullptr, 0, code);
        return code;
    };
    if (int32_t rc = LLScan(QVD_SCAN_PREVIEW); rc != status::kOk)
        return end_with(rc);
    if (bytesPerLine == 0 || total == 0)
        return end_with(status::kDeviceFailure);
    // When scaling, each chunk is copied into the image library's own buffer, so the library's
    // ImageSize sets the size.
    const uint64_t wanted =
        previewScaling && previewJob.ImageSize > 0 ? static_cast<uint64_t>(previewJob.ImageSize) : kPreviewChunk;
    const uint64_t chunk = whole_line_chunk(wanted, bytesPerLine, lineCount);
    ChunkBlock buffer(static_cast<size_t>(chunk));
    if (buffer.data() == nullptr)
        return end_with(status::kNoMemory);
    Notify(nullptr, 0, NOTIFY_PREVIEW_START);
    uint64_t remaining = total;
    // A stop request is seen only between chunks; a read already under way is finished and
    // delivered first.
    while (remaining > 0 && !control.stopped()) {
        if (int32_t rc = readiness_check(); rc != status::kOk)
            return end_with(rc);
        const uint32_t asked = static_cast<uint32_t>(std::min(chunk, remaining));
        uint32_t n = asked;
        // A failed read, or one that brings nothing or more than was asked,
        // ends the preview: the caller must not take missing lines for data.
        if (int32_t rc = LLRawRead(buffer.data(), &n, QVD_DATA_IMAGE, nullptr); rc != status::kOk)
            return end_with(rc);
        if (n == 0 || n > asked)
            return end_with(status::kDeviceFailure);
        if (previewScaling) {
            std::memcpy(previewJob.ImageData, buffer.data(), n);
            if (int32_t rc = DspProcessImage(QV_CMD_PROCESS_STRIP, &previewJob); rc != status::kOk)
                return end_with(rc);
            const int32_t* strip = previewJob.FrameRect;
            // After the call the job's rectangle and BytesPerLine give the size of the scaled
            // strip: rows 0 to 20 at 1272 bytes make 25440. The clamp keeps the copy back within
            // the chunk buffer, and a missing or inverted rectangle counts as 0 bytes.
            const int64_t k = strip != nullptr ? int64_t{strip[3] - strip[1]} * previewJob.BytesPerLine : 0;
            const size_t bytes = static_cast<size_t>(std::clamp<int64_t>(k, 0, static_cast<int64_t>(chunk)));
            std::memcpy(buffer.data(), previewJob.ImageData, bytes);
            Notify(buffer.data(), static_cast<int32_t>(bytes), NOTIFY_PREVIEW_DATA);
        } else {
            Notify(buffer.data(), static_cast<int32_t>(n), NOTIFY_PREVIEW_DATA);
        }
        // Counts bytes from the scanner, not the scaled bytes handed to the caller, because total
        // is measured in scanned lines.
        remaining -= n;
    }
    // Read once before EndScan, so a stop request arriving during the clean-up does not change the
    // outcome reported.
    const bool stopped = control.stopped();
    (void)EndScan();
    Notify(nullptr, 0, stopped ? NOTIFY_STOPPED : NOTIFY_PREVIEW_DONE);
    if (previewScaling)
        (void)DspProcessImage(QV_CMD_END_SCAN, &previewJob);
    previewScaling = 0;
    control.stop.store(0);
    return status::kOk;
}

// The data goes to SyncModeCallback, which writes it to a file; if that file cannot be written,
// the result is an error even though the scan succeeded.
int32_t ScanEngine::Preview(const PreviewRequest* request) {
    if (!device)
        return QVE_NO_SCANNER;
    return run_synchronously([&] { return PreviewAsync(request, &SyncModeCallback); });
}

}  // namespace engine
