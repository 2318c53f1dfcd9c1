// The data source's one binding to the scanning engine: the library is loaded
// once, and each export is looked up by name again at every call.
#pragma once

#include <cstdint>

#include "interfaces/engine.h"
#include "interfaces/scanner_capabilities.h"
#include "platform/win/types.h"
#include "source/jobs/scanner_model.h"

class QVgEngineInterface : public ScannerEngine {
public:
    QVgEngineInterface();
    virtual ~QVgEngineInterface();
    QVgEngineInterface(const QVgEngineInterface&) = delete;
    QVgEngineInterface& operator=(const QVgEngineInterface&) = delete;

    // Loads the engine library when it is not loaded yet, then QVeInitEngine.
    // A missing library is told to the user and answers -22.
    int InitEngine();
    int ReleaseEngine();
    int ChooseScanner(ScannerListRecord* record) override;
    int ReleaseScanner() override;
    // Zeroes the record, then has the engine fill it from the open scanner.
    int GetScannerCapabilities(ScannerCapabilities* capabilities) override;
    void StopScan();
    int ScanAsync(ScanBatchHeader* header, EngineNotifyProc callback);
    int PreviewAsync(PreviewRequest* request, EngineNotifyProc callback);
    // Clears the record's ResetParameters after the call, so a reset request
    // lasts for exactly one command.
    int ProcessImage(int32_t command, ScanJob* job);
    int ScanProof(ScanBatchEntry* entry);
    // The image library's film frames on the raw preview file.
    int GenerateScanFrameList(int32_t holderType, FrameEntry* entries, int16_t* count);

    // With a file (1): the control window's preview image becomes the raw
    // preview file, and the current job's record points at it. Without (0):
    // the record points at no file and no file is written. Always 0.
    int SavePreviewForEngine(int withFile);

    bool IsLoaded() const { return m_engine != nullptr; }
    // The raw preview file in the user folder; empty when the folder's
    // path leaves no room for it in the field.
    const char* GetPreviewFilePath() const { return m_preview_path; }

    static constexpr size_t kPreviewPathSize = 256;

private:
    void* Entry(const char* name) const;
    int MissingStatus() const;

    // Job records hold this address, so it lives as long as the binding.
    char m_preview_path[kPreviewPathSize] = {};
    HMODULE m_engine = nullptr;
};
