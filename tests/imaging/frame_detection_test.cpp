/*
 * Checks the building blocks of frame detection one at a time, on small images and nodes set up by
 * hand. They follow the path of the data: a preview is reduced to a detection image, its dark
 * bounds limit the scan for marks, marks are linked into corners, and points and rectangles are
 * carried back to the preview. MarkState is the shared piece: ScanMarks fills its pool of nodes,
 * and LinkCornerMarks works on that pool with the spacing the caller has set. Each test builds its
 * own image and state, so the tests do not depend on their order.
 */
#include "imaging/frame_detection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame_drawing.h"
#include "interfaces/status.h"

namespace {

using namespace imaging;
using imaging_test::Canvas;
using imaging_test::source_of;

// A detection pixel is 1/30 inch, so the result is mm x 30 / 25.4 with the fraction dropped: 11 mm
// is 12.99 and gives 12.
TEST(FrameDetection, MillimetresTruncateToDetectionPixels) {
    struct Case { double mm; int px; };
    const Case cases[] = {
        {1, 1},    {3, 3},    {4, 4},    {5, 5},    {6, 7},    {7, 8},    {7.8, 9},  {7.81, 9},
        {8, 9},    {9, 10},   {10, 11},  {11, 12},  {12, 14},  {15, 17},  {15.6, 18}, {20, 23},
        {24, 28},  {25, 29},  {35, 41},  {40, 47},  {45, 53},  {50, 59},  {70, 82},  {90, 106},
        {120, 141}, {133, 157}, {140, 165}, {209, 246}, {210, 248}, {409, 483},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MmToPreviewPixels(c.mm), c.px) << c.mm;
}

// The quotient dy / dx is cut to a whole number before the angle is taken, so (3, 5) gives 5 / 3 =
// 1 and the same 134 as (5, 5). With dx 0, up and down both give 179, and (0, 0) gives 90.
TEST(FrameDetection, DirectionTakesTheTruncatedQuotient) {
    struct Case { int dx, dy, degrees; };
    const Case cases[] = {{9, 0, 90},   {-9, 0, -90},  {0, 9, 179},   {0, -9, 179}, {5, 5, 134},
                          {5, -5, 46},  {-5, 5, -134}, {-5, -5, -46}, {3, 5, 134},  {0, 0, 90}};
    for (const auto& c : cases)
        EXPECT_EQ(Direction(static_cast<int16_t>(c.dx), static_cast<int16_t>(c.dy)), c.degrees)
            << c.dx << ", " << c.dy;
}

// The limits themselves count: 160 and -200 are each 20 from a half turn, while 201 and -159 are
// one degree too far.
TEST(FrameDetection, OppositeDirectionsLieWithin20DegreesOfAHalfTurn) {
    EXPECT_TRUE(opposite_directions(180));
    EXPECT_TRUE(opposite_directions(160));
    EXPECT_TRUE(opposite_directions(-200));
    EXPECT_FALSE(opposite_directions(150));
    EXPECT_FALSE(opposite_directions(201));
    EXPECT_FALSE(opposite_directions(-159));
}

TEST(FrameDetection, PairDistancesMatchStrictlyWithinTheTolerance) {
    const PairTable table = holder_pair_table();
    const int16_t expected[6][3] = {{76, 15, 17}, {99, 34, 15}, {108, 25, 22},
                                    {118, 34, 17}, {132, 67, 17}, {175, 54, 17}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table.templates[i].distance, expected[i][0]);
        EXPECT_EQ(table.templates[i].half_width, expected[i][1]);
        EXPECT_EQ(table.templates[i].inset, expected[i][2]);
    }
    // With tolerance 3, a distance must differ by less than 3: 74 matches 76, but 73 does not. The
    // class is the template's position counted from 1 and needs the exact distance, so 74 has
    // class 0 although it matches; pass the matched distance to get a class.
    struct Case { int distance, matched, pair_class; };
    const Case cases[] = {{73, 0, 0}, {74, 76, 0}, {76, 76, 1}, {78, 76, 0}, {79, 0, 0},
                          {99, 99, 2}, {101, 99, 0}, {176, 175, 0}, {175, 175, 6}, {10, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(MatchPairDistance(static_cast<int16_t>(c.distance), table, 3), c.matched) << c.distance;
        EXPECT_EQ(PairDistanceClass(static_cast<int16_t>(c.distance), table), c.pair_class) << c.distance;
    }
}

TEST(FrameDetection, DetectionImageRowsArePaddedFromTheLastPixel) {
    struct Case { int width; int row; };
    // An even width gains two pixels and an odd one gains one, so 10 becomes 12 and 9 becomes 10.
    // Code that walks a row by width() therefore also meets padding.
    for (const Case c : {Case{10, 12}, Case{9, 10}}) {
        // 30 x width preview pixels at 90 dpi reduce to width pixels.
        const int w = c.width * 3, h = 6;
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgb[(size_t(y) * w + x) * 3] = static_cast<uint8_t>(10 * (x / 3) + 3);
        DetectionImage image;
        ASSERT_EQ(BuildDetectionImage(source_of(rgb, w, h, 90), image), status::kOk);
        EXPECT_EQ(image.width(), c.row);
        EXPECT_EQ(image.height(), 2);
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(image.at(x, 1), 10 * x + 3) << x;
        // For width 10, columns 10 and 11 repeat the last real pixel, 10 x 9 + 3 = 93.
        for (int x = c.width; x < c.row; ++x)
            EXPECT_EQ(image.at(x, 1), 10 * (c.width - 1) + 3) << x;
    }
}

TEST(FrameDetection, ClassifiersNeverReadOutsideTheImage) {
    DetectionImage image;
    image.assign(3, 2, {0, 255, 100, 10, 220, 60});
    const PixelClassifier thresholds{PixelClassifier::Kind::Thresholds, 150, 70};
    for (int cls : {kProbeClass, 0, 1, 2, 3}) {
        // The coordinates lie just past an edge: x -1, x equal to the width 3 and, for the mark
        // classifier, y equal to the height 2.
        EXPECT_EQ(thresholds.classify(image, -1, 0, cls), PixelResult::Miss);
        EXPECT_EQ(thresholds.classify(image, 3, 1, cls), PixelResult::Miss);
        EXPECT_EQ(ClassifyMarkPixel(image, 0, 2, cls), PixelResult::Miss);
    }
    EXPECT_EQ(thresholds.classify(image, 0, 0, kProbeClass), PixelResult::Hit);
    EXPECT_EQ(thresholds.classify(image, 1, 0, kProbeClass), PixelResult::Reject);
    // The pixel 100 lies between the thresholds 70 and 150 and is a hit for neither class, but
    // class 2 rejects it while class 1 only misses.
    EXPECT_EQ(thresholds.classify(image, 2, 0, 2), PixelResult::Reject);
    EXPECT_EQ(thresholds.classify(image, 2, 0, 1), PixelResult::Miss);
    EXPECT_EQ(ClassifyMarkPixel(image, 1, 1, 3), PixelResult::Hit);
    EXPECT_EQ(ClassifyMarkPixel(image, 2, 0, 3), PixelResult::Reject);
    EXPECT_EQ(ClassifyMarkPixel(image, 2, 0, 2), PixelResult::Miss);
    EXPECT_EQ(ClassifyMarkPixel(image, 2, 1, 1), PixelResult::Hit);
    EXPECT_EQ(ClassifyMarkPixel(image, 2, 1, 0), PixelResult::Miss);
}

TEST(FrameDetection, DarkBounds) {
    DetectionImage bright;
    bright.assign(7, 5, std::vector<uint8_t>(35, 200));
    // With no dark pixel the region is the whole image, not an empty one. Right and bottom are
    // inclusive, hence 6 and 4 for a 7 x 5 image.
    const SearchRegion all = FindDarkBounds(bright);
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 6);
    EXPECT_EQ(all.bottom, 4);
    std::vector<uint8_t> px(35, 200);
    // 169 still counts as dark where 200 does not. The two dark pixels, (2, 1) and (5, 3), become
    // opposite corners of the bounds.
    px[1 * 7 + 2] = 169;
    px[3 * 7 + 5] = 0;
    DetectionImage dark;
    dark.assign(7, 5, px);
    const SearchRegion b = FindDarkBounds(dark);
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.top, 1);
    EXPECT_EQ(b.right, 5);
    EXPECT_EQ(b.bottom, 3);
}

// One 8 x 8 window, row by row: class 0 around the edge and at the cut corners, class 1 for the
// body and class 2 for the middle 2 x 2.
const int8_t kStripMask[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 2, 2, 1, 1, 0,
    0, 1, 1, 2, 2, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

MarkScan strip_scan() {
    return MarkScan{{8, kStripMask}, PixelClassifier{PixelClassifier::Kind::Thresholds, 150, 70}, 41};
}

// Copies the canvas pixel for pixel, without the reduction and row padding of BuildDetectionImage,
// so canvas coordinates can be compared directly with node positions.
DetectionImage image_of(const Canvas& c) {
    DetectionImage image;
    std::vector<uint8_t> px(size_t(c.width()) * c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            px[size_t(y) * c.width() + x] = c.at(x, y);
    image.assign(c.width(), c.height(), px);
    return image;
}

// Windows a pixel or two apart all match one drawn mark; the first makes
// the node and the best one, close by, moves it to its own centre.
TEST(FrameDetection, NearbyWindowsMergeIntoOneMovedMark) {
    Canvas c(40, 30, 0);
    c.strip_mark(17, 12);
    const DetectionImage image = image_of(c);
    MarkState state(image);
    int listed = 0;
    ScanMarks(state, FindDarkBounds(image), strip_scan(), [&](const MarkNode&) { ++listed; });
    ASSERT_EQ(state.nodes().size(), 1u);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(state.nodes()[0].x, 17);
    EXPECT_EQ(state.nodes()[0].y, 12);
    // The drawn mark is a full 6 x 6 square, but the mask expects its four corners dark, so 64 - 4
    // = 60 cells hit.
    EXPECT_EQ(state.nodes()[0].hits, 60);
}

TEST(FrameDetection, TheMarkScanStopsAt150Marks) {
    Canvas c(200, 200, 0);
    // 16 x 16 = 256 marks, well over the limit, each 6 wide with 6 dark pixels before the next.
    for (int y = 8; y < 200; y += 12)
        for (int x = 8; x < 200; x += 12)
            c.strip_mark(x, y);
    const DetectionImage image = image_of(c);
    MarkState state(image);
    int listed = 0;
    ScanMarks(state, FindDarkBounds(image), strip_scan(), [&](const MarkNode&) { ++listed; });
    EXPECT_EQ(state.nodes().size(), 150u);
    EXPECT_EQ(listed, 149);  // the mark that fills the pool is not handed on
}

TEST(FrameDetection, ThreeMarksInAnLMakeOneCornerMark) {
    DetectionImage image;
    // The nodes below lie outside this 10 x 10 image, so linking has to work from their positions
    // and the spacing.
    image.assign(10, 10, {});
    MarkState state(image);
    state.spacing = 9;
    auto& nodes = state.nodes();
    nodes.resize(3);
    nodes[0].x = 20, nodes[0].y = 20;  // the corner
    nodes[1].x = 29, nodes[1].y = 20;
    nodes[2].x = 20, nodes[2].y = 29;
    LinkCornerMarks(state);
    EXPECT_EQ(nodes[0].corner, 1);
    EXPECT_EQ(nodes[1].corner, 0);
    EXPECT_EQ(nodes[2].corner, 0);
    // The midpoint of the two arms, 24.5, is cut to 24; from (20, 20) that is (4, 4), whose
    // quotient 1 gives 134.
    EXPECT_EQ(nodes[0].direction, 134);  // towards (24, 24)
    EXPECT_EQ(nodes[1].first, 0);
    EXPECT_EQ(nodes[2].first, 0);
}

TEST(FrameDetection, PointsAndRectanglesCarryToThePreview) {
    DetectionImage image;
    image.assign(12, 8, {});
    DetectionSource source;
    source.width = 100;
    source.height = 70;
    const PreviewPoint p = carry_point(6, 3, image, source);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 26);  // 70 x 3 / 8 = 26.25
    // The top is 70 x 2 / 8 = 17.5, cut to 17; the size 6 x 4 scales to 50 x 35.
    const FrameRect r = carry_rect(FrameRect{3, 2, 9, 6}, image, source);
    EXPECT_EQ(r, (FrameRect{25, 17, 25 + 50, 17 + 35}));
}

}  // namespace
