#include "devices/choosers/local_chooser.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/choosers/local_enumeration.h"
#include "devices/choosers/scanner_filter.h"
#include "interfaces/device_module.h"
#include "platform/win/library.h"

namespace chooser {
namespace {

struct Enumerator {
    ConfigurationFunctions functions;
    std::vector<ScannerListRecord> records;
};

// The enumerator of the last listing. One left when the module unloads (a
// listing never given back) is deleted then, and frees its configuration
// libraries through the loader, whose state must still exist: the loader is
// touched before this holder is built, so it is torn down after it.
// A process may list from several threads at once (the sharing program
// answers discovery requests in parallel): the enumerator and the arrays
// handed out are touched only under the holder's lock.
struct EnumeratorHolder {
    std::mutex mutex;
    std::unique_ptr<Enumerator> enumerator;
    // The arrays handed out and not yet given back, so a release can tell
    // one of ours from any other pointer.
    std::vector<ScannerListRecord*> handed_out;
};

EnumeratorHolder& holder() {
    static const bool loader_first = (platform::FreeLibrary(nullptr), true);
    (void)loader_first;
    static EnumeratorHolder instance;
    return instance;
}

}  // namespace

int32_t get_scanner_list(ScannerListFilter* filter, ScannerListRecord** list, int16_t* count) {
    EnumeratorHolder& h = holder();
    std::lock_guard<std::mutex> guard(h.mutex);
    std::unique_ptr<Enumerator>& enumerator = h.enumerator;
    if (!enumerator)
        enumerator = std::make_unique<Enumerator>();
    enumerator->records.clear();
    if (!filter)
        return QVD_BAD_ARGUMENT;
    if (!list || !count)
        return QVD_BAD_ARGUMENT;
    if (enumerate_image_devices(enumerator->functions, enumerator->records) != 0)
        return QVD_OK;
    std::vector<ScannerListRecord> kept = enumerator->records;
    filter_scanner_list(kept, *filter);
    const size_t found = kept.size();
    if (found == 0) {
        *count = 0;
        return QVD_OK;
    }
    size_t wanted = found;
    if (*count >= 1 && static_cast<size_t>(*count) < found)
        wanted = static_cast<size_t>(*count);
    auto* array = new ScannerListRecord[wanted];
    std::copy(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(wanted), array);
    h.handed_out.push_back(array);
    *list = array;
    *count = static_cast<int16_t>(wanted);
    return QVD_OK;
}

int32_t release_scanner_list(ScannerListRecord** list) {
    if (!list || !*list)
        return QVD_FAILURE;
    EnumeratorHolder& h = holder();
    std::lock_guard<std::mutex> guard(h.mutex);
    for (auto it = h.handed_out.begin(); it != h.handed_out.end(); ++it) {
        if (*it != *list)
            continue;
        delete[] *it;
        h.handed_out.erase(it);
        h.enumerator.reset();
        return QVD_OK;
    }
    // Not an array of ours: nothing is freed.
    return QVD_FAILURE;
}

void discard_enumerator() {
    EnumeratorHolder& h = holder();
    std::lock_guard<std::mutex> guard(h.mutex);
    h.enumerator.reset();
}

}  // namespace chooser
