// The three finders on previews drawn for them, and the entry point that
// reads the raw preview file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame_drawing.h"
#include "imaging/frame_detection.h"
#include "imaging/frame_detection_entry.h"
#include "imaging/raw_preview.h"
#include "imaging_fixture.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "raw_files.h"

namespace {

using namespace imaging;
using imaging_test::Canvas;
using imaging_test::source_of;

struct Preview {
    std::vector<uint8_t> rgb;
    DetectionSource source;
};

Preview preview_of(const Canvas& c, int scale) {
    Preview p;
    p.rgb = c.preview(scale);
    p.source = source_of(p.rgb, c.width() * scale, c.height() * scale, 30 * scale);
    return p;
}

int centre_x(const FrameRect& r) { return (r.left + r.right) / 2; }
int centre_y(const FrameRect& r) { return (r.top + r.bottom) / 2; }

struct MarkAt {
    int x, y;
};

// A vertical strip holder: the rail down the middle with its marks, film
// on the left (and on the right when asked).
Canvas strip_holder_with(bool film_right, const std::vector<MarkAt>& marks) {
    Canvas c(120, 280, 255);
    c.fill(8, 0, 50, 280, 100);
    if (film_right)
        c.fill(70, 0, 112, 280, 100);
    c.fill(52, 4, 68, 276, 0);
    for (const MarkAt& m : marks)
        c.strip_mark(m.x, m.y);
    return c;
}

// Marks in the rail's middle from y = 40 on, with these gaps (45 after
// the fourth).
Canvas strip_holder(bool film_right, const int (&gaps)[4] = {45, 45, 45, 45}, int marks = 5) {
    std::vector<MarkAt> at;
    int y = 40;
    for (int k = 0; k < marks; ++k) {
        at.push_back({60, y});
        y += k < 4 ? gaps[k] : 45;
    }
    return strip_holder_with(film_right, at);
}

std::vector<FrameRect> strip_frames(const Canvas& c, int scale) {
    const Preview p = preview_of(c, scale);
    std::vector<FrameRect> frames;
    EXPECT_EQ(FindStripFrames(p.source, frames), status::kOk);
    return frames;
}

// Five marks at these x values, 45 apart from y = 55 on.
std::vector<MarkAt> column_of(const int (&xs)[5]) {
    std::vector<MarkAt> at;
    for (int k = 0; k < 5; ++k)
        at.push_back({xs[k], 55 + 45 * k});
    return at;
}

TEST(StripFinder, FiveRegularMarksPlaceTwelveFrames) {
    const Canvas c = strip_holder(true);
    const Preview p = preview_of(c, 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindStripFrames(p.source, frames), status::kOk);
    ASSERT_EQ(frames.size(), 12u);
    for (size_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const FrameRect& f = frames[k];
        if (k < 6) {
            EXPECT_GE(centre_x(f), 8);
            EXPECT_LT(centre_x(f), 50);
        } else {
            EXPECT_GE(centre_x(f), 70);
            EXPECT_LT(centre_x(f), 112);
        }
    }
    // Frames follow the marks down the strip, the sixth one pitch below.
    for (size_t k = 1; k < 6; ++k)
        EXPECT_GT(frames[k].top, frames[k - 1].top);
}

TEST(StripFinder, OnlyCandidatesOverFilmAreKept) {
    const Preview p = preview_of(strip_holder(false), 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindStripFrames(p.source, frames), status::kOk);
    ASSERT_EQ(frames.size(), 6u);
    for (const auto& f : frames)
        EXPECT_LT(centre_x(f), 50);
}

TEST(StripFinder, GapsMustBeMultiplesOfThePitch) {
    struct Case { int gaps[4]; int marks; size_t frames; };
    const Case cases[] = {
        {{45, 44, 90, 47}, 5, 12},  // a missing mark counts as a double gap
        {{45, 45, 49, 45}, 5, 0},   // 49 is not within 2 of 45
        {{45, 45, 45, 45}, 6, 0},   // six marks are one too many
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gaps[2] << ", " << c.marks << " marks");
        const Preview p = preview_of(strip_holder(true, c.gaps, c.marks), 1);
        std::vector<FrameRect> frames;
        ASSERT_EQ(FindStripFrames(p.source, frames), status::kOk);
        EXPECT_EQ(frames.size(), c.frames);
    }
}

// A mark within 2 of two lines' keys joins both: the four marks at 60
// complete the line of the mark at 62 (regular) as well as that of the
// mark at 58 (its first gap of 60 makes it irregular), so a strip is found
// along the second line; its x values, as drawn, average 60.4 and count as
// 60.
TEST(StripFinder, AMarkNearTwoLinesJoinsBoth) {
    std::vector<MarkAt> marks = {{58, 40}};
    const std::vector<MarkAt> line = column_of({62, 60, 60, 60, 60});
    marks.insert(marks.end(), line.begin(), line.end());
    const std::vector<FrameRect> frames = strip_frames(strip_holder_with(true, marks), 10);
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(frames, strip_frames(strip_holder_with(true, column_of({60, 60, 60, 60, 60})), 10));
}

// The mean of the five x values rounds up only past one half: marks drawn
// at an average of 60.4 place the frames as marks at 60 do, 60.6 as marks
// at 61. Five whole values never average exactly one half.
TEST(StripFinder, TheMeanRoundsUpPastAHalf) {
    const std::vector<FrameRect> at_60 = strip_frames(strip_holder_with(true, column_of({60, 60, 60, 60, 60})), 10);
    const std::vector<FrameRect> at_61 = strip_frames(strip_holder_with(true, column_of({61, 61, 61, 61, 61})), 10);
    ASSERT_EQ(at_60.size(), 12u);
    ASSERT_NE(at_60, at_61);
    EXPECT_EQ(strip_frames(strip_holder_with(true, column_of({60, 61, 61, 60, 60})), 10), at_60);
    EXPECT_EQ(strip_frames(strip_holder_with(true, column_of({61, 61, 61, 60, 60})), 10), at_61);
}

// At 300 dpi a vertical strip's frames are 282 x 408, the other side 486
// pixels further right, the sixth frame 450 below the fifth.
TEST(StripFinder, FramesAt300DpiHaveTheirSize) {
    const Preview p = preview_of(strip_holder(true), 10);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindStripFrames(p.source, frames), status::kOk);
    ASSERT_EQ(frames.size(), 12u);
    for (const auto& f : frames) {
        EXPECT_EQ(f.right - f.left, 282);
        EXPECT_EQ(f.bottom - f.top, 408);
    }
    EXPECT_EQ(frames[6].left - frames[0].left, 2 * 237 + 12);
    EXPECT_EQ(frames[5].top - frames[4].top, 450);
    EXPECT_EQ(frames[11].top, frames[5].top);
}

TEST(StripFinder, HorizontalStripsAreFoundByRows) {
    // The vertical holder turned a quarter: the rail runs across.
    const Canvas v = strip_holder(true);
    Canvas c(v.height(), v.width(), 255);
    for (int y = 0; y < v.height(); ++y)
        for (int x = 0; x < v.width(); ++x)
            c.fill(y, x, y + 1, x + 1, v.at(x, y));
    const Preview p = preview_of(c, 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindStripFrames(p.source, frames), status::kOk);
    EXPECT_EQ(frames.size(), 12u);
    for (const auto& f : frames) {
        EXPECT_EQ(f.right - f.left, 2 * 20);  // c' = trunc(0.68 x 30)
        EXPECT_EQ(f.bottom - f.top, 2 * 14);
    }
}

// A frame holder: two corner marks of three holes each face each other on
// one row, 76 pixels apart, with film between them.
void holder_corner(Canvas& c, int x, int y, int towards) {
    c.holder_hole(x, y);
    c.holder_hole(x + 6 * towards, y - 7);
    c.holder_hole(x + 6 * towards, y + 7);
}

Canvas frame_holder(int distance, uint8_t film) {
    Canvas c(140, 80, 0);
    const int x = 30, y = 40;
    c.fill(x + 14, y - 12, x + distance - 13, y + 13, film);
    holder_corner(c, x, y, 1);
    holder_corner(c, x + distance, y, -1);
    return c;
}

TEST(HolderFinder, FacingCornersGiveTheFrameBetweenThem) {
    const Canvas c = frame_holder(76, 110);
    const Preview p = preview_of(c, 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindFramesByContent(p.source, frames), 0);
    ASSERT_EQ(frames.size(), 1u);
    // 42 x 30 around the line between the marks, then normalised to
    // (x + 19, y - 13) .. (x + 76 - 17, y + 14) and carried.
    DetectionImage image;
    ASSERT_EQ(BuildDetectionImage(p.source, image), status::kOk);
    const FrameRect expected = carry_rect(FrameRect{30 + 19, 40 - 13, 30 + 76 - 17, 40 + 14}, image, p.source);
    EXPECT_EQ(frames[0], expected);
}

TEST(HolderFinder, PairsNeedAFormatAndFilm) {
    struct Case { const char* name; int distance; uint8_t film; int result; };
    const Case cases[] = {
        {"template 2 distance", 99, 110, 0},
        {"73 matches no template", 73, 110, 1},
        {"79 matches no template", 79, 110, 1},
        {"white between the marks", 76, 250, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Preview p = preview_of(frame_holder(c.distance, c.film), 1);
        std::vector<FrameRect> frames;
        EXPECT_EQ(FindFramesByContent(p.source, frames), c.result);
        EXPECT_EQ(frames.size(), c.result == 0 ? 1u : 0u);
    }
}

// A partner at 99 found first and one at 76 later: the shorter is taken.
TEST(HolderFinder, TheShorterFormatWins) {
    Canvas c(160, 80, 0);
    c.fill(44, 28, 94, 53, 110);
    holder_corner(c, 30, 38, 1);        // first in chain order
    holder_corner(c, 30 + 99, 39, -1);  // then the partner at 99
    holder_corner(c, 30 + 76, 41, -1);  // and the one at 76
    const Preview p = preview_of(c, 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindFramesByContent(p.source, frames), 0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LT(frames[0].right - frames[0].left, 50);  // template 1's 42, not template 2's 69
}

// A three-column slide tray: the column mark near the top, its companion
// drawn so that its window lies 246 + delta pixels below the mark's, slides
// in the grid the mark places.
struct Tray {
    Canvas canvas;
    int anchor_x, anchor_y;
};

Tray slide_tray(int delta, int pitch) {
    Tray t{Canvas(250, 320, 255), 0, 0};
    Canvas& c = t.canvas;
    c.fill(0, 0, 250, 25, 0);
    const int hx = 90, hy = 14;
    c.fill(hx, hy, hx + 4, hy + 4, 255);
    t.anchor_x = hx + 5;
    t.anchor_y = hy + 5;
    const int ky = hy + 246 + delta;
    c.fill(0, ky - 10, 250, ky + 16, 0);
    c.fill(hx - 7, ky, hx - 2, ky + 5, 255);
    for (int column = 0; column < 3; ++column)
        for (int k = 0; k < 2; ++k) {
            const int x = t.anchor_x + (column - 1) * 82 + 13;
            const int y = t.anchor_y + 13 + k * pitch;
            c.fill(x - 2, y + 2, x + 43, y + 38, 90);
        }
    return t;
}

TEST(TrayFinder, MarksAndCompanionsPlaceTheSlides) {
    const Tray t = slide_tray(5, 59);
    const Preview p = preview_of(t.canvas, 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindFramesByTemplate(p.source, frames), 0);
    ASSERT_EQ(frames.size(), 6u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const int column = static_cast<int>(i) / 2;
        const int k = static_cast<int>(i) % 2;
        const int x = t.anchor_x + (column - 1) * 82 + 13;
        const int y = t.anchor_y + 13 + k * 59;
        EXPECT_GT(centre_x(frames[i]), x - 2);
        EXPECT_LT(centre_x(frames[i]), x + 43);
        EXPECT_GT(centre_y(frames[i]), y + 2);
        EXPECT_LT(centre_y(frames[i]), y + 38);
    }
    EXPECT_EQ(frames[1].top - frames[0].top, 59);
}

TEST(TrayFinder, TheCompanionSetsTheRowPitch) {
    struct Case { int delta; int pitch; size_t frames; };
    // 5 keeps the pitch of 59, 9 makes it 60; 15 lies beyond the
    // tolerance, and a companion drawn 3 above the search finds none.
    const Case cases[] = {{5, 59, 6}, {9, 60, 6}, {15, 60, 0}, {-3, 59, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        const Tray t = slide_tray(c.delta, c.pitch);
        const Preview p = preview_of(t.canvas, 1);
        std::vector<FrameRect> frames;
        EXPECT_EQ(FindFramesByTemplate(p.source, frames), c.frames ? 0 : 1);
        ASSERT_EQ(frames.size(), c.frames);
        if (c.frames) {
            EXPECT_EQ(frames[1].top - frames[0].top, c.pitch);
        }
    }
}

// A tray whose body is one even grey from body_left on, under a black top
// band that carries the column mark and a black band across the companion:
// every slide position holds a slide and no opening has an edge, so each
// side of every opening moves in by 5 and the frames show exactly where
// the grid put its positions. The mark is anchored at (mark_x + 5, 19),
// its companion 6 to the left and distance + 5 below.
Canvas even_tray(int width, int height, int body_left, int mark_x, int companion_distance) {
    Canvas c(width, height, 255);
    const int hy = 14;
    const int ky = hy + companion_distance + 5;
    c.fill(0, 0, width, 26, 0);
    c.fill(body_left, 26, width, height, 90);
    c.fill(mark_x, hy, mark_x + 4, hy + 4, 255);
    c.fill(0, ky - 10, width, ky + 16, 0);
    c.fill(mark_x - 7, ky, mark_x - 2, ky + 5, 255);
    return c;
}

// The frame of the slide position (x, y) in an even tray: the portrait
// opening (equal edge sums), each side in by 5, carried to the preview and
// moved in by one 30-dpi step.
FrameRect even_slide(int x, int y, const DetectionImage& image, const DetectionSource& source) {
    const FrameRect f = carry_rect(FrameRect{x + 1 + 5, y - 4 + 5, x + 39 - 5, y + 45 - 5}, image, source);
    return FrameRect{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
}

// The slide positions of columns anchored at these x values, rows 59
// apart from the anchor row 19, column by column.
std::vector<FrameRect> even_slides(const std::vector<int>& anchors, int rows, const Preview& p) {
    DetectionImage image;
    EXPECT_EQ(BuildDetectionImage(p.source, image), status::kOk);
    std::vector<FrameRect> frames;
    for (int x : anchors)
        for (int k = 0; k < rows; ++k)
            frames.push_back(even_slide(x + 5 + 8, 19 + 5 + 8 + 59 * k, image, p.source));
    return frames;
}

// Up to a detection image 256 wide the three-column tray starts at x 0;
// wider, at the tray's left edge (here 10) + 17.
TEST(TrayFinder, TheThreeColumnOriginMovesToTheTrayEdgePast256) {
    struct Case {
        int width;  // the detection image is 2 wider
        int mark_x;
        int anchor_x;  // of the matched column 1, or 0 for none
    };
    const Case cases[] = {{254, 85, 90}, {254, 112, 0}, {256, 112, 117}, {256, 85, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L " << c.width + 2 << ", mark at " << c.mark_x);
        const Preview p = preview_of(even_tray(c.width, 290, 10, c.mark_x, 246), 1);
        std::vector<FrameRect> frames;
        const int32_t result = FindFramesByTemplate(p.source, frames);
        if (c.anchor_x == 0) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(frames.empty());
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(frames, even_slides({c.anchor_x - 82, c.anchor_x, c.anchor_x + 82}, 4, p));
    }
}

// A four-column tray (its companion 483 + 5 below) whose mark is found in
// column 2: columns 0 and 1 lie 165 and 82 to its left, each moved one
// pixel right, column 3 82 to its right; eight slides a column.
TEST(TrayFinder, AFourColumnMatchInColumnTwoPlacesTheOtherColumns) {
    const Preview p = preview_of(even_tray(331, 530, 0, 180, 483), 1);
    std::vector<FrameRect> frames;
    ASSERT_EQ(FindFramesByTemplate(p.source, frames), 0);
    EXPECT_EQ(frames, even_slides({185 - 165 + 1, 185 - 82 + 1, 185, 185 + 82}, 8, p));
}

TEST(TrayFinder, NoMarksAndNoCornerPairsFindNothing) {
    Canvas c(200, 200, 128);
    const Preview p = preview_of(c, 1);
    std::vector<FrameRect> frames;
    EXPECT_EQ(FindFramesByTemplate(p.source, frames), 1);
    EXPECT_TRUE(frames.empty());
}

// The entry point over raw preview files.
class FrameList : public testing::Test {
protected:
    std::string write_preview(const Canvas& c, int scale, std::vector<uint8_t>* bytes_out = nullptr) {
        const std::vector<uint8_t> rgb = c.preview(scale);
        std::vector<uint8_t> file(QV_RAW_HEADER_SIZE);
        const RawImageHeader h{c.width() * scale, c.height() * scale, static_cast<uint16_t>(30 * scale), 24, 3, 8, 1, 0};
        write_raw_header(h, file.data());
        file.insert(file.end(), rgb.begin(), rgb.end());
        if (bytes_out)
            *bytes_out = file;
        imaging_test::write_file(m_file.path(), file);
        return m_file.path();
    }
    imaging_test::TempFile m_file{"QVgPreview"};
};

TEST_F(FrameList, FramesGoIntoTheEntries) {
    const std::string path = write_preview(strip_holder(true), 1);
    FrameEntry entries[QV_FRAME_ENTRY_CAPACITY];
    std::memset(entries, 0xAB, sizeof entries);
    int16_t count = -1;
    for (int32_t holder : {3, 4}) {
        EXPECT_EQ(GenerateScanFrameList(path.c_str(), holder, entries, &count), 0);
        ASSERT_EQ(count, 12);
    }
    std::vector<FrameRect> frames;
    const Canvas c = strip_holder(true);
    const Preview p = preview_of(c, 1);
    ASSERT_EQ(FindStripFrames(p.source, frames), status::kOk);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i].zero, 0);
        EXPECT_EQ(static_cast<uint16_t>(entries[i].kept), 0xABAB);
        EXPECT_EQ(entries[i].left, frames[i].left);
        EXPECT_EQ(entries[i].bottom, frames[i].bottom);
    }
    EXPECT_EQ(entries[12].left, static_cast<int32_t>(0xABABABAB));
}

TEST_F(FrameList, NothingFoundIsOne) {
    const std::string path = write_preview(strip_holder(true), 1);
    FrameEntry entries[QV_FRAME_ENTRY_CAPACITY];
    int16_t count = -1;
    for (int32_t holder : {0, 5, -1, 2}) {
        EXPECT_EQ(GenerateScanFrameList(path.c_str(), holder, entries, &count), 1) << holder;
        EXPECT_EQ(count, 0);
    }
    count = -1;
    EXPECT_EQ(GenerateScanFrameList((m_file.dir() + "/missing").c_str(), 3, entries, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GenerateScanFrameList(nullptr, 3, entries, &count), 1);
    EXPECT_EQ(GenerateScanFrameList(path.c_str(), 3, nullptr, &count), 1);
}

TEST_F(FrameList, DamagedFilesFindNothing) {
    std::vector<uint8_t> good;
    write_preview(strip_holder(true), 1, &good);
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    cases.push_back({"truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 7)});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 9)});
    auto oversized = good;
    oversized.insert(oversized.end(), 300, 0);
    cases.push_back({"oversized", oversized});
    auto huge = good;
    for (int i = 0; i < 8; ++i)
        huge[i] = 0xFF;  // width and height -1
    cases.push_back({"negative size", huge});
    auto wide = good;
    wide[0] = 0x00, wide[1] = 0x00, wide[2] = 0x00, wide[3] = 0x40;  // 2^30 pixels a line
    cases.push_back({"line beyond any preview", wide});
    auto grey = good;
    grey[10] = 8, grey[11] = 1;
    cases.push_back({"not 24-bit", grey});
    auto no_res = good;
    no_res[8] = no_res[9] = 0;
    cases.push_back({"no resolution", no_res});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        imaging_test::write_file(m_file.path(), c.bytes);
        FrameEntry entries[QV_FRAME_ENTRY_CAPACITY];
        int16_t count = -1;
        EXPECT_EQ(GenerateScanFrameList(m_file.path().c_str(), 3, entries, &count), 1);
        EXPECT_EQ(count, 0);
    }
}

}  // namespace
