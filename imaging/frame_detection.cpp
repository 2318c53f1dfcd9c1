/*
 * Reduces a scan preview to a small one-channel image and finds in it the marks from which frame
 * positions are worked out. A mask slides over the image, the pixels under it are classed as hit,
 * miss or reject, and windows with enough hits become nodes in a MarkState. LinkCornerMarks needs
 * that node list and gives corners a direction, which the pair tests use before a distance is
 * compared with a table. Work stays in detection pixels until carry_point and carry_rect scale a
 * result to the source.
 */
#include "imaging/frame_detection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "imaging/resample.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

// Pi as the detection has always taken it, so directions come out as they
// always did.
constexpr double kPi = 22.0 / 7.0;

// Truncation toward zero, held to the 32-bit range, for results computed
// in floating point from positions that may lie far outside the image.
int32_t to_int(double v) {
    // The negated test also catches NaN, for which every comparison is false and the cast below
    // would be undefined.
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

int16_t trunc_distance(int dx, int dy) {
    // The products are formed in double, so large offsets cannot overflow an int. The root is cut,
    // not rounded: offsets 5 and 6 give 7.81, hence 7.
    return static_cast<int16_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// A probe: dark is a hit, bright rejects the window, outside is a miss.
PixelResult probe(const PixelClassifier& classifier, const DetectionImage& image, int x, int y) {
    return classifier.classify(image, x, y, kProbeClass);
}

// Row order position of (x, y) against the region's bottom-right pixel.
bool not_past_region_end(const SearchRegion& region, int x, int y) {
    // In row order a column beyond the right edge still passes on an earlier row: with right 100
    // and bottom 50, (200, 49) passes and (101, 50) does not.
    return y < region.bottom || (y == region.bottom && x <= region.right);
}

bool probes_pass(const DetectionImage& image, const PixelClassifier& classifier, int x, int y, int n,
                 ProbeForm form, const SearchRegion& region) {
    // Looks just outside the window below, left and right, but not above. For n = 8 the four-pixel
    // form reads columns x + 2 to x + 5 below, rows y + 2 to y + 5 on the left and y + 3 to y + 6
    // on the right. One pixel brighter than the dark limit refuses the window; a position outside
    // the image does not.
    const int half = n / 2;
    const auto rejects = [&](int px, int py) { return probe(classifier, image, px, py) == PixelResult::Reject; };
    if (form == ProbeForm::Single) {
        if (image.inside(x + half, y + n) && rejects(x + half, y + n))
            return false;
        if (x > region.left && rejects(x - 1, y + half))
            return false;
        if (image.inside(x + n, y + n) && rejects(x + n, y + n - half))
            return false;
        return true;
    }
    if (not_past_region_end(region, x + half + 1, y + n)) {
        for (int dx : {half + 1, half, half - 1, half - 2})
            if (rejects(x + dx, y + n))
                return false;
    }
    if (x > region.left) {
        for (int dy : {half + 1, half, half - 1, half - 2})
            if (rejects(x - 1, y + dy))
                return false;
    }
    if (not_past_region_end(region, x + n, y + n)) {
        for (int dy : {half - 1, half, half + 1, half + 2})
            if (rejects(x + n, y + dy))
                return false;
    }
    return true;
}

}  // namespace

// The fraction is cut off, so a size comes out up to one pixel short and is never rounded up.
int16_t MmToPreviewPixels(double mm) { return static_cast<int16_t>(mm * kDetectionResolution / 25.4); }

void DetectionImage::assign(int width, int height, std::vector<uint8_t> pixels) {
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
    // A short buffer is filled up with 255, which counts as bright, and a long one is cut, so the
    // pixel count always fits the size.
    m_pixels.resize(static_cast<size_t>(std::max(0, width)) * std::max(0, height), 255);
}

int32_t BuildDetectionImage(const DetectionSource& source, DetectionImage& image) {
    image = DetectionImage{};
    if (source.width <= 0 || source.height <= 0 || source.resolution <= 0 || !source.pixels)
        return status::kError;
    // Width times resolution can exceed an int, hence 64 bits. The limits below reject a preview
    // too small to give a single pixel as well as an oversized one.
    const int64_t w30 = static_cast<int64_t>(source.width) * kDetectionResolution / source.resolution;
    const int64_t h30 = static_cast<int64_t>(source.height) * kDetectionResolution / source.resolution;
    if (w30 <= 0 || h30 <= 0 || w30 > 1 << 20 || h30 > 1 << 20)
        return status::kError;
    // The row is even and at least one pixel longer than the scaled width: 100 and 101 both give
    // 102. This longer row becomes the image width, by which carry_point divides.
    const int row = static_cast<int>(w30 % 2 == 0 ? w30 + 2 : w30 + 1);
    const int height = static_cast<int>(h30);
    const size_t reduced_line = static_cast<size_t>(row) * 3;
    std::vector<uint8_t> along;
    std::vector<uint8_t> across;
    std::vector<int32_t> sums;
    std::vector<uint8_t> last;
    try {
        // along has the new row length but still every source line; across then has the reduced
        // number of lines too. Both hold three bytes per pixel.
        along.assign(reduced_line * static_cast<size_t>(source.height), 0);
        across.assign(reduced_line * static_cast<size_t>(height), 0);
        sums.assign(reduced_line, 0);
        last.assign(reduced_line, 0);
        image.m_pixels.assign(static_cast<size_t>(row) * height, 0);
    } catch (const std::bad_alloc&) {
        image = DetectionImage{};
        return status::kNoMemory;
    }
    // Past the end of a preview row its last pixel counts again.
    AreaResampleX(along.data(), kDetectionResolution, row, source.pixels, source.resolution, source.width,
                  source.height, 8, 3);
    AreaYState state;
    state.phase = source.resolution / 2;  // half a source step
    // state only borrows sums and last, so both must stay alive and keep their size until
    // AreaResampleY returns.
    state.sums = sums.data();
    state.last_line = last.data();
    int produced = 0;
    AreaResampleY(across.data(), kDetectionResolution, height, 0, along.data(), source.resolution,
                  source.height, source.height, 0, state, &produced, static_cast<int>(reduced_line), 8, height);
    // Only the first of the three bytes of each pixel is kept.
    for (size_t i = 0; i < image.m_pixels.size(); ++i)
        image.m_pixels[i] = across[3 * i];
    image.m_width = row;
    image.m_height = height;
    return status::kOk;
}

PixelResult PixelClassifier::classify(const DetectionImage& image, int x, int y, int pixel_class) const {
    // A mask belongs to one kind of classifier. Class 2 rejects here but only misses in
    // ClassifyMarkPixel, and class 3 wants bright there but falls to the dark default in
    // ClassifyPixel.
    if (kind == Kind::Thresholds)
        return ClassifyPixel(image, x, y, bright_minimum, dark_maximum, pixel_class);
    return ClassifyMarkPixel(image, x, y, pixel_class);
}

PixelResult ClassifyPixel(const DetectionImage& image, int x, int y, int bright_minimum, int dark_maximum,
                          int pixel_class) {
    if (!image.inside(x, y))
        return PixelResult::Miss;
    const int v = image.at(x, y);
    switch (pixel_class) {
    // Values between the limits are neither dark nor bright: with limits 70 and 150, a 100 misses
    // classes 0 and 1 but rejects the window under class 2 or as a probe.
    case kProbeClass:
        return v <= dark_maximum ? PixelResult::Hit : PixelResult::Reject;
    case 2:
        return v >= bright_minimum ? PixelResult::Hit : PixelResult::Reject;
    case 1:
        return v >= bright_minimum ? PixelResult::Hit : PixelResult::Miss;
    default:
        return v <= dark_maximum ? PixelResult::Hit : PixelResult::Miss;
    }
}

PixelResult ClassifyMarkPixel(const DetectionImage& image, int x, int y, int pixel_class) {
    if (!image.inside(x, y))
        return PixelResult::Miss;
    const int v = image.at(x, y);
    switch (pixel_class) {
    case kProbeClass:
        return v <= 50 ? PixelResult::Hit : PixelResult::Reject;
    // Classes 1 to 3 ask for rising brightness, and of these only 3 rejects: a 130 hits classes 1
    // and 2 but ends the window under class 3.
    case 3:
        return v >= 210 ? PixelResult::Hit : PixelResult::Reject;
    case 2:
        return v >= 120 ? PixelResult::Hit : PixelResult::Miss;
    case 1:
        return v >= 60 ? PixelResult::Hit : PixelResult::Miss;
    default:
        return v <= 50 ? PixelResult::Hit : PixelResult::Miss;
    }
}

int MatchWindow(const DetectionImage& image, const WindowMask& mask, const PixelClassifier& classifier, int x,
                int y, ProbeForm form, const SearchRegion& region, int minimum_hits) {
    const int n = mask.size;
    // With an 8 by 8 mask the probes can refuse a window after at most 12 reads instead of 64.
    // Refusal is -1, so callers test for a negative result, not for zero.
    if (!probes_pass(image, classifier, x, y, n, form, region))
        return -1;
    int hits = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const PixelResult result = classifier.classify(image, x + c, y + r, mask.classes[r * n + c]);
            if (result == PixelResult::Reject)
                return -1;
            hits += result == PixelResult::Hit ? 1 : 0;
        }
    return hits >= minimum_hits ? hits : -1;
}

SearchRegion FindDarkBounds(const DetectionImage& image) {
    const int w = image.width();
    const int h = image.height();
    // The bounds are inclusive and start as the whole image, which is also the answer when no
    // pixel is below 170.
    SearchRegion b{0, 0, w - 1, h - 1};
    const auto dark_in_row = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (image.at(x, y) < 170)
                return true;
        return false;
    };
    const auto dark_in_column = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (image.at(x, y) < 170)
                return true;
        return false;
    };
    int top = 0;
    while (top < h && !dark_in_row(top))
        ++top;
    if (top >= h)
        return b;
    b.top = top;
    int bottom = h - 1;
    while (bottom >= top && !dark_in_row(bottom))
        --bottom;
    if (bottom < top)
        return b;
    b.bottom = bottom;
    int left = 0;
    // Testing columns only between top and bottom loses nothing, since the rows outside are
    // already known to hold no dark pixel.
    while (left < w && !dark_in_column(left, b.top, b.bottom))
        ++left;
    if (left < w)
        b.left = left;
    int right = w - 1;
    while (right >= b.left && !dark_in_column(right, b.top, b.bottom))
        --right;
    if (right >= b.left)
        b.right = right;
    return b;
}

void ScanMarks(MarkState& state, const SearchRegion& region, const MarkScan& scan,
               const std::function<void(const MarkNode&)>& on_new_mark) {
    const int n = scan.mask.size;
    const int half = n / 2;
    auto& nodes = state.nodes();
    // The limit leaves one row and one column of the region for the probes below and to the right:
    // with bottom 100 and n = 8, the last window covers rows 92 to 99.
    for (int y = 0; region.top + y + n <= region.bottom; ++y) {
        for (int x = 0; region.left + x + n <= region.right;) {
            const int wx = region.left + x;
            const int wy = region.top + y;
            const int hits = MatchWindow(state.image(), scan.mask, scan.classifier, wx, wy, ProbeForm::Four, region,
                                         scan.minimum_hits);
            if (hits < 0) {
                ++x;
                continue;
            }
            const int cx = wx + half;
            const int cy = wy + half;
            int near = kNoNode;
            int near_distance = 0;
            for (size_t i = 0; i < nodes.size(); ++i) {
                const int dx = nodes[i].x - cx;
                const int dy = nodes[i].y - cy;
                // One mark can match in several neighbouring windows, so centres less than 7
                // pixels apart count as the same mark. The first such node in the list is taken,
                // not the closest.
                if (dx * dx + dy * dy < 49) {
                    near = static_cast<int>(i);
                    near_distance = dx * dx + dy * dy;
                    break;
                }
            }
            if (near != kNoNode) {
                MarkNode& node = nodes[static_cast<size_t>(near)];
                // A stronger match moves the node, but only to a centre very near the old one,
                // such as 1 across and 2 down, whose squared distance is 5.
                if (node.hits < hits && near_distance <= 5) {
                    node.x = static_cast<int16_t>(cx);
                    node.y = static_cast<int16_t>(cy);
                    node.hits = static_cast<int16_t>(hits);
                }
                ++x;
                continue;
            }
            MarkNode node;
            node.x = static_cast<int16_t>(cx);
            node.y = static_cast<int16_t>(cy);
            node.hits = static_cast<int16_t>(hits);
            if (!nodes.empty())
                nodes.back().next = static_cast<int>(nodes.size());
            nodes.push_back(node);
            if (nodes.size() >= static_cast<size_t>(kMaxMarks))
                return;
            if (on_new_mark)
                on_new_mark(nodes.back());
            // The rest of this row starts clear of the window just matched. Later rows still cross
            // the mark and are caught by the distance test above.
            x += n;
        }
    }
}

void LinkCornerMarks(MarkState& state) {
    auto& nodes = state.nodes();
    const int s = state.spacing;
    for (size_t p = 0; p < nodes.size(); ++p) {
        MarkNode& a = nodes[p];
        // Each pair is visited once and the link entered on both sides. A node has room for two
        // neighbours; once a has both, further ones are passed over.
        for (size_t q = p + 1; q < nodes.size(); ++q) {
            MarkNode& b = nodes[q];
            const int d = trunc_distance(b.x - a.x, b.y - a.y);
            if (d < s - 2 || d > s + 2)
                continue;
            if (a.first != kNoNode && a.second != kNoNode)
                continue;
            (a.first == kNoNode ? a.first : a.second) = static_cast<int>(q);
            if (b.first == kNoNode)
                b.first = static_cast<int>(p);
            else if (b.second == kNoNode)
                b.second = static_cast<int>(p);
        }
        // Links to earlier nodes were entered during their own turns and later nodes have just
        // been tried, so both slots are final here.
        a.corner = a.first != kNoNode && a.second != kNoNode ? 1 : 0;
    }
    for (MarkNode& p : nodes) {
        if (!p.corner)
            continue;
        // This needs every corner flag, hence a second loop. A corner whose two neighbours are
        // both corners gets no direction here.
        const MarkNode& one = nodes[static_cast<size_t>(p.first)];
        const MarkNode& two = nodes[static_cast<size_t>(p.second)];
        if (one.corner && two.corner)
            continue;
        // The direction runs from the corner to the midpoint between its neighbours, so it points
        // into the angle they form.
        const int mx = (one.x + two.x) >> 1;
        const int my = (one.y + two.y) >> 1;
        p.direction = Direction(static_cast<int16_t>(mx - p.x), static_cast<int16_t>(my - p.y));
    }
}

int16_t Direction(int16_t dx, int16_t dy) {
    double a;
    // The integer quotient below cannot take a dx of 0, so that case goes through atan2. Results
    // run from 1 to 179, or from -179 to -1 when dx is negative: (10, 10) gives 134 and (-10, -10)
    // gives -46, which is 180 apart. It is 134 and not 135 because kPi is slightly large and turns
    // 45 degrees into 44.
    if (dx == 0)
        a = std::atan2(std::abs(static_cast<int>(dy)), 0.0);
    else
        a = std::atan(static_cast<double>(dy / dx));  // the quotient truncated, as it always was
    const int degrees = static_cast<int>(a * 180.0 / kPi);
    const int e = degrees % 180 + 90;
    return static_cast<int16_t>(dx < 0 ? e - 180 : e);
}

bool opposite_directions(int difference) {
    // Directions lie between -179 and 179, so opposite ones can differ by 180 with either sign; 20
    // degrees of slack are allowed.
    const int d = static_cast<int16_t>(difference);
    return (d >= 160 && d <= 200) || (d >= -200 && d <= -160);
}

bool is_candidate_pair(const MarkNode& p, const MarkNode& q, int16_t* distance) {
    if (!opposite_directions(p.direction - q.direction))
        return false;
    // This is the direction from q to p, so its opposite means that p faces q. With p at (0, 0)
    // facing 134 and q at (100, 100) facing -46, both tests see 180 and the distance is 141. On
    // false, distance is not written.
    const int16_t towards = Direction(static_cast<int16_t>(p.x - q.x), static_cast<int16_t>(p.y - q.y));
    if (!opposite_directions(p.direction - towards))
        return false;
    *distance = trunc_distance(p.x - q.x, p.y - q.y);
    return true;
}

int16_t MatchPairDistance(int16_t distance, const PairTable& table, int16_t tolerance) {
    for (int i = 0; i < table.count; ++i) {
        const PairTemplate& t = table.templates[i];
        // The bounds are exclusive and the first fitting template wins, even if a later one is
        // closer: with tolerance 3, a template of 76 takes 74 to 78. Returning the template's own
        // distance lets PairDistanceClass match it exactly.
        if (t.distance - tolerance < distance && distance < t.distance + tolerance)
            return t.distance;
    }
    return 0;
}

int PairDistanceClass(int16_t distance, const PairTable& table) {
    // The comparison is exact, so pass a distance that MatchPairDistance returned, not a measured
    // one. Classes count from 1 in table order, which leaves 0 for no match.
    for (int i = 0; i < table.count; ++i)
        if (table.templates[i].distance == distance)
            return i + 1;
    return 0;
}

PairTable holder_pair_table() {
    PairTable t;
    t.count = 6;
    // Sizes in millimetres. The row order sets the numbers PairDistanceClass returns, so moving a
    // row renumbers the classes.
    const double mm[6][3] = {{65.1, 13.5, 15.2}, {84.2, 29.6, 13.5}, {91.6, 21.2, 19},
                             {100.1, 29.5, 15.2}, {112.6, 56.8, 15}, {149, 45.8, 15.2}};
    for (int i = 0; i < 6; ++i)
        t.templates[i] = PairTemplate{MmToPreviewPixels(mm[i][0]), MmToPreviewPixels(mm[i][1]),
                                      MmToPreviewPixels(mm[i][2])};
    return t;
}

PreviewPoint carry_point(double x, double y, const DetectionImage& image, const DetectionSource& source) {
    // Scales by proportion: x = 51 in an image 102 wide lands at half the source width.
    return PreviewPoint{to_int(source.width * (x / image.width())), to_int(source.height * (y / image.height()))};
}

FrameRect carry_rect(const FrameRect& r, const DetectionImage& image, const DetectionSource& source) {
    const PreviewPoint corner = carry_point(r.left, r.top, image, source);
    const double w = r.right - r.left;
    const double h = r.bottom - r.top;
    // The size is carried rather than the far corner, so it does not depend on the position. From
    // 300 to 1000 pixels, left 2 and right 4 become 6 and 12, although 4 on its own would carry to
    // 13. A zero width divides to infinity and comes back as 0.
    const int32_t width = to_int(source.width / (image.width() / w));
    const int32_t height = to_int(source.height / (image.height() / h));
    return FrameRect{corner.x, corner.y, to_int(double(corner.x) + width), to_int(double(corner.y) + height)};
}

}  // namespace imaging
