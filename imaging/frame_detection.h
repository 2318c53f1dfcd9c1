// Film-frame detection, the parts the three finders share: the 30-dpi grey
// detection image made from the preview, pixel classes and the window
// matcher, the scan for bright marks, corner marks and their directions, the
// pair-distance table, and the carrying of results back to preview pixels.
// The finders are slide_tray.cpp, frame_holder.cpp and film_strip.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "interfaces/status.h"

namespace imaging {

inline constexpr int kDetectionResolution = 30;

// Millimetres as pixels of the detection image, truncated toward zero.
int16_t MmToPreviewPixels(double mm);

// The preview the finders look at: 8-bit RGB rows without padding.
struct DetectionSource {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
    int resolution = 0;
};

struct FrameRect {
    int32_t left, top, right, bottom;
    bool operator==(const FrameRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// 8-bit grey at 30 dpi, rows of `width` (the row length, two pixels more
// than the reduced width when that is even, one more when it is odd).
// Every read goes through inside() first: no test reads past the image.
class DetectionImage {
public:
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Only for positions inside().
    int at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // The pixel, or -1 outside the image.
    int value(int x, int y) const { return inside(x, y) ? at(x, y) : -1; }
    // Test images: width x height grey values.
    void assign(int width, int height, std::vector<uint8_t> pixels);

private:
    friend int32_t BuildDetectionImage(const DetectionSource&, DetectionImage&);
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

// kOk, kNoMemory, or kError when the preview reduces to nothing.
[[nodiscard]] int32_t BuildDetectionImage(const DetectionSource& source, DetectionImage& image);

// Builds the detection image of source and runs one finder over it: a
// finder type made of (source, image) whose run(frames) gives the result.
// An image that cannot be built finds nothing (1), or runs out of memory.
template <class Finder>
[[nodiscard]] int32_t RunFinder(const DetectionSource& source, std::vector<FrameRect>& frames) {
    frames.clear();
    DetectionImage image;
    const int32_t built = BuildDetectionImage(source, image);
    if (built != status::kOk)
        return built == status::kNoMemory ? status::kNoMemory : 1;
    Finder finder(source, image);
    return finder.run(frames);
}

// What one pixel of a window says.
enum class PixelResult { Miss = 0, Hit = 1, Reject = 2 };
inline constexpr int kProbeClass = -1;

// A classifier: ClassifyPixel with a caller's thresholds, or the fixed
// thresholds of ClassifyMarkPixel. A position outside the image is a miss
// for every class, probes included.
struct PixelClassifier {
    enum class Kind { Thresholds, Marks } kind = Kind::Marks;
    int bright_minimum = 0;
    int dark_maximum = 0;
    PixelResult classify(const DetectionImage& image, int x, int y, int pixel_class) const;
};
PixelResult ClassifyPixel(const DetectionImage& image, int x, int y, int bright_minimum, int dark_maximum,
                          int pixel_class);
PixelResult ClassifyMarkPixel(const DetectionImage& image, int x, int y, int pixel_class);

// An n x n mask of pixel classes, row by row.
struct WindowMask {
    int size;
    const int8_t* classes;
};

struct SearchRegion {
    int left, top, right, bottom;  // inclusive
};

enum class ProbeForm { Single, Four };

// Tests the window with top-left corner (x, y); the hits of a window that
// matched, or -1.
int MatchWindow(const DetectionImage& image, const WindowMask& mask, const PixelClassifier& classifier,
                int x, int y, ProbeForm form, const SearchRegion& region, int minimum_hits);

// The rectangle around every pixel below 170.
SearchRegion FindDarkBounds(const DetectionImage& image);

inline constexpr int kMaxMarks = 150;
inline constexpr int kNoNode = -1;

struct MarkNode {
    int next = kNoNode;
    int16_t y = 0;
    int16_t x = 0;
    uint8_t corner = 0;
    int16_t direction = 0;
    int first = kNoNode;
    int second = kNoNode;
    int16_t hits = 0;
};

struct PairTemplate {
    int16_t distance;
    int16_t half_width;  // a
    int16_t inset;       // c
};

struct PairTable {
    int16_t count = 0;
    PairTemplate templates[6] = {};
};

// The frame holder's six formats, shortest pair first.
PairTable holder_pair_table();

// The marks of one search and what links them.
class MarkState {
public:
    explicit MarkState(const DetectionImage& image) : m_image(image) { m_nodes.reserve(kMaxMarks); }
    const DetectionImage& image() const { return m_image; }
    std::vector<MarkNode>& nodes() { return m_nodes; }
    const std::vector<MarkNode>& nodes() const { return m_nodes; }
    int head() const { return m_nodes.empty() ? kNoNode : 0; }  // chained in detection order
    int16_t spacing = 0;
    int16_t tolerance = 0;
    PairTable pairs;

private:
    const DetectionImage& m_image;
    std::vector<MarkNode> m_nodes;
};

struct MarkScan {
    WindowMask mask;
    PixelClassifier classifier;
    int minimum_hits;
};

// Scans the region for marks. on_new_mark sees each new mark except the one
// that fills the pool, where the scan stops.
void ScanMarks(MarkState& state, const SearchRegion& region, const MarkScan& scan,
               const std::function<void(const MarkNode&)>& on_new_mark = nullptr);
void LinkCornerMarks(MarkState& state);

int16_t Direction(int16_t dx, int16_t dy);
bool opposite_directions(int difference);
// p and q face each other; distance gets their pair distance.
bool is_candidate_pair(const MarkNode& p, const MarkNode& q, int16_t* distance);
int16_t MatchPairDistance(int16_t distance, const PairTable& table, int16_t tolerance);
int PairDistanceClass(int16_t distance, const PairTable& table);

// From the detection image's pixels to the preview's.
struct PreviewPoint {
    int32_t x, y;
};
PreviewPoint carry_point(double x, double y, const DetectionImage& image, const DetectionSource& source);
FrameRect carry_rect(const FrameRect& r, const DetectionImage& image, const DetectionSource& source);

// The finders: 0 with frames, 1 with none, kNoMemory.
inline constexpr int kMaxTrayFrames = 32;
inline constexpr int kMaxHolderFrames = 6;
inline constexpr int kMaxStripFrames = 12;
[[nodiscard]] int32_t FindFramesByTemplate(const DetectionSource& source, std::vector<FrameRect>& frames);
[[nodiscard]] int32_t FindFramesByContent(const DetectionSource& source, std::vector<FrameRect>& frames);
// 0 (frames may be empty) or kNoMemory.
[[nodiscard]] int32_t FindStripFrames(const DetectionSource& source, std::vector<FrameRect>& frames);

}  // namespace imaging
