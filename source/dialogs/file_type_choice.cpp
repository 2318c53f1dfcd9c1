/*
 * Works out a file's new name from the text of a type entry by plain string searches, and limits
 * the quality.
 */
#include "source/dialogs/file_type_choice.h"

#include <algorithm>

namespace file_dialogs {

std::string extension_of_type(const std::string& type) {
    const size_t open = type.find('(');
    if (open == std::string::npos)
        return {};
    const size_t star = type.find('*', open);
    const size_t close = type.find(')', open);
    if (star == std::string::npos || close == std::string::npos || star > close)
        return {};
    // In "TIFF (*.TIF)" star is 6 and close is 11, so four characters from position 7 give ".TIF".
    return type.substr(star + 1, close - star - 1);
}

std::string name_for_type(const std::string& name, const std::string& type) {
    const std::string extension = extension_of_type(type);
    if (extension.empty())
        return name;
    // Without a dot, find gives npos and substr keeps the whole name.
    const std::string base = name.substr(0, name.find('.'));
    return base.empty() ? std::string() : base + extension;
}

int clamp_quality(int quality) { return std::clamp(quality, kQualityLowest, kQualityHighest); }

}  // namespace file_dialogs
