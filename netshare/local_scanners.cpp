#include "netshare/local_scanners.h"

#include <mutex>

#include "platform/win/library.h"

namespace netshare {
namespace {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* name) : m_module(platform::LoadLibraryA(name)) {}
    ~LoadedLibrary() {
        if (m_module)
            platform::FreeLibrary(m_module);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

}  // namespace

ListingResult list_local_scanners(std::vector<ScannerListRecord>* records) {
    // The store merges and the reply threads list from their own threads;
    // one listing at a time keeps a chooser that holds one list per
    // process from handing one caller's list to another.
    static std::mutex one_at_a_time;
    std::lock_guard<std::mutex> guard(one_at_a_time);
    records->clear();
    LoadedLibrary chooser(kLocalChooserName);
    if (!chooser.get())
        return ListingResult::NoLibrary;
    auto release = reinterpret_cast<QVcReleaseScannerListProc>(
        platform::GetProcAddress(chooser.get(), "QVcReleaseScannerList"));
    auto get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(chooser.get(), "QVcGetScannerList"));
    if (!release || !get)
        return ListingResult::NoEntryPoints;
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    if (get(&filter, &list, &count) != 0)
        return ListingResult::ChooserFailed;
    if (list != nullptr && count > 0) {
        records->assign(list, list + count);
        for (ScannerListRecord& r : *records)
            r.Credentials = nullptr;
    }
    // The list belongs to the library, which must still be loaded here.
    (void)release(&list);
    return ListingResult::Listed;
}

}  // namespace netshare
