// The data source's binary interface: DS_Entry and GetDataSourceName, and the
// load and unload work that the system loader would run. Nothing else leaves
// the library.
#include <dlfcn.h>

#include "platform/twain/twain.h"
#include "platform/win/export_guard.h"
#include "platform/win/profile.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"

namespace {

HINSTANCE this_module() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&this_module), &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

__attribute__((constructor)) void on_library_load() {
    platform::guarded([] { return ventora_module_load(this_module()); }, FALSE, FALSE);
}

__attribute__((destructor)) void on_library_unload() {
    platform::guarded([] { ventora_module_unload(); return 0; }, 0, 0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg,
                                                                     TW_UINT16 dat, TW_UINT16 msg,
                                                                     TW_MEMREF data) {
    return platform::guarded(
        [&]() -> TW_UINT16 {
            // The settings one call changes reach the disk together when
            // it returns.
            platform::ProfileWriteBurst burst;
            twain::CScannerSource* source = GetScannerSource();
            if (source == nullptr)
                return TWRC_FAILURE;
            return source->Dispatch(origin, dg, dat, msg, data);
        },
        static_cast<TW_UINT16>(TWRC_FAILURE), static_cast<TW_UINT16>(TWRC_FAILURE));
}

extern "C" __attribute__((visibility("default"))) int GetDataSourceName(char* buffer) {
    return platform::guarded([&]() -> int { return WriteDataSourceName(buffer); }, 0, 0);
}
