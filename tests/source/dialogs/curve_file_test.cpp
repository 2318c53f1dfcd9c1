// The curve-file codec: what Save writes, what Load takes back, and the
// damaged files Load refuses without touching a curve.
#include "source/dialogs/curve_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/temp_system_folder.h"
#include "curve_points.h"

namespace {

using curve_file::Result;
using Curves = CDlgCurve[curve_file::kSlotCount];

using curve_test::make_curve;
using curve_test::Point;
using curve_test::points_of;

// Checks the curve-file codec both through files on disk and through byte arrays handed straight
// to decode. The arrays are built as 16-bit words, high byte first: a leading 1, a record count,
// then for each record its point count and its points, output before input. Most tests fill the
// four slots with curves of 4, 3, 5 and 2 points, so a record that reaches the wrong slot shows at
// once. A second set filled the same way stays untouched as the reference for slots that must not
// change.
void fill_distinct(Curves& curves) {
    curves[0] = make_curve({0, 10}, {{64, 80}, {128, 120}}, {255, 250});
    curves[1] = make_curve({5, 0}, {{100, 140}}, {240, 255});
    curves[2] = make_curve({0, 0}, {{30, 60}, {90, 100}, {200, 190}}, {255, 255});
    curves[3] = make_curve({12, 3}, {}, {220, 230});
}

void expect_same(const CDlgCurve& got, const CDlgCurve& want, int slot) {
    const std::vector<Point> a = points_of(got), b = points_of(want);
    // A fatal failure here leaves only this helper, before the loop can index past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(a.size(), b.size()) << "slot " << slot;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << "slot " << slot << " point " << i;
        EXPECT_EQ(a[i].y, b[i].y) << "slot " << slot << " point " << i;
    }
}

std::vector<uint8_t> words(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) {
        // High byte first, so 255 becomes 00 FF and 0x1F70 becomes 1F 70.
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty, so callers find out through their comparison of
    // size or content.
    if (file == nullptr)
        return bytes;
    // The int keeps a data byte of FF apart from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

TEST(CurveFile, SaveThenLoadGivesTheFourCurvesPointForPoint) {
    platform::TempSystemFolder folder;
    const std::string path = folder.scratch_path() + "tones.ACV";
    Curves saved;
    fill_distinct(saved);
    ASSERT_EQ(curve_file::save(path, saved), Result::Ok);

    // These start as default curves, so a match with the saved set can only come from the file.
    Curves loaded;
    ASSERT_EQ(curve_file::load(path, loaded), Result::Ok);
    for (int k = 0; k < curve_file::kSlotCount; ++k)
        expect_same(loaded[k], saved[k], k);

    // Five records, the last the identity the readers expect.
    const std::vector<uint8_t> bytes = read_all(path);
    // The 4-byte header and a 10-byte closing record are the least that the iterator arithmetic
    // below needs.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), words({1, 5}));
    const std::vector<uint8_t> fifth(bytes.end() - 10, bytes.end());
    EXPECT_EQ(fifth, (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF}));
}

TEST(CurveFile, RecordsGoToTheirSlotsAndAtMostFourAreRead) {
    // Each pair is output then input, so 10, 0 is the point with input 0 and output 10.
    const std::vector<uint8_t> record_a = words({2, 10, 0, 200, 255});  // (0,10)-(255,200)
    const std::vector<uint8_t> record_b = words({3, 0, 0, 90, 60, 255, 255});
    struct Case {
        const char* name;
        int count;
        int records;
        int changed;  // slots taken from the file; the rest keep theirs
    } cases[] = {
        {"three records change three slots", 3, 3, 3},
        {"five records give four curves", 5, 5, 4},
        {"no record changes nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = words({1, c.count});
        for (int k = 0; k < c.records; ++k) {
            // Alternating the two records gives slots 0 and 2 the first and slots 1 and 3 the
            // second, which shows the order of filling; the fifth record has no slot.
            const std::vector<uint8_t>& record = k % 2 == 0 ? record_a : record_b;
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        Curves curves, before;
        fill_distinct(curves);
        fill_distinct(before);
        ASSERT_EQ(curve_file::decode(bytes.data(), bytes.size(), curves), Result::Ok);
        for (int k = 0; k < curve_file::kSlotCount; ++k) {
            if (k >= c.changed) {
                expect_same(curves[k], before[k], k);
                continue;
            }
            const std::vector<Point> want =
                k % 2 == 0 ? std::vector<Point>{{0, 10}, {255, 200}} : std::vector<Point>{{0, 0}, {60, 90}, {255, 255}};
            const std::vector<Point> got = points_of(curves[k]);
            ASSERT_EQ(got.size(), want.size()) << "slot " << k;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_TRUE(got[i].x == want[i].x && got[i].y == want[i].y) << "slot " << k << " point " << i;
        }
    }
}

TEST(CurveFile, InnerPointsFollowTheCurveModel) {
    // Inner inputs of 0 and 255 drop out; a repeated input keeps the later
    // point; only the low byte of each word counts.
    const std::vector<uint8_t> bytes =
        words({1, 1, 6, 0, 0, 50, 0, 40, 40, 0x1F70, 40, 9, 255, 255, 255});
    Curves curves;
    ASSERT_EQ(curve_file::decode(bytes.data(), bytes.size(), curves), Result::Ok);
    const std::vector<Point> got = points_of(curves[0]);
    // Of the six pairs, input 0 with output 50 and input 255 with output 9 are inner ones and drop
    // out. The two at input 40 become one with output 0x70, which leaves that point between the
    // two ends.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].x, 40);
    EXPECT_EQ(got[1].y, 0x70);
}

TEST(CurveFile, DamagedFilesAreRefusedAndChangeNoCurve) {
    std::vector<uint8_t> twenty_one = words({1, 1, 21});
    std::vector<uint8_t> twenty = words({1, 1, 20});
    // Inputs rise by 12, up to 228 for the twentieth pair and 240 for the last. None repeats, so
    // the two records differ only in length, on either side of the limit of 20.
    for (int i = 0; i < 21; ++i) {
        const std::vector<uint8_t> pair = words({i * 12, i * 12});
        twenty_one.insert(twenty_one.end(), pair.begin(), pair.end());
        if (i < 20)
            twenty.insert(twenty.end(), pair.begin(), pair.end());
    }
    // The second record announces three points, which is six words, but only three words follow.
    std::vector<uint8_t> truncated = words({1, 2, 2, 0, 0, 255, 255, 3, 0, 0, 128});
    // The first record is good, so a decoder that stored records as it read them would already
    // have changed slot 0.
    std::vector<uint8_t> second_bad = words({1, 2, 2, 0, 0, 255, 255, 1, 0, 0});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Result result;
    } cases[] = {
        {"an empty file", {}, Result::BadFile},
        {"a header cut short", {0x00, 0x01, 0x00}, Result::BadFile},
        {"a record count without records", words({1, 1}), Result::BadFile},
        {"a record cut inside its pairs", truncated, Result::BadFile},
        {"a record of no point", words({1, 1, 0}), Result::BadFile},
        {"a record of one point", words({1, 1, 1, 0, 0}), Result::BadFile},
        {"a second record of one point after a good one", second_bad, Result::BadFile},
        {"a record of 21 points", twenty_one, Result::BadFile},
        {"a count of FF FF with one record", [] {
             // The count promises 65535 records and the bytes end after one, so the read must stop
             // at the end of the data and not trust the count.
             std::vector<uint8_t> b = {0x00, 0x01, 0xFF, 0xFF};
             const std::vector<uint8_t> r = words({2, 0, 0, 255, 255});
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }(),
         Result::BadFile},
        {"a record of 20 points is whole", twenty, Result::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves curves, before;
        fill_distinct(curves);
        fill_distinct(before);
        EXPECT_EQ(curve_file::decode(c.bytes.data(), c.bytes.size(), curves), c.result);
        // All four slots are compared, including those whose own record was good: a file is taken
        // whole or not at all.
        if (c.result != Result::Ok) {
            for (int k = 0; k < curve_file::kSlotCount; ++k)
                expect_same(curves[k], before[k], k);
        }
    }

    // The same refusal comes through the file form.
    platform::TempSystemFolder folder;
    const std::string path = folder.scratch_path() + "short.ACV";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(truncated.data(), 1, truncated.size(), file);
    std::fclose(file);
    Curves curves, before;
    fill_distinct(curves);
    fill_distinct(before);
    EXPECT_EQ(curve_file::load(path, curves), Result::BadFile);
    for (int k = 0; k < curve_file::kSlotCount; ++k)
        expect_same(curves[k], before[k], k);
    // A missing file gives a different result from a damaged one, and the curve page relies on
    // that to choose what it shows.
    EXPECT_EQ(curve_file::load(folder.scratch_path() + "absent.ACV", curves), Result::OpenFailed);
}

TEST(CurveFile, OnlyTheUpperCaseExtensionLoads) {
    struct Case {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/tmp/tones.ACV", true},   {"/tmp/tones.acv", false}, {"/tmp/tones.Acv", false},
        {"/tmp/tones.ACVX", false}, {"/tmp/tones", false},     {"/tmp/x.ACV/tones", false},
    };
    // Only the end of the path counts, in exact case: a longer ending fails, and so does .ACV in a
    // folder name. The paths are just strings, and the test creates none of them.
    for (const Case& c : cases)
        EXPECT_EQ(curve_file::has_curve_extension(c.path), c.accepted) << c.path;
}

TEST(CurveFile, AFailedSaveLeavesTheOldFile) {
    platform::TempSystemFolder folder;
    const std::string path = folder.scratch_path() + "kept.ACV";
    // The second set stays at the default curves, so writing it over the first would change the
    // bytes.
    Curves first, second;
    fill_distinct(first);
    ASSERT_EQ(curve_file::save(path, first), Result::Ok);
    const std::vector<uint8_t> old_bytes = read_all(path);

    // The temporary beside the target cannot be made: a folder holds its name.
    ASSERT_TRUE(platform::CreateDirectoryA((path + ".saving").c_str(), nullptr));
    // Saving goes through a temporary named after the target plus .saving. When that cannot be
    // opened, the save stops before the target is touched.
    EXPECT_EQ(curve_file::save(path, second), Result::OpenFailed);
    EXPECT_EQ(read_all(path), old_bytes);

    EXPECT_EQ(curve_file::save(folder.scratch_path() + "no/such/folder/x.ACV", second), Result::OpenFailed);

    // Written but not put in place (a folder holds the name): the folder
    // stays and no half-saved temporary is left beside it.
    const std::string taken = folder.scratch_path() + "taken.ACV";
    ASSERT_TRUE(platform::CreateDirectoryA(taken.c_str(), nullptr));
    // Here the temporary can be made and the step that fails is putting it in place, hence
    // WriteFailed and not OpenFailed.
    EXPECT_EQ(curve_file::save(taken, second), Result::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_FALSE(std::filesystem::exists(taken + ".saving"));
}

}  // namespace
