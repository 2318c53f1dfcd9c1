// Frames of 35-mm film strips in the strip and negative holders: the rail's
// bright marks line up with the gaps between frames, 45 detection pixels
// apart. Five of them in a straight, regularly spaced line place twelve
// frame positions, six on each side of the rail; those that hold film are
// the frames.
#include <algorithm>
#include <cstdlib>

#include "imaging/frame_detection.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

// ClassifyPixel reads these classes: 0 wants dark, 1 wants bright, and the four 2s in the middle
// reject the window unless they are bright. Of the 64 cells 41 must hit, so up to 23 may miss, but
// none of the middle four.
const int8_t kStripMask[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 1, 1, 1, 1, 0, 0,  //
    0, 1, 1, 1, 1, 1, 1, 0,  //
    0, 1, 1, 2, 2, 1, 1, 0,  //
    0, 1, 1, 2, 2, 1, 1, 0,  //
    0, 1, 1, 1, 1, 1, 1, 0,  //
    0, 0, 1, 1, 1, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,
};

constexpr int kMaxListed = 40;
constexpr int kMaxLines = 20;
constexpr int kMaxPoints = 20;
constexpr int kMarkPitch = 45;

struct Mark {
    int32_t x, y;
    int16_t hits;
};

struct Line {
    // The x or y of the first mark. It does not move as others join, so each point lies within 2
    // pixels of it.
    int key = 0;
    std::vector<Mark> points;
    // The number of gaps if every one of them is regular, otherwise 0.
    int regular = 0;
};

// Lines of marks sharing a column (by x) or a row (by y).
std::vector<Line> collect_lines(const std::vector<Mark>& marks, bool by_x) {
    std::vector<Line> lines;
    for (const Mark& m : marks) {
        const int key = by_x ? m.x : m.y;
        bool joined = false;
        // The search goes on after a match, so a mark near two lines joins both: with keys 100 and
        // 103, a mark at 102 goes into each.
        for (Line& line : lines) {
            if (std::abs(key - line.key) > 2 || line.points.size() >= static_cast<size_t>(kMaxPoints))
                continue;
            line.points.push_back(m);
            joined = true;
        }
        if (!joined && lines.size() < static_cast<size_t>(kMaxLines)) {
            Line line;
            line.key = key;
            line.points.push_back(m);
            lines.push_back(line);
        }
    }
    for (Line& line : lines) {
        int regular = 0;
        for (size_t i = 1; i < line.points.size(); ++i) {
            const Mark& a = line.points[i - 1];
            const Mark& b = line.points[i];
            // Gaps run between neighbours in list order. One to four pitches count, each within 2
            // pixels: 43 to 47, 88 to 92, 133 to 137 and 178 to 182.
            const int gap = std::abs(by_x ? b.y - a.y : b.x - a.x);
            for (int k = 1; k <= 4; ++k)
                if (std::abs(gap - k * kMarkPitch) <= 2) {
                    ++regular;
                    break;
                }
        }
        const int n = static_cast<int>(line.points.size());
        line.regular = regular > 0 && regular == n - 1 ? regular : 0;
    }
    return lines;
}

const Line* choose_line(const std::vector<Line>& lines) {
    // Five marks have four gaps, and all must be regular. The result points into lines, so that
    // vector must not change while it is in use.
    for (const Line& line : lines)
        if (line.points.size() == 5 && line.regular > 3)
            return &line;
    return nullptr;
}

struct Geometry {
    // Factors in inches, scaled by the source resolution. a and b lead from a mark to a frame
    // centre, c and d are half the frame's width and height, p carries the sixth frame past the
    // last mark, and e adds to the offset on the second side. At 300 pixels per inch kVertical
    // gives frames of 282 by 408.
    double a, b, c, d, p, e;
};
const Geometry kVertical{0.79, 0.72, 0.47, 0.68, 1.5, 0.04};
const Geometry kHorizontal{0.74, 0.79, 0.68, 0.47, 1.49, 0.05};

// The film test: at least 80 pixels below 240 in the window; positions
// outside the image are not below.
bool holds_film(const DetectionImage& image, int top, int left, int rows, int columns) {
    int dark = 0;
    for (int y = top + 3; y < top + 3 + rows; ++y)
        for (int x = left + 3; x < left + 3 + columns; ++x)
            dark += image.inside(x, y) && image.at(x, y) < 240 ? 1 : 0;
    return dark >= 80;
}

}  // namespace

int32_t FindStripFrames(const DetectionSource& source, std::vector<FrameRect>& frames) {
    frames.clear();
    DetectionImage image;
    // A source that cannot be reduced counts as one without frames; only lack of memory is
    // reported.
    const int32_t built = BuildDetectionImage(source, image);
    if (built != status::kOk)
        return built == status::kNoMemory ? status::kNoMemory : status::kOk;
    MarkState marks(image);
    marks.spacing = MmToPreviewPixels(7.81);
    marks.tolerance = MmToPreviewPixels(3);
    marks.pairs = holder_pair_table();

    std::vector<Mark> listed;
    PixelClassifier classifier;
    classifier.kind = PixelClassifier::Kind::Thresholds;
    classifier.bright_minimum = 150;
    classifier.dark_maximum = 70;
    // listed copies a mark when it is first found. If ScanMarks later moves the node to a better
    // centre, the copy keeps the earlier position.
    ScanMarks(marks, FindDarkBounds(image), MarkScan{{8, kStripMask}, classifier, 41}, [&](const MarkNode& node) {
        if (listed.size() < static_cast<size_t>(kMaxListed))
            listed.push_back(Mark{node.x, node.y, node.hits});
    });

    // Rows are tried only when no column qualifies. lines is replaced only while chosen is null,
    // so chosen stays valid.
    bool vertical = true;
    std::vector<Line> lines = collect_lines(listed, true);
    const Line* chosen = choose_line(lines);
    if (!chosen) {
        vertical = false;
        lines = collect_lines(listed, false);
        chosen = choose_line(lines);
    }
    if (!chosen)
        return status::kOk;

    double sum = 0;
    for (const Mark& m : chosen->points)
        sum += vertical ? m.x : m.y;
    const double average = sum / 5.0;
    int mean = static_cast<int>(average);
    if (average - mean > 0.5)
        ++mean;

    struct Point {
        int32_t x, y;
    };
    // r holds the marks in detection pixels for the film test, s the same marks in source pixels
    // for the resulting rectangles.
    Point r[5];
    Point s[5];
    for (int k = 0; k < 5; ++k) {
        const Mark& m = chosen->points[static_cast<size_t>(k)];
        r[k] = vertical ? Point{mean, m.y} : Point{m.x, mean};
        const PreviewPoint carried = carry_point(r[k].x, r[k].y, image, source);
        s[k] = Point{carried.x, carried.y};
    }

    const Geometry& g = vertical ? kVertical : kHorizontal;
    const double res = source.resolution;
    const int a = static_cast<int>(g.a * res);
    const int b = static_cast<int>(g.b * res);
    const int c = static_cast<int>(g.c * res);
    const int d = static_cast<int>(g.d * res);
    const int p = static_cast<int>(g.p * res);
    const double e = g.e * res;
    const int test_rows = vertical ? 39 : 25;
    const int test_columns = vertical ? 25 : 39;
    for (int k = 0; k < kMaxStripFrames; ++k) {
        const bool first_side = k < 6;
        const bool sixth = k == 5 || k == 11;
        // Five marks serve six frames on each side: the first five lie before their own mark, and
        // the sixth uses the last mark again but lies beyond it.
        const Point& sk = s[sixth ? 4 : (first_side ? k : k - 6)];
        const Point& rk = r[sixth ? 4 : (first_side ? k : k - 6)];
        Point centre;
        int top, left;
        if (vertical) {
            centre.x = first_side ? sk.x - a : static_cast<int32_t>(sk.x + a + e);
            // At 300 pixels per inch b is 216 and p is 450, so a frame is centred 216 above its
            // mark and the sixth 234 below the last one.
            centre.y = sk.y - b + (sixth ? p : 0);
            // holds_film adds 3, so its rows run from 41 to 3 above the mark, or from 4 to 42
            // below it for the sixth, which stays inside the pitch of 45.
            top = sixth ? rk.y + 1 : rk.y - 44;
            left = first_side ? rk.x - 39 : rk.x + 9;
        } else {
            centre.x = sk.x - a + (sixth ? p : 0);
            centre.y = first_side ? sk.y - b : static_cast<int32_t>(sk.y + b + e);
            top = first_side ? rk.y - 40 : rk.y + 9;
            left = sixth ? rk.x + 1 : rk.x - 44;
        }
        if (!holds_film(image, top, left, test_rows, test_columns))
            continue;
        frames.push_back(FrameRect{centre.x - c, centre.y - d, centre.x + c, centre.y + d});
    }
    return status::kOk;
}

}  // namespace imaging
