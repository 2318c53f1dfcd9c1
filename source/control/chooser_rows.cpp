#include "source/control/chooser_rows.h"

#include <cstring>

namespace {

template <size_t N>
std::string field_text(const char (&field)[N]) {
    const void* end = std::memchr(field, '\0', N);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : N;
    return std::string(field, length);
}

}  // namespace

std::string ChooserRowText(const ScannerListRecord& record, bool network) {
    std::string text = field_text(record.ProductText) + "  ";
    if (network)
        text += field_text(record.ServerHostName);
    return text;
}
