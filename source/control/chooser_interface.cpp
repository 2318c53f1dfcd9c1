#include "source/control/chooser_interface.h"

#include <string>

#include "platform/win/library.h"
#include "platform/win/system_info.h"
#include "source/twain/common/common_helpers.h"

namespace {

// A chooser that does not load leaves the user with "no scanner"; the log
// says which file was missing.
HMODULE load_chooser(const char* name) {
    HMODULE module = platform::LoadLibraryA(name);
    if (module == nullptr)
        platform::OutputDebugStringA(("Chooser library not found: " + GetWindowsDir() + name + "\n").c_str());
    return module;
}

}  // namespace

QVgChooserInterface::~QVgChooserInterface() {
    UnloadAll();
}

int QVgChooserInterface::GetScannerList(ScannerListFilter* filter, ScannerListRecord** list,
                                        int16_t* count, int) {
    m_network = 0;
    HMODULE module = nullptr;
    if (filter != nullptr && filter->NetworkFlag != 0) {
        if (m_remote == nullptr)
            m_remote = load_chooser("QVNetworkChooser.DLL");
        if (m_remote == nullptr)
            return 0;
        m_network = 1;
        module = m_remote;
    } else {
        if (m_local == nullptr)
            m_local = load_chooser("QVLocalChooser.DLL ");
        if (m_local == nullptr)
            return 0;
        module = m_local;
    }
    auto get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(module, "QVcGetScannerList"));
    if (get == nullptr)
        return 0;
    return get(filter, list, count);
}

int QVgChooserInterface::ReleaseScannerList(ScannerListRecord** list) {
    int result = 0;
    HMODULE module = m_network != 0 ? m_remote : m_local;
    if (module != nullptr) {
        auto release = reinterpret_cast<QVcReleaseScannerListProc>(
            platform::GetProcAddress(module, "QVcReleaseScannerList"));
        if (release != nullptr)
            result = release(list);
    }
    UnloadAll();
    return result;
}

void QVgChooserInterface::UnloadAll() {
    if (m_local != nullptr) {
        platform::FreeLibrary(m_local);
        m_local = nullptr;
    }
    if (m_remote != nullptr) {
        platform::FreeLibrary(m_remote);
        m_remote = nullptr;
    }
}
