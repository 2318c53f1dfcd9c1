// Batch scans: one multi-frame thread scans the entries in turn and runs
// each frame's reader itself; the reader feeds a ring of 100 chunks to the
// frame's writer thread, which has each chunk processed and written. Every
// wait wakes on QVeStopScan and on the other side's end, so neither side
// can leave the other waiting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chunk_ring.h"
#include "engine/chunk_size.h"
#include "engine/engine_state.h"
#include "engine/generic_scanner_device.h"
#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "engine/readiness.h"
#include "engine/scan_engine.h"
#include "engine/sync_mode.h"
#include "interfaces/file_format_status.h"
#include "interfaces/status.h"
#include "platform/win/memory.h"
#include "platform/win/profile.h"

namespace engine {

namespace {

constexpr int kRingSlots = 100;
constexpr size_t kChunkHeapSize = 8388608;
// The writer thread of a frame ends once its hand-over ends; this only
// bounds the join should a caller's callback hold it.
constexpr uint64_t kWriterJoinMs = 30000;

}  // namespace

// The ring goes first because its buffers were allocated from this heap.
void ScanEngine::destroy_chunk_heap() {
    FreeChunkRing();
    if (m_chunk_heap != nullptr)
        platform::HeapDestroy(m_chunk_heap);
    m_chunk_heap = nullptr;
}

void ScanEngine::close_work_files() {
    if (rotPreFile != nullptr)
        std::fclose(rotPreFile);
    rotPreFile = nullptr;
    close_replay_file();
    replayPass = 0;
}

// Header and entries are kept as pointers, not copied, so the caller's batch must stay valid until
// the thread has finished with it. Fails at once while an earlier batch still runs, before the
// frame that its thread uses is reset.
int32_t ScanEngine::ScanAsync(ScanBatchHeader* header, EngineNotifyProc callback) {
    if (!device)
        return QVE_NO_SCANNER;
    if (m_worker.running())
        return status::kDeviceBusy;
    if (!frame)
        frame = std::make_unique<ScanFrameParameters>();
    *frame = ScanFrameParameters{};
    register_notify(callback);
    if (batchHeader == nullptr)
        batchHeader = header;
    if (currentEntry == nullptr)
        currentEntry = batchHeader->FirstEntry;
    batchMode = header->Mode;
    source = header->Source;
    // The settings of this scan are on disk before it runs, for whatever
    // other process reads them while it does.
    (void)platform::FlushProfileWrites();
    // The stop flag is cleared here, before the thread runs, so that a stop
    // asked for as soon as this call returns is not lost.
    ScanThreadControl& control = ensure_thread_control();
    control.engine = this;
    control.clear_stop();
    const bool started = m_worker.start([this, &control](const platform::StopToken&) {
        multi_frame_scan(control);
        signal_sync_done();
    });
    // Without a thread nothing would reach finish() in multi_frame_scan, so the batch pointers are
    // cleared here; otherwise the next call would keep this header.
    if (!started) {
        batchHeader = nullptr;
        currentEntry = nullptr;
        return status::kNoMemory;
    }
    return status::kOk;
}

int32_t ScanEngine::Scan(ScanBatchHeader* header) {
    if (!device)
        return QVE_NO_SCANNER;
    // The whole batch, not only its first entry: the caller may free the
    // batch as soon as this returns.
    return run_synchronously([&] { return ScanAsync(header, &SyncModeCallback); });
}

// Runs on the worker thread, taking entries until the count is reached or the chain ends,
// whichever is first. An entry passes through setup, StartScan and batch_reader, and the first
// failure ends the whole batch.
void ScanEngine::multi_frame_scan(ScanThreadControl& control) {
    const int count = batchHeader != nullptr ? batchHeader->EntryCount : 0;
    // Every way out clears the batch, so the next call takes its own header.
    auto finish = [this]() {
        batchHeader = nullptr;
        currentEntry = nullptr;
        destroy_chunk_heap();
        release_palette();
        lastEntry = 0;
        ClearFirstScanFlag();
    };
    // image_library_begun is true once SetupScanFrame has succeeded, and then the image library is
    // told to end its scan. That must come before finish(), which clears currentEntry. A stop
    // takes precedence over rc, so the caller gets a single notification, NOTIFY_STOPPED.
    auto fail = [&](int32_t rc, bool image_library_begun) {
        if (image_library_begun && currentEntry != nullptr)
            (void)DspProcessImage(QV_CMD_END_SCAN, &currentEntry->Job);
        const bool stopped = control.stopped();
        if (stopped)
            (void)EndScan();
        finish();
        Notify(nullptr, 0, stopped ? NOTIFY_STOPPED : rc);
        control.clear_stop();
    };
    for (int i = 1; i <= count; ++i) {
        ScanBatchEntry* entry = currentEntry;
        if (entry == nullptr)
            break;
        lastEntry = i == count ? 1 : 0;
        lineArtFromColour = 0;
        if (control.stopped())
            break;
        if (int32_t rc = readiness_check(); rc != status::kOk)
            return fail(rc, false);
        (void)LLReserveScanner();
        if (int32_t rc = SetupScanFrame(entry, frame.get()); rc != status::kOk)
            return fail(rc, false);
        if (int32_t rc = readiness_check(); rc != status::kOk)
            return fail(rc, true);
        if (int32_t rc = device->StartScan(frame.get(), entry); rc != status::kOk)
            return fail(rc, true);
        control.preview.store(frame->Preview);
        control.engine = this;
        const int32_t r = batch_reader(control);
        // The failure has been notified already, by reader_failure or by the writer thread, so
        // nothing is sent here. The remaining entries are not scanned.
        if (r == kReaderAborted) {
            (void)EndScan();
            (void)DspProcessImage(QV_CMD_END_SCAN, &entry->Job);
            finish();
            control.clear_stop();
            return;
        }
        // In this mode the scan stays open across entries and EndScan comes once after the loop;
        // in other modes each frame ends its own scan.
        if (batchMode == QV_BATCH_ONE_SCAN)
            (void)LLReleaseScanner();
        else
            (void)EndScan();
        currentEntry = entry->Next;
    }
    const bool stopped = control.stopped();
    if (batchMode == QV_BATCH_ONE_SCAN || stopped)
        (void)EndScan();
    // Read before finish(), which sets lastEntry to 0. In a batch of three good frames,
    // batch_reader announces the first two as done and the third is announced below, after the
    // cleanup.
    const bool completed = lastEntry != 0;
    finish();
    if (stopped)
        Notify(nullptr, 0, NOTIFY_STOPPED);
    else if (completed)
        Notify(nullptr, 0, NOTIFY_SCAN_DONE);
    control.clear_stop();
}

// The common way out for a failing frame, also used before the writer has started or after it was
// joined. The hand-over is finished first so that the writer wakes and can be joined; only then
// are the ring and files it uses released. notify is false when the writer has already reported
// the failure.
int32_t ScanEngine::reader_failure(ScanThreadControl& control, ChunkHandOver& hand, platform::OwnedThread& writer,
                                   int32_t status_code, bool notify) {
    hand.finish();
    (void)writer.join_for(kWriterJoinMs);
    if (!writer.usable())
        ring.clear();  // the writer may still hold a slot; its buffers go with the heap
    FreeChunkRing();
    (void)close_output_file(false);
    // Also sets replayPass back to 0, so a failure during a replay does not make the next rotated
    // frame skip its scan.
    close_work_files();
    if (notify)
        Notify(nullptr, 0, status_code);
    (void)control;
    return kReaderAborted;
}

// Moves one frame from the scanner, or from the work file on a replay, through the ring to the
// writer. A rotated frame takes two passes: the first stores raw data, then the function calls
// itself to replay the rotated result into the output file.
int32_t ScanEngine::batch_reader(ScanThreadControl& control) {
    ScanBatchEntry& entry = *currentEntry;
    ScanJob& job = entry.Job;
    writeIndex = 0;
    readIndex = -1;
    // The writer thread holds a reference to this local, so it has to be joined before the
    // function returns. Declared ahead of writer, it is also destroyed after it.
    ChunkHandOver hand(ring, readIndex);
    platform::OwnedThread writer;

    if (bytesPerLine == 0 || lineCount == 0 || job.ImageSize <= 0)
        return reader_failure(control, hand, writer, status::kDspBadBuffer, true);
    uint64_t wanted = static_cast<uint64_t>(job.ImageSize);
    if (halveWideSamples)
        wanted /= 2;
    // Widened before multiplying: 70000 lines of 70000 bytes are 4900000000, more than 32 bits
    // hold.
    const uint64_t total = uint64_t{lineCount} * bytesPerLine;
    const uint64_t chunk = whole_line_chunk(wanted, bytesPerLine, lineCount);

    // Created by the first frame and reused by later frames and replays; multi_frame_scan destroys
    // it at the end of the batch.
    if (m_chunk_heap == nullptr)
        m_chunk_heap = platform::HeapCreate(0, kChunkHeapSize, 0);
    if (m_chunk_heap == nullptr)
        return reader_failure(control, hand, writer, status::kNoMemory, true);
    // The ring must be empty here and hold exactly kRingSlots entries afterwards, since writeIndex
    // wraps at that number. Both passes free it before they end.
    for (int i = 0; i < kRingSlots; ++i) {
        auto* buffer = static_cast<uint8_t*>(platform::HeapAlloc(m_chunk_heap, HEAP_ZERO_MEMORY, chunk));
        if (buffer == nullptr)
            return reader_failure(control, hand, writer, status::kNoMemory, true);
        ring.push_back({buffer, static_cast<uint32_t>(chunk)});
    }

    // The first pass of a rotated frame opens no output file: its data goes to the work file, and
    // the output is opened on the replay, when the job describes the rotated image.
    if (job.RotationAngle == 0 || replayPass) {
        FileFormatRecord record = outputRecord;
        if (int32_t rc = OpenOutputFile(job, &record, entry.OutputPath, entry.FileType); rc != status::kOk)
            return reader_failure(control, hand, writer, rc, true);
    }
    if (!writer.start([this, &control, &hand](const platform::StopToken&) { writer_loop(control, hand); }))
        return reader_failure(control, hand, writer, status::kNoMemory, true);
    // A replay starts no scan and sends no second start notification, as its data comes from the
    // work file.
    if (!replayPass) {
        if (int32_t rc = LLScan(0); rc != status::kOk)
            return reader_failure(control, hand, writer, rc, true);
        Notify(nullptr, 0, NOTIFY_SCAN_START);
    }

    const char* replay = replayPass ? workPath : nullptr;
    // True when the writer left on its own (a failure it has notified, or
    // the stop).
    auto writer_gone = [&]() { return hand.writer_ended(); };

    uint64_t remaining = total;
    while (remaining > 0 && !control.stopped()) {
        if (int32_t rc = readiness_check(); rc != status::kOk)
            return reader_failure(control, hand, writer, rc, true);
        // The last read asks only for what is left: 150000 bytes in chunks of 60000 go as 60000,
        // 60000 and 30000. A short read still takes a slot of its own and lowers remaining by what
        // it brought.
        const uint32_t asked = static_cast<uint32_t>(std::min(chunk, remaining));
        if (hand.wait_for_free_slot(control) != HandOverWait::Signalled || writer_gone())
            break;
        ChunkSlot& slot = ring[static_cast<size_t>(writeIndex)];
        uint32_t n = asked;
        if (int32_t rc = LLRawRead(slot.buffer, &n, QVD_DATA_IMAGE, replay); rc != status::kOk)
            return reader_failure(control, hand, writer, rc, true);
        // A read that brings nothing would never finish the frame; one that
        // claims more than was asked has overrun the slot.
        if (n == 0 || n > asked)
            return reader_failure(control, hand, writer, status::kDeviceFailure, true);
        // The size must be set before slot_filled() hands the slot over, because the writer uses
        // it as the length to process.
        slot.bytes = n;
        writeIndex = (writeIndex + 1) % kRingSlots;
        if (writer_gone())
            break;
        hand.slot_filled();
        remaining -= n;
    }

    // Drain: the writer takes the filled slots one by one as it frees them.
    if (remaining == 0 && !writer_gone())
        (void)hand.wait_drained(control);
    hand.finish();
    (void)writer.join_for(kWriterJoinMs);
    if (!writer.usable())
        ring.clear();
    FreeChunkRing();

    // Read once, so that the decisions below agree even if a stop arrives between them. After a
    // stop, writer and close failures are not reported.
    const bool stopped = control.stopped();
    if (const int32_t failure = hand.writer_failure(); failure != 0 && !stopped)
        return reader_failure(control, hand, writer, failure, false);
    // The writer has normally ended by now on a good frame too, so it is the data still owed that
    // marks this as a failure.
    if (writer_gone() && !stopped && remaining > 0)
        return reader_failure(control, hand, writer, status::kDeviceFailure, true);

    if (m_output_handle != nullptr || m_output_dropped) {
        const int32_t rc = close_output_file(!stopped);
        m_output_dropped = false;
        if (rc != status::kOk && !stopped)
            return reader_failure(control, hand, writer, rc, true);
    }

    int32_t result = status::kOk;
    // Returns as a normal result; multi_frame_scan sees the stop flag itself, ends the scan and
    // sends NOTIFY_STOPPED.
    if (stopped) {
        close_work_files();
    } else if (job.RotationAngle != 0 && !replayPass) {
        // The close result counts because buffered data may reach the disk only now, and a failed
        // write would leave the file short for the rotation.
        const bool kept = rotPreFile != nullptr && std::fclose(rotPreFile) == 0;
        rotPreFile = nullptr;
        if (!kept)
            return reader_failure(control, hand, writer, status::kFileIo, true);
        if (int32_t rc = DspProcessImage(QV_CMD_ROTATE_SCAN, &job); rc != status::kOk)
            return reader_failure(control, hand, writer, rc, true);
        // The rotated image has its own geometry, and the replay computes its total and chunk size
        // from these two fields. In the colour case a job line of 1000 bytes becomes 3000.
        bytesPerLine = static_cast<uint32_t>(job.BytesPerLine);
        if (job.ImageKind == QV_IMAGE_COLOR && job.OutputColor == 2)
            bytesPerLine *= 3;
        lineCount = static_cast<uint32_t>(job.ImageLines);
        // Must be set before the call: it makes the second pass read the work file and write
        // output, and keeps it out of this branch, so the recursion is one level deep.
        replayPass = 1;
        return batch_reader(control);
    } else {
        result = DspProcessImage(QV_CMD_END_SCAN, &job);
        close_replay_file();
        if (!lastEntry)
            Notify(nullptr, 0, NOTIFY_SCAN_DONE);
        replayPass = 0;
    }
    return result;
}

// Runs on the frame's writer thread. The first pass of a rotated frame only stores raw chunks;
// otherwise each chunk is processed as a strip and written to the output. Each exit goes through
// leave, which is how the reader learns that the writer has ended and why.
void ScanEngine::writer_loop(ScanThreadControl& control, ChunkHandOver& hand) {
    FileFormatRecord record{};
    FileFormatBand band{};
    bool first_band = false;
    ScanJob& job = currentEntry->Job;
    const uint64_t strip_capacity = job.ImageSize > 0 ? static_cast<uint64_t>(job.ImageSize) : 0;
    auto leave = [&](int32_t failure) {
        // Notified before the hand-over is told, so the reader can rely on the failure having been
        // reported and does not repeat it.
        if (failure != 0)
            Notify(nullptr, 0, failure);
        hand.writer_leaves(failure);
    };
    const bool first_pass = job.RotationAngle != 0 && !replayPass;
    if (first_pass) {
        const std::string path = work_folder() + "RotPre";
        std::snprintf(workPath, sizeof workPath, "%s", path.c_str());
        rotPreFile = std::fopen(workPath, "w+b");
        if (rotPreFile == nullptr)
            return leave(status::kFileIo);
        // Points at the engine's own buffer, not at the local path string, so it remains valid
        // after this thread has ended.
        job.RawFilePath = workPath;
    }
    ChunkSlot chunk;
    while (hand.next_chunk(chunk, control)) {
        if (first_pass) {
            if (std::fwrite(chunk.buffer, 1, chunk.bytes, rotPreFile) != chunk.bytes)
                return leave(status::kFileIo);
        } else {
            // ImageSize is taken as the room in stripBuffer, so a larger chunk is refused before
            // the copy instead of running past it.
            if (chunk.bytes > strip_capacity)
                return leave(status::kDspBadBuffer);
            std::memcpy(stripBuffer, chunk.buffer, chunk.bytes);
            job.ImageData = stripBuffer;
            if (int32_t rc = DspProcessImage(QV_CMD_PROCESS_STRIP, &job); rc != status::kOk)
                return leave(rc);
            if (int32_t rc = WriteOutputChunk(job, &band, &record, &first_band); rc != status::kOk)
                return leave(rc);
        }
        // Given back only after the data has been written, since the reader may refill the slot
        // from then on.
        hand.chunk_done();
    }
    leave(0);
}

}  // namespace engine
