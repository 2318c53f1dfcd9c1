// Fuzzes the separation preset reader on the bytes as they come. Whatever
// it takes must lie inside the file: a preset with levels needs its whole
// header, every curve its points, and a tail the bytes after them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "source/control/ipm_preset_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so reading a byte past the end trips ASan.
    const std::vector<uint8_t> bytes(data, data + size);
    const ipm_preset::Preset preset = ipm_preset::parse(bytes.data(), bytes.size());
    if (!preset.has_levels) {
        if (!preset.curves.empty() || preset.has_tail)
            std::abort();
        return 0;
    }
    size_t used = preset.current_layout ? ipm_preset::kCurrentHeader : ipm_preset::kOlderHeader;
    if (used > size || preset.curves.size() > static_cast<size_t>(ipm_preset::kMaxCurves))
        std::abort();
    for (const auto& curve : preset.curves) {
        if (curve.size() > static_cast<size_t>(ipm_preset::kMaxPoints))
            std::abort();
        used += 2 + 2 * curve.size();
        for (const auto& point : curve)
            if (point.input < 0 || point.input > 255 || point.output < 0 || point.output > 255)
                std::abort();
    }
    if (used > size)
        std::abort();
    if (preset.has_tail && size - used < (preset.current_layout ? 75u : 72u))
        std::abort();
    return 0;
}
