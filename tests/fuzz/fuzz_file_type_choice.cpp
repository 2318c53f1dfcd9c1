// Fuzzes the save dialog's type-change rename: the input is a file name, a
// NUL, then a type entry's text. The new name is empty, the name itself
// (a type naming no extension), or the name's base up to its first dot
// followed by the extension the type names, never longer than both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "source/dialogs/file_type_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string name = input.substr(0, cut);
    const std::string type = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    const std::string extension = file_dialogs::extension_of_type(type);
    if (extension.size() > type.size())
        std::abort();
    const std::string renamed = file_dialogs::name_for_type(name, type);
    if (extension.empty()) {
        if (renamed != name)
            std::abort();
        return 0;
    }
    if (renamed.empty())
        return 0;
    const std::string base = name.substr(0, name.find('.'));
    if (renamed != base + extension || renamed.size() > name.size() + extension.size())
        std::abort();
    return 0;
}
