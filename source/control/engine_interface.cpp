#include "source/control/engine_interface.h"

#include <cstring>
#include <string>

#include "interfaces/status.h"
#include "platform/win/library.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

QVgEngineInterface::QVgEngineInterface() {
    // A cut path would name another file: a folder too long for the field
    // leaves the path empty, and no preview file is written.
    const std::string path = GetUserDir() + "QVgPreview";
    if (path.size() < sizeof m_preview_path)
        std::memcpy(m_preview_path, path.c_str(), path.size() + 1);
}

QVgEngineInterface::~QVgEngineInterface() {
    if (m_engine != nullptr)
        platform::FreeLibrary(m_engine);
}

void* QVgEngineInterface::Entry(const char* name) const {
    return m_engine != nullptr ? platform::GetProcAddress(m_engine, name) : nullptr;
}

// A wrapper whose engine or entry is missing answers a failure, never 0:
// callers read 0 as "done".
int QVgEngineInterface::MissingStatus() const {
    return m_engine == nullptr ? status::kLibraryNotLoaded : status::kUnsupportedFunction;
}

int QVgEngineInterface::InitEngine() {
    if (m_engine == nullptr) {
        // The design names the file with a trailing blank; the loader drops it.
        m_engine = platform::LoadLibraryA("QVEngine.DLL ");
        if (m_engine == nullptr) {
            // Without an engine the source cannot open; the user is told why
            // and the host gets a failed open instead of a vanished process.
            ShowWarning(text::kTextEnginenotfound);
            return status::kLibraryNotLoaded;
        }
    }
    auto init = reinterpret_cast<QVeInitEngineProc>(Entry("QVeInitEngine"));
    if (init == nullptr)
        return MissingStatus();
    return init();
}

int QVgEngineInterface::ReleaseEngine() {
    auto release = reinterpret_cast<QVeReleaseEngineProc>(Entry("QVeReleaseEngine"));
    return release != nullptr ? release() : MissingStatus();
}

int QVgEngineInterface::ChooseScanner(ScannerListRecord* record) {
    auto choose = reinterpret_cast<QVeChooseScannerProc>(Entry("QVeChooseScanner"));
    return choose != nullptr ? choose(record) : MissingStatus();
}

int QVgEngineInterface::ReleaseScanner() {
    auto release = reinterpret_cast<QVeReleaseScannerProc>(Entry("QVeReleaseScanner"));
    return release != nullptr ? release() : MissingStatus();
}

int QVgEngineInterface::GetScannerCapabilities(ScannerCapabilities* capabilities) {
    if (capabilities == nullptr)
        return status::kBadArgument;
    *capabilities = ScannerCapabilities{};
    auto query = reinterpret_cast<QVeGetScannerCapabilitiesProc>(Entry("QVeGetScannerCapabilities"));
    return query != nullptr ? query(capabilities) : MissingStatus();
}

void QVgEngineInterface::StopScan() {
    auto stop = reinterpret_cast<QVeStopScanProc>(Entry("QVeStopScan"));
    if (stop != nullptr)
        stop();
}

int QVgEngineInterface::ScanAsync(ScanBatchHeader* header, EngineNotifyProc callback) {
    auto scan = reinterpret_cast<QVeScanAsyncProc>(Entry("QVeScanAsync"));
    return scan != nullptr ? scan(header, callback, 0) : MissingStatus();
}

int QVgEngineInterface::PreviewAsync(PreviewRequest* request, EngineNotifyProc callback) {
    auto preview = reinterpret_cast<QVePreviewAsyncProc>(Entry("QVePreviewAsync"));
    return preview != nullptr ? preview(request, callback, 0) : MissingStatus();
}

int QVgEngineInterface::ProcessImage(int32_t command, ScanJob* job) {
    auto process = reinterpret_cast<QVeProcessImageProc>(Entry("QVeProcessImage"));
    const int result = process != nullptr ? process(command, job) : MissingStatus();
    if (job != nullptr)
        job->ResetParameters = 0;
    return result;
}

int QVgEngineInterface::ScanProof(ScanBatchEntry* entry) {
    auto proof = reinterpret_cast<QVeScanProofProc>(Entry("QVeScanProof"));
    return proof != nullptr ? proof(entry) : MissingStatus();
}

int QVgEngineInterface::GenerateScanFrameList(int32_t holderType, FrameEntry* entries, int16_t* count) {
    auto find = reinterpret_cast<QVeGenerateScanFrameListProc>(Entry("QVeGenerateScanFrameList"));
    return find != nullptr ? find(m_preview_path, holderType, entries, count) : MissingStatus();
}
