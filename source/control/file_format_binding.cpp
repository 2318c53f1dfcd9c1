/*
 * Binds the image writer's one export on first use and sends commands to it through a module and
 * entry pair shared by the whole process. CallFileFormat loads nothing itself, so
 * EnsureFileFormatLoaded has to succeed first; until then it answers -1.
 */
#include "source/control/file_format_binding.h"

#include "interfaces/file_format.h"
#include "platform/win/library.h"
#include "platform/win/responder.h"
#include "source/twain/common/common_helpers.h"

namespace {

// One writer per process, kept loaded until the process ends.
HMODULE g_module = nullptr;
FileFormatProc g_entry = nullptr;

int LoadFileFormatLibrary() {
    // A module kept from an earlier attempt is reused: if only the export was missing, the next
    // attempt repeats just the lookup.
    if (g_module == nullptr)
        g_module = platform::LoadLibraryA("QVFileFormat.DLL");
    if (g_module == nullptr) {
        platform::MessageBoxA(nullptr, "ERROR File format dll", "MSG", MB_OK);
        return 0;
    }
    g_entry = reinterpret_cast<FileFormatProc>(platform::GetProcAddress(g_module, "FileFormat"));
    return g_entry != nullptr ? 1 : 0;
}

}  // namespace

std::string TransferFilePath() {
    return GetUserDir() + "NeloScan.bmp";
}

std::string GetFileFormatLibraryPath() {
    return GetWindowsDir() + "QVFileFormat.DLL";
}

int EnsureFileFormatLoaded() {
    if (g_entry == nullptr)
        LoadFileFormatLibrary();
    return g_entry != nullptr ? 1 : 0;
}

int32_t CallFileFormat(int32_t command, int32_t file, void* record) {
    if (g_entry == nullptr)
        return -1;
    return g_entry(command, file, record);
}

// Suspensions that overlap must end in reverse order, since each puts back the pair it found.
FileFormatBindingSuspension::FileFormatBindingSuspension()
    : m_module(g_module), m_entry(reinterpret_cast<void*>(g_entry)) {
    g_module = nullptr;
    g_entry = nullptr;
}

FileFormatBindingSuspension::~FileFormatBindingSuspension() {
    if (g_module != nullptr && g_module != m_module)
        platform::FreeLibrary(g_module);
    g_module = static_cast<HMODULE>(m_module);
    g_entry = reinterpret_cast<FileFormatProc>(m_entry);
}
