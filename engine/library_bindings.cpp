// Lazy, kept bindings of the image library and the file writer. A failed
// load is tried again at the next call.
#include "engine/library_bindings.h"

#include "engine/library_loader.h"
#include "interfaces/file_format.h"
#include "interfaces/status.h"
#include "platform/win/library.h"

namespace engine {

namespace {

// Routes calls into two outside libraries through a small holder for each. A public function asks
// its holder for an entry point by name; the holder loads the module if it has none yet, looks the
// name up again on every call, and hands back either the procedure or a status that the function
// answers in its place. The holders are function-local statics, so they live for the whole process
// and share nothing with each other.
class KeptLibrary {
public:
    explicit KeptLibrary(const char* name) : m_name(name) {}

    // The entry, or null with *missing set to the status the caller answers.
    void* entry(const char* entry_name, int32_t* missing) {
        if (m_module == nullptr)
            m_module = load_system_library(m_name);
        if (m_module == nullptr) {
            *missing = status::kLibraryNotLoaded;
            return nullptr;
        }
        void* proc = platform::GetProcAddress(m_module, entry_name);
        // A missing entry point leaves the module loaded. On success *missing stays untouched, so
        // callers read it only after a null result.
        if (proc == nullptr)
            *missing = status::kUnsupportedFunction;
        return proc;
    }
    bool loaded() const { return m_module != nullptr; }
    void free() {
        if (m_module != nullptr)
            platform::FreeLibrary(m_module);
        // Null makes loaded() answer false and lets the next entry() call load the module afresh.
        m_module = nullptr;
    }

private:
    const char* m_name;
    HMODULE m_module = nullptr;
};

KeptLibrary& dsp() {
    static KeptLibrary library("QVDSP.DLL");
    return library;
}

KeptLibrary& writer() {
    // The name is stored with its trailing blank; the loader trims it.
    static KeptLibrary library("QVFileFormat.DLL ");
    return library;
}

}  // namespace

int32_t DspProcessImage(int32_t command, ScanJob* job) {
    int32_t missing = 0;
    auto proc = reinterpret_cast<QVeProcessImageFn>(dsp().entry("QVeProcessImage", &missing));
    return proc != nullptr ? proc(command, job) : missing;
}

int32_t DspGenerateScanFrameList(const char* raw_path, int32_t holder_type, FrameEntry* frames,
                                 int16_t* count) {
    int32_t missing = 0;
    auto proc = reinterpret_cast<QVeGenerateScanFrameListFn>(dsp().entry("QVeGenerateScanFrameList", &missing));
    return proc != nullptr ? proc(raw_path, holder_type, frames, count) : missing;
}

int32_t DspSetScannerID(int32_t model_id) {
    int32_t missing = 0;
    auto proc = reinterpret_cast<QVeSetScannerIDFn>(dsp().entry("QVeSetScannerID", &missing));
    return proc != nullptr ? proc(model_id) : missing;
}

int32_t FreeDspLibrary() {
    dsp().free();
    return status::kOk;
}

int32_t CallFileFormat(int32_t command, int32_t file, void* record) {
    int32_t missing = 0;
    auto proc = reinterpret_cast<FileFormatProc>(writer().entry("FileFormat", &missing));
    return proc != nullptr ? proc(command, file, record) : missing;
}

int32_t FreeFileFormatLibrary() {
    // Asked before freeing because free() does not report whether there was a module to release.
    if (!writer().loaded())
        return status::kDeviceFailure;
    writer().free();
    return status::kOk;
}

}  // namespace engine
