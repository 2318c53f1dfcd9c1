// Film frames in a frame holder: each opening is marked at two opposite
// ends by corner marks; two corners that face each other at one of the
// holder's six pair distances give a frame of that format between them.
#include <algorithm>
#include <cmath>

#include "imaging/frame_detection.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

const int8_t kHolderMask[36] = {
    0, 0, 0, 0, 0, 0,  //
    0, 1, 2, 2, 1, 0,  //
    0, 2, 3, 3, 2, 0,  //
    0, 2, 3, 3, 2, 0,  //
    0, 1, 2, 2, 1, 0,  //
    0, 0, 0, 0, 0, 0,
};

struct Rect {
    int left, top, right, bottom;
};

int trunc_to_int(double v) {
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(v);
}

Rect frame_from_skewed_pair(const MarkNode& p, const MarkNode& q, int a, int c) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double s = dy / dx;
    double g = std::sqrt(double(c) * c / (s * s + 1));
    if (dx > 0)
        g = -g;
    const double t = s * g;
    const double px = p.x + g, py = p.y + t;
    const double qx = q.x - g, qy = q.y - t;
    const double u = -1 / s;
    const double v = std::sqrt(double(a) * a / (u * u + 1));
    const double b = u * v;
    double left, right, top, bottom;
    if (dx > 0) {
        right = px + v;
        left = qx - v;
        if (dy < 0) {
            top = py - b;
            bottom = qy + b;
        } else {
            bottom = py - b;
            top = qy + b;
        }
    } else {
        left = px - v;
        right = qx + v;
        if (dy < 0) {
            top = py + b;
            bottom = qy - b;
        } else {
            bottom = py + b;
            top = qy - b;
        }
    }
    return Rect{trunc_to_int(left), trunc_to_int(top), trunc_to_int(right), trunc_to_int(bottom)};
}

// Mostly white is not film. Positions outside the image count as examined
// and not white; only the part inside is read.
bool is_film_area(const DetectionImage& image, const Rect& r) {
    const int64_t rows = std::max<int64_t>(0, int64_t{r.bottom} - 2 - r.top + 1);
    const int64_t columns = std::max<int64_t>(0, int64_t{r.right} - 1 - r.left + 1);
    const int64_t examined = rows * columns;
    int64_t white = 0;
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom - 2, image.height() - 1);
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right - 1, image.width() - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            white += image.at(x, y) > 240 ? 1 : 0;
    return static_cast<double>(white) / static_cast<double>(1 + examined) < 0.4;
}

void normalise_frame_rect(Rect& r, int width, int height) {
    if (r.right - r.left > r.bottom - r.top) {
        ++r.bottom;
        ++r.right;
        ++r.left;
    } else {
        ++r.top;
        ++r.right;
        ++r.bottom;
    }
    if (r.right <= 0)
        r.right = 1;
    if (r.right > width)
        r.right = width;
    if (r.left < 0)
        r.left = 0;
    if (r.left >= r.right)
        r.left = r.right - 1;
    if (r.bottom <= 0)
        r.bottom = 1;
    if (r.bottom > height)
        r.bottom = height;
    if (r.top < 0)
        r.top = 0;
    if (r.top >= r.bottom)
        r.top = r.bottom - 1;
    if (r.right - r.left > r.bottom - r.top) {
        r.left += 1;
        r.right -= 1;
        r.top += 2;
        r.bottom -= 2;
    } else {
        r.left += 2;
        r.right -= 2;
        r.top += 1;
        r.bottom -= 1;
    }
}

class FrameHolder {
public:
    FrameHolder(const DetectionSource& source, const DetectionImage& image)
        : m_source(source), m_image(image), m_marks(image) {
        m_marks.spacing = MmToPreviewPixels(7.81);
        m_marks.tolerance = MmToPreviewPixels(3);
        m_marks.pairs = holder_pair_table();
    }

    int32_t run(std::vector<FrameRect>& frames) {
        ScanMarks(m_marks, FindDarkBounds(m_image), MarkScan{{6, kHolderMask}, PixelClassifier{}, 28});
        LinkCornerMarks(m_marks);
        pair_corners();
        frames = m_frames;
        return m_frames.empty() ? 1 : 0;
    }

private:
    int16_t match(int16_t distance) const { return MatchPairDistance(distance, m_marks.pairs, m_marks.tolerance); }

    void pair_corners() {
        auto& nodes = m_marks.nodes();
        const int16_t shortest = m_marks.pairs.templates[0].distance;
        for (size_t p = 0; p < nodes.size(); ++p) {
            // A mark that was the second of a tried pair starts no walk; the
            // first mark of a failed pair walks on.
            if (!nodes[p].corner)
                continue;
            for (size_t q = p + 1; q < nodes.size(); ++q) {
                int16_t distance = 0;
                if (!nodes[q].corner || !is_candidate_pair(nodes[p], nodes[q], &distance))
                    continue;
                size_t best = q;
                int16_t m = match(distance);
                if (m != shortest) {
                    for (size_t s = q + 1; s < nodes.size(); ++s) {
                        int16_t d = 0;
                        if (!nodes[s].corner || !is_candidate_pair(nodes[p], nodes[s], &d))
                            continue;
                        const int16_t m2 = match(d);
                        if (m2 != 0 && m2 < m) {
                            best = s;
                            m = m2;
                        }
                    }
                }
                if (frame_from_pair(nodes[p], nodes[best], m))
                    break;
                q = best;
            }
        }
    }

    bool frame_from_pair(MarkNode& p, MarkNode& q, int16_t m) {
        const PairTemplate* t = nullptr;
        for (int i = 0; i < m_marks.pairs.count && !t; ++i)
            if (m != 0 && m_marks.pairs.templates[i].distance == m)
                t = &m_marks.pairs.templates[i];
        if (!t)
            return false;
        p.corner = 0;
        q.corner = 0;
        const int a = t->half_width;
        const int c = t->inset;
        Rect r;
        if (p.y == q.y)
            r = Rect{std::min(p.x, q.x) + c, p.y - a, std::max(p.x, q.x) - c, p.y + a};
        else if (p.x == q.x)
            r = Rect{p.x - a, std::min(p.y, q.y) + c, p.x + a, std::max(p.y, q.y) - c};
        else
            r = frame_from_skewed_pair(p, q, a, c);
        if (!is_film_area(m_image, r))
            return false;
        normalise_frame_rect(r, m_image.width(), m_image.height());
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        const FrameRect carried = carry_rect(FrameRect{r.left, r.top, r.right, r.bottom}, m_image, m_source);
        if (m_frames.size() < static_cast<size_t>(kMaxHolderFrames))
            m_frames.push_back(carried);
        return true;
    }

    const DetectionSource& m_source;
    const DetectionImage& m_image;
    MarkState m_marks;
    std::vector<FrameRect> m_frames;
};

}  // namespace

int32_t FindFramesByContent(const DetectionSource& source, std::vector<FrameRect>& frames) {
    return RunFinder<FrameHolder>(source, frames);
}

}  // namespace imaging
