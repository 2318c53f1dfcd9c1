// Slides in a slide tray: the tray's bright column marks, each confirmed by
// its companion further down, place a grid of slide positions; positions
// that hold a slide get their opening fitted to its edges. Trays whose marks
// are not found fall back to corner-mark pairs.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "imaging/frame_detection.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

const int8_t kMask6[36] = {
    0, 0, 0, 0, 0, 0,  //
    0, 1, 1, 1, 1, 0,  //
    0, 1, 2, 2, 1, 0,  //
    0, 1, 2, 2, 1, 0,  //
    0, 1, 1, 1, 1, 0,  //
    0, 0, 0, 0, 0, 0,
};
const int8_t kMask7[49] = {
    0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 1, 1, 1, 1, 0,  //
    0, 1, 2, 2, 2, 1, 0,  //
    0, 1, 2, 2, 2, 1, 0,  //
    0, 1, 2, 2, 2, 1, 0,  //
    0, 1, 1, 1, 1, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0,
};
const int8_t kCornerMask[36] = {
    0, 0, 0, 0, 0, 0,  //
    0, 0, 1, 1, 0, 0,  //
    0, 1, 2, 2, 1, 0,  //
    0, 1, 2, 2, 1, 0,  //
    0, 0, 1, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0,
};

struct Pass {
    WindowMask mask;
    int minimum_hits;
};
const Pass kPasses[2] = {{{6, kMask6}, 20}, {{7, kMask7}, 36}};

struct TrayTemplate {
    int columns;
    int first_column;
    int origin_y;
    int search_height;
    int companion_distance;
    int max_rows;
    int grid_x, grid_y;
};

struct Point {
    int32_t x = 0, y = 0;
};

class SlideTray {
public:
    SlideTray(const DetectionSource& source, const DetectionImage& image) : m_source(source), m_image(image) {
        m_classifier.kind = PixelClassifier::Kind::Thresholds;
        m_classifier.bright_minimum = 160;
        m_classifier.dark_maximum = 159;
    }

    int32_t run(std::vector<FrameRect>& frames);

private:
    bool try_template(const TrayTemplate& t, int origin_x);
    int find_tray_left_edge() const;
    bool find_mark_window(int x, int y, int column, const Pass& pass);
    bool confirm_companion(int column);
    void lay_grid(int matched);
    void find_slides_in_column(int column);
    bool is_slide_occupied(int x, int y) const;
    void add_slide_frame(int x, int y);
    void refine_frame_edges(FrameRect& r) const;
    int32_t corner_fallback();
    int pixel(int x, int y) const { return m_image.inside(x, y) ? m_image.at(x, y) : 0; }
    // |a - b| of two pixels; a pair with a position outside adds nothing.
    int difference(int x1, int y1, int x2, int y2) const {
        if (!m_image.inside(x1, y1) || !m_image.inside(x2, y2))
            return 0;
        return std::abs(m_image.at(x1, y1) - m_image.at(x2, y2));
    }

    const DetectionSource& m_source;
    const DetectionImage& m_image;
    PixelClassifier m_classifier;
    Point m_anchors[8];
    TrayTemplate m_template{};
    int m_pitch_correction = 1;
    std::vector<FrameRect> m_frames;

    static constexpr int kSlidePitch = 59;   // 50 mm
    static constexpr int kGridInset = 8;     // 7 mm
    static constexpr int kSearchWidth = 23;  // 20 mm
};

int column_offset(int i) { return MmToPreviewPixels(70.0 * i); }

int SlideTray::find_tray_left_edge() const {
    const int first = MmToPreviewPixels(120);
    for (int x = 0; x < m_image.width(); ++x) {
        int dark = 0;
        for (int y = first; y <= first + 20; ++y)
            dark += m_image.inside(x, y) && m_image.at(x, y) < 160 ? 1 : 0;
        if (dark > 10)
            return x;
    }
    return 0;
}

bool SlideTray::find_mark_window(int x, int y, int column, const Pass& pass) {
    const int n = pass.mask.size;
    SearchRegion region;
    region.left = std::max(x - 5, 0);
    region.top = std::max(y - 5, 0);
    region.right = region.left + kSearchWidth - 1;
    region.bottom = region.top + m_template.search_height - 1;
    for (int wy = region.top; wy + n <= region.top + m_template.search_height; ++wy)
        for (int wx = region.left; wx + n <= region.left + kSearchWidth; ++wx) {
            if (MatchWindow(m_image, pass.mask, m_classifier, wx, wy, ProbeForm::Single, region,
                            pass.minimum_hits) < 0)
                continue;
            m_anchors[column] = Point{wx + n / 2 + 4, wy + n / 2 + 4};
            return true;
        }
    return false;
}

bool SlideTray::confirm_companion(int column) {
    const Point mark = m_anchors[column];
    const int distance = m_template.companion_distance;
    bool accepted = false;
    if (find_mark_window(mark.x - MmToPreviewPixels(10), mark.y + distance, column, kPasses[1])) {
        const Point found = m_anchors[column];
        const int dy = found.y - mark.y;
        const int dx = mark.x - found.x;
        accepted = dy >= distance + 2 && dy <= distance + 4 + 10 && dx >= 4 && dx <= 9;
        if (accepted && dy <= distance + 4 + 3)
            m_pitch_correction = 0;
    }
    m_anchors[column] = mark;
    return accepted;
}

void SlideTray::lay_grid(int matched) {
    const Point m = m_anchors[matched];
    for (int i = 0; i < m_template.columns; ++i) {
        if (i == matched)
            continue;
        m_anchors[i].y = m.y;
        m_anchors[i].x = i < matched ? m.x - column_offset(matched - i) : m.x + column_offset(i - matched);
    }
    if (m_template.columns == 4) {
        if (matched > 1) {
            m_anchors[0].x += 1;
            m_anchors[1].x += 1;
        }
        if (matched < 2) {
            m_anchors[2].x -= 1;
            m_anchors[3].x -= 1;
        }
    }
    for (int i = 0; i < m_template.columns; ++i)
        find_slides_in_column(i);
}

void SlideTray::find_slides_in_column(int column) {
    const Point a = m_anchors[column];
    if (a.x == 0 && a.y == 0)
        return;
    const int rows = std::min((m_image.height() - a.y - m_template.grid_y) / kSlidePitch, m_template.max_rows);
    for (int k = 0; k < rows; ++k) {
        const int x = a.x + m_template.grid_x + kGridInset;
        const int y = a.y + m_template.grid_y + kGridInset + k * (kSlidePitch + m_pitch_correction);
        if (is_slide_occupied(x, y))
            add_slide_frame(x, y);
    }
}

bool SlideTray::is_slide_occupied(int x, int y) const {
    const int probes[4][2] = {{x + 3, y + 3}, {x + 38, y + 3}, {x + 3, y + 37}, {x + 38, y + 37}};
    int dark = 0;
    for (const auto& p : probes)
        dark += m_image.inside(p[0], p[1]) && m_image.at(p[0], p[1]) < 240 ? 1 : 0;
    return dark >= 2;
}

void SlideTray::add_slide_frame(int x, int y) {
    int v = 0;
    int h = 0;
    for (int k = 0; k <= 6; ++k) {
        v += pixel(x + 21, y + k) + pixel(x + 21, y + 34 + k);
        h += pixel(x + k, y + 21) + pixel(x + 34 + k, y + 21);
    }
    FrameRect r = h > v ? FrameRect{x - 4, y + 1, x + 45, y + 39} : FrameRect{x + 1, y - 4, x + 39, y + 45};
    refine_frame_edges(r);
    FrameRect p = carry_rect(r, m_image, m_source);
    const double steps = m_source.resolution / double(kDetectionResolution);
    int k = static_cast<int>(steps);
    if (steps - k > 0.5)
        ++k;
    p.left += k;
    p.top += k;
    p.right -= k;
    p.bottom -= k;
    if (m_frames.size() < static_cast<size_t>(kMaxTrayFrames))
        m_frames.push_back(p);
}

void SlideTray::refine_frame_edges(FrameRect& r) const {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const auto best = [](const int (&energy)[8]) {
        int pick = 0;
        bool any = false;
        for (int j = 0; j < 8; ++j) {
            any = any || energy[j] != 0;
            if (energy[j] > energy[pick])
                pick = j;
        }
        return any ? pick : 4;
    };
    int top[8] = {}, bottom[8] = {}, left[8] = {}, right[8] = {};
    for (int j = 0; j < 8; ++j) {
        for (int c = 0; c < w; ++c) {
            const int x = r.left + c;
            top[j] += difference(x, r.top + j + 1, x, r.top + j);
            bottom[j] += difference(x, r.bottom - j - 2, x, r.bottom - j - 1);
        }
        for (int k = 1; k <= h; ++k) {
            const int y = r.top + k;
            left[j] += difference(r.left + j + 1, y, r.left + j, y);
            right[j] += difference(r.right - j - 2, y, r.right - j - 1, y);
        }
    }
    r.top += best(top) + 1;
    r.bottom -= best(bottom) + 1;
    r.left += best(left) + 1;
    r.right -= best(right) + 1;
}

bool SlideTray::try_template(const TrayTemplate& t, int origin_x) {
    m_template = t;
    m_pitch_correction = 1;
    for (const Pass& pass : kPasses)
        for (int c = t.first_column; c < t.columns; ++c) {
            if (!find_mark_window(origin_x + column_offset(c), t.origin_y, c, pass))
                continue;
            if (!confirm_companion(c))
                continue;
            lay_grid(c);
            return true;
        }
    return false;
}

int32_t SlideTray::corner_fallback() {
    MarkState marks(m_image);
    marks.spacing = MmToPreviewPixels(7.8);
    marks.tolerance = MmToPreviewPixels(3);
    marks.pairs.count = 1;
    marks.pairs.templates[0] =
        PairTemplate{MmToPreviewPixels(133), MmToPreviewPixels(90), MmToPreviewPixels(15.6)};
    MarkScan scan{{6, kCornerMask}, PixelClassifier{}, 28};
    ScanMarks(marks, FindDarkBounds(m_image), scan);
    LinkCornerMarks(marks);

    // Pairs of facing corners at the tray's pair distance, up to four.
    Point anchors[8];
    uint8_t classes[8] = {};
    int pairs = 0;
    const auto& nodes = marks.nodes();
    for (size_t p = 0; p < nodes.size() && pairs < 4; ++p) {
        if (!nodes[p].corner)
            continue;
        for (size_t q = p + 1; q < nodes.size(); ++q) {
            int16_t distance = 0;
            if (!nodes[q].corner || !is_candidate_pair(nodes[p], nodes[q], &distance))
                continue;
            const int16_t matched = MatchPairDistance(distance, marks.pairs, marks.tolerance);
            if (matched == 0)
                continue;
            anchors[2 * pairs] = Point{nodes[p].x, nodes[p].y};
            anchors[2 * pairs + 1] = Point{nodes[q].x, nodes[q].y};
            classes[2 * pairs] = static_cast<uint8_t>(PairDistanceClass(matched, marks.pairs));
            ++pairs;
            break;
        }
    }
    if (pairs == 0)
        return 1;
    for (int i = 0; i < pairs && classes[2 * i] != 0; ++i) {
        Point a = anchors[2 * i];
        Point b = anchors[2 * i + 1];
        int columns, rows, column_step, row_step, x0, y0;
        if (std::abs(a.x - b.x) < 3) {
            if (b.y < a.y)
                std::swap(a, b);
            columns = 3, rows = 2, column_step = 76, row_step = 59;
            x0 = a.x - 106 + 8;
            y0 = a.y + 18 + 8;
        } else if (std::abs(a.y - b.y) < 3) {
            if (b.x < a.x)
                std::swap(a, b);
            columns = 2, rows = 3, column_step = 59, row_step = 76;
            x0 = a.x + 18 + 8;
            y0 = a.y - 106 + 8;
        } else {
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            const int x = x0 + c * column_step;
            if (x < 0)
                continue;
            for (int r = 0; r < rows; ++r) {
                const int y = y0 + r * row_step;
                if (is_slide_occupied(x, y))
                    add_slide_frame(x, y);
            }
        }
    }
    return m_frames.empty() ? 1 : 0;
}

int32_t SlideTray::run(std::vector<FrameRect>& frames) {
    const int l = m_image.width();
    const TrayTemplate three{3, 1, 9, 47, 246, 4, 5, 5};
    const TrayTemplate four{4, 1, 9, 29, 483, 8, 5, 5};
    const int three_origin = l > 256 ? find_tray_left_edge() + MmToPreviewPixels(15) : 0;
    bool matched = try_template(three, three_origin);
    if (!matched) {
        for (Point& a : m_anchors)
            a = Point{};
        matched = try_template(four, MmToPreviewPixels(11));
    }
    const int32_t result = matched ? (m_frames.empty() ? 1 : 0) : corner_fallback();
    frames = m_frames;
    return result;
}

}  // namespace

int32_t FindFramesByTemplate(const DetectionSource& source, std::vector<FrameRect>& frames) {
    return RunFinder<SlideTray>(source, frames);
}

}  // namespace imaging
