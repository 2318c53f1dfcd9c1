// The data source's one binding to the scanning engine: the library is loaded
// once, and each export is looked up by name again at every call.
#pragma once

#include <string>

#include "interfaces/engine.h"
#include "interfaces/scanner_capabilities.h"
#include "platform/win/types.h"

class QVgEngineInterface {
public:
    QVgEngineInterface();
    virtual ~QVgEngineInterface();
    QVgEngineInterface(const QVgEngineInterface&) = delete;
    QVgEngineInterface& operator=(const QVgEngineInterface&) = delete;

    // Loads the engine library when it is not loaded yet, then QVeInitEngine.
    // A missing library is told to the user and answers -22.
    int InitEngine();
    int ReleaseEngine();
    int ChooseScanner(ScannerListRecord* record);
    int ReleaseScanner();
    // Zeroes the record, then has the engine fill it from the open scanner.
    int GetScannerCapabilities(ScannerCapabilities* capabilities);
    void StopScan();
    int ScanAsync(ScanBatchHeader* header, EngineNotifyProc callback);
    int PreviewAsync(PreviewRequest* request, EngineNotifyProc callback);
    // Clears the record's ResetParameters after the call, so a reset request
    // lasts for exactly one command.
    int ProcessImage(int32_t command, ScanJob* job);
    int ScanProof(ScanBatchEntry* entry);

    bool IsLoaded() const { return m_engine != nullptr; }
    const std::string& GetPreviewFilePath() const { return m_preview_path; }

private:
    void* Entry(const char* name) const;
    int MissingStatus() const;

    std::string m_preview_path;
    HMODULE m_engine = nullptr;
};
