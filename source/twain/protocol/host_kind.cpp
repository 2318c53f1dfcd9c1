#include "source/twain/protocol/host_kind.h"

#include <cstring>

namespace twain {
namespace {

// The fields are fixed arrays that a host may fill to the last byte without a
// terminator, so the comparison never reads past the field.
template <size_t N>
bool starts_with(const char (&field)[N], const char* prefix) {
    const size_t length = std::strlen(prefix);
    return length <= N && std::strncmp(field, prefix, length) == 0;
}

}  // namespace

HostKind RecogniseHost(const TW_IDENTITY& application) {
    if (starts_with(application.ProductName, "Photoshop"))
        return kHostPhotoshop;
    if (starts_with(application.Manufacturer, "dururazi"))
        return kHostDururazi;
    if (starts_with(application.Manufacturer, "Vennal") &&
        starts_with(application.ProductFamily, "Tandem2Plate") &&
        starts_with(application.ProductName, "Hallit"))
        return kHostHallit;
    if (starts_with(application.ProductName, "OmniPage Limited Edition"))
        return kHostOmniPage;
    return kHostOther;
}

}  // namespace twain
