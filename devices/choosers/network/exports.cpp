// Every export of QVNetworkChooser. Nothing thrown inside crosses them.
#include "interfaces/scanner_list.h"

#include "devices/choosers/network/network_finder.h"
#include "devices/core/guarded.h"

#define QVC_EXPORT extern "C" __attribute__((visibility("default")))

QVC_EXPORT int32_t QVcGetScannerList(ScannerListFilter* filter, ScannerListRecord** list, int16_t* count) {
    return devcore::guarded([&] { return netchooser::finder().get_scanner_list(filter, list, count); });
}

QVC_EXPORT int32_t QVcReleaseScannerList(ScannerListRecord**) {
    return devcore::guarded([&] { return netchooser::finder().release_scanner_list(); });
}
