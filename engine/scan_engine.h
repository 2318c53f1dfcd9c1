// ScanEngine, the one engine object: the chosen scanner's device, the frame
// of the running preview or scan, and what the reader, the writer and the
// output file share. Its operations are spread by subject: scan_engine.cpp
// (choose, release, pass-throughs), frame_setup.cpp, preview.cpp,
// batch_scan.cpp, output_file.cpp and scan_proof.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scanner_device.h"
#include "interfaces/device_module.h"
#include "interfaces/engine.h"
#include "interfaces/file_format.h"
#include "platform/win/thread.h"
#include "platform/win/types.h"

namespace engine {

struct ScanThreadControl;
class ChunkHandOver;

struct ChunkSlot {
    uint8_t* buffer = nullptr;
    uint32_t bytes = 0;
};

// The result of a batch reader whose failure was already notified.
inline constexpr int32_t kReaderAborted = 1000;

class ScanEngine {
public:
    ScanEngine();
    virtual ~ScanEngine();
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    int32_t ChooseScanner(const ScannerListRecord* record);
    int32_t ReleaseScanner();
    int32_t GetScannerCapabilities(ScannerCapabilities* capabilities);
    int32_t GetStatus(int32_t query, uint8_t* out, uint32_t* length);
    int32_t SetStatus(int32_t code, void* data, int32_t size);
    int32_t RegisterNotification(DeviceNotifyProc callback);
    int32_t EndScan();

    // Frame set-up.
    int32_t SetupScanFrame(ScanBatchEntry* entry, ScanFrameParameters* frame);
    int32_t ComputeLineGeometry(const ScanBatchEntry* entry);

    // Preview.
    int32_t PreviewAsync(const PreviewRequest* request, EngineNotifyProc callback);
    int32_t Preview(const PreviewRequest* request);
    int32_t SetupPreviewFrame(const PreviewRequest* request, ScanFrameParameters* frame);

    // Batch scan.
    int32_t ScanAsync(ScanBatchHeader* header, EngineNotifyProc callback);
    int32_t Scan(ScanBatchHeader* header);
    int32_t FreeChunkRing();

    // Output files and the proof.
    int32_t OpenOutputFile(const ScanJob& job, FileFormatRecord* record, const char* path, uint32_t type);
    int32_t WriteOutputChunk(const ScanJob& job, FileFormatBand* band, FileFormatRecord* record,
                             bool* first_band);
    int32_t ScanProof(ScanBatchEntry* entry);

    // Test view: true while a preview or batch thread runs.
    bool worker_running() const { return m_worker.running(); }
    // Waits (bounded) for the worker of the last preview or batch to end.
    bool join_worker(uint64_t timeout_ms);

    ScannerCapabilities capabilities{};
    std::unique_ptr<ScannerDevice> device;
    std::unique_ptr<ScanFrameParameters> frame;
    uint8_t previewScaling = 0;
    uint8_t replayPass = 0;
    uint8_t batchMode = 0;
    uint8_t source = 0;
    uint32_t outputWidth = 0;
    uint32_t bytesPerLine = 0;
    uint32_t outputHeight = 0;
    uint32_t lineCount = 0;
    uint8_t* stripBuffer = nullptr;
    ScanJob previewJob{};
    char workPath[256] = {};
    int32_t rotationRect[4] = {};
    int32_t rotatedRect[4] = {};
    FILE* rotPreFile = nullptr;
    int16_t bitsPerSample = 0;
    uint8_t halveWideSamples = 0;
    ScanBatchHeader* batchHeader = nullptr;
    ScanBatchEntry* currentEntry = nullptr;
    int outputFile = -1;
    FileFormatRecord outputRecord{};
    FileFormatBand outputBand{};
    HGLOBAL palette = nullptr;
    void* paletteData = nullptr;
    uint8_t lineArtFromColour = 0;
    uint8_t lastEntry = 0;
    std::vector<ChunkSlot> ring;
    int32_t writeIndex = 0;
    int32_t readIndex = -1;

private:
    friend struct BatchRun;
    friend struct PreviewRun;

    int32_t preview_reader(ScanThreadControl& control);
    void multi_frame_scan(ScanThreadControl& control);
    int32_t batch_reader(ScanThreadControl& control);
    // Starts work with start() and waits for its worker to end; the
    // synchronous callback's result.
    int32_t run_synchronously(const std::function<int32_t()>& start);
    void writer_loop(ScanThreadControl& control, ChunkHandOver& hand);
    int32_t reader_failure(ScanThreadControl& control, ChunkHandOver& hand, platform::OwnedThread& writer,
                           int32_t status, bool notify);
    void destroy_chunk_heap();
    int32_t close_output_file(bool keep);
    void release_palette();
    void close_work_files();
    std::string work_folder();

    platform::OwnedThread m_worker;
    int32_t m_previewRectangle[4] = {};
    int32_t m_frameRectangle[4] = {};
    std::string m_work_folder;
    HANDLE m_chunk_heap = nullptr;
    HANDLE m_output_handle = nullptr;
    std::string m_output_path;
    bool m_output_dropped = false;
};

}  // namespace engine
