#include "imaging/palette.h"

#include <algorithm>
#include <new>

#include "interfaces/image_library.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

// The key layout of one precision: bits per component, red most
// significant. Every step of the builder works through it, so the two
// precisions follow the same rules.
struct KeyLayout {
    int bits;
    int keys() const { return 1 << (3 * bits); }
    int max_component() const { return (1 << bits) - 1; }
    int component(uint16_t key, int axis) const { return (key >> ((2 - axis) * bits)) & max_component(); }
    // Bit replication: 5 bits as c x 8 + c / 4, 4 bits as c x 17.
    uint8_t expand(int c) const {
        return static_cast<uint8_t>(bits == 5 ? c * 8 + c / 4 : c * 17);
    }
    // Means of the cut scale back by the dropped bits: 8 for 5, 16 for 4.
    uint64_t mean_scale() const { return uint64_t{1} << (8 - bits); }
};

KeyLayout layout_of(PalettePrecision precision) {
    return KeyLayout{precision == PalettePrecision::FourBits ? 4 : 5};
}

struct KeyCount {
    uint16_t key;
    uint64_t count;
};

PaletteEntry exact_entry(const KeyLayout& layout, uint16_t key) {
    return PaletteEntry{layout.expand(layout.component(key, 0)), layout.expand(layout.component(key, 1)),
                        layout.expand(layout.component(key, 2))};
}

struct Box {
    int min[3];
    int max[3] = {0, 0, 0};
};

Box box_of(const KeyLayout& layout, const KeyCount* begin, const KeyCount* end) {
    Box box;
    for (int a = 0; a < 3; ++a)
        box.min[a] = layout.max_component();
    for (const KeyCount* k = begin; k != end; ++k)
        for (int a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], layout.component(k->key, a));
            box.max[a] = std::max(box.max[a], layout.component(k->key, a));
        }
    return box;
}

// The axis with the largest extent; ties go to red, then green.
int longest_side(const Box& box) {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (box.max[a] - box.min[a] > box.max[axis] - box.min[axis])
            axis = a;
    return axis;
}

// Sort key of the axis-major orders: red (r, g, b), green (g, b, r), blue
// (b, r, g).
int major_order(const KeyLayout& layout, uint16_t key, int axis) {
    const int a = layout.component(key, axis);
    const int b = layout.component(key, (axis + 1) % 3);
    const int c = layout.component(key, (axis + 2) % 3);
    return a << (2 * layout.bits) | b << layout.bits | c;
}

void sort_by_axis(const KeyLayout& layout, KeyCount* begin, KeyCount* end, int axis) {
    std::stable_sort(begin, end, [&layout, axis](const KeyCount& x, const KeyCount& y) {
        return major_order(layout, x.key, axis) < major_order(layout, y.key, axis);
    });
}

PaletteEntry average(const KeyLayout& layout, const KeyCount* begin, const KeyCount* end) {
    uint64_t n = 0;
    uint64_t s[3] = {0, 0, 0};
    for (const KeyCount* k = begin; k != end; ++k) {
        n += k->count;
        for (int a = 0; a < 3; ++a)
            s[a] += k->count * static_cast<uint64_t>(layout.component(k->key, a));
    }
    if (n == 0)
        return PaletteEntry{};
    const uint64_t scale = layout.mean_scale();
    return PaletteEntry{static_cast<uint8_t>(scale * s[0] / n), static_cast<uint8_t>(scale * s[1] / n),
                        static_cast<uint8_t>(scale * s[2] / n)};
}

void cut(const KeyLayout& layout, KeyCount* begin, KeyCount* end, int level, std::vector<PaletteEntry>& out) {
    const ptrdiff_t k = end - begin;
    if (k == 0)
        return;
    const Box box = box_of(layout, begin, end);
    if (level == 7) {
        const int axis = longest_side(box);
        const int mid = (box.max[axis] + box.min[axis]) / 2;
        KeyCount* split = std::stable_partition(begin, end, [&layout, axis, mid](const KeyCount& key) {
            return layout.component(key.key, axis) <= mid;
        });
        out.push_back(average(layout, begin, split));
        out.push_back(average(layout, split, end));
        return;
    }
    if (level == 4 || level == 6) {
        sort_by_axis(layout, begin, end, longest_side(box));
    } else if (level == 5 && longest_side(box) == 0) {
        sort_by_axis(layout, begin, end, 0);
    }
    KeyCount* middle = begin + k / 2;
    cut(layout, begin, middle, level + 1, out);
    cut(layout, middle, end, level + 1, out);
}

}  // namespace

std::vector<PaletteEntry> MakeFixedPalette() {
    std::vector<PaletteEntry> palette;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 6; ++c)
                palette.push_back(PaletteEntry{static_cast<uint8_t>(255 - 51 * a),
                                               static_cast<uint8_t>(255 - 51 * b),
                                               static_cast<uint8_t>(255 - 51 * c)});
    return palette;
}

uint16_t palette_key(uint8_t r, uint8_t g, uint8_t b, PalettePrecision precision) {
    if (precision == PalettePrecision::FiveBits)
        return colour_key(r, g, b);
    return static_cast<uint16_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

int32_t MedianCutPalette(const uint8_t* pixels, int width, const int32_t area[4],
                         std::vector<PaletteEntry>* palette, PalettePrecision precision) {
    const KeyLayout layout = layout_of(precision);
    try {
        std::vector<uint64_t> counts(static_cast<size_t>(layout.keys()), 0);
        for (int32_t y = area[1]; y < area[3]; ++y) {
            const uint8_t* p = pixels + (static_cast<size_t>(y) * width + area[0]) * 3;
            for (int32_t x = area[0]; x < area[2]; ++x, p += 3)
                ++counts[palette_key(p[0], p[1], p[2], precision)];
        }
        std::vector<KeyCount> keys;  // ascending key order
        for (int key = 0; key < layout.keys(); ++key)
            if (counts[key])
                keys.push_back(KeyCount{static_cast<uint16_t>(key), counts[key]});
        std::vector<KeyCount> by_count = keys;
        std::stable_sort(by_count.begin(), by_count.end(),
                         [](const KeyCount& a, const KeyCount& b) { return a.count > b.count; });
        palette->clear();
        if (keys.size() <= 256) {
            for (const KeyCount& k : by_count)
                palette->push_back(exact_entry(layout, k.key));
            return status::kOk;
        }
        for (size_t i = 0; i < 127; ++i)
            palette->push_back(exact_entry(layout, by_count[i].key));
        cut(layout, keys.data(), keys.data() + keys.size(), 1, *palette);
        return status::kOk;
    } catch (const std::bad_alloc&) {
        palette->clear();
        return status::kError;
    }
}

int32_t BuildScanPalette(ScanJob& job, const uint8_t* pixels, int lines, uint16_t* count) {
    if (job.ImageKind != QV_IMAGE_COLOR || (job.ColorSpace != 2 && job.ColorSpace != 3))
        return status::kOk;
    if (!job.Rect)
        return status::kError;
    std::vector<PaletteEntry> palette;
    if (job.ColorSpace == 3) {
        palette = MakeFixedPalette();
    } else {
        const int width = static_cast<int>(job.Width);
        int32_t area[4] = {std::max(0, job.Rect[0]), std::max(0, job.Rect[1]),
                           std::min(width, job.Rect[2]), std::min(lines, job.Rect[3])};
        if (area[2] < area[0])
            area[2] = area[0];
        if (area[3] < area[1])
            area[3] = area[1];
        if (!pixels && area[2] > area[0] && area[3] > area[1])
            return status::kError;
        const int32_t result = MedianCutPalette(pixels, width, area, &palette);
        if (result != status::kOk)
            return result;
    }
    for (size_t i = 0; i < palette.size(); ++i) {
        job.Palette[i] = palette[i].red;
        job.Palette[256 + i] = palette[i].green;
        job.Palette[512 + i] = palette[i].blue;
    }
    *count = static_cast<uint16_t>(palette.size());
    return status::kOk;
}

}  // namespace imaging
