// The proof's image steps on their own: cuts clipped to their source, the
// white square of an orientation, and the work files: written only anew in
// a private folder, never through a link, and gone with the folder.
#include "source/views/proof_images.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win/disk.h"
#include "proof_window_fixture.h"

namespace views_test {
namespace {

// Reports zero free bytes whatever path is asked about, which makes the disk look full to the code
// under test.
uint64_t no_space(const std::string&) { return 0; }

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProofImages, ACutReachingPastItsSourceStaysWhiteThereAndTouchesNoOtherLine) {
    const auto source = make_image(6, 4, 100, gradient);
    struct Case {
        const char* name;
        views::ProofCut cut;
        int copied_width;   // pixels from the source on each line
        int copied_lines;
    };
    const Case cases[] = {
        {"inside", {3, 2, 2 * 3, 1}, 3, 2},
        {"past the right edge", {5, 2, 3 * 3, 0}, 3, 2},
        {"past the bottom", {2, 5, 0, 2}, 2, 2},
        {"past both", {4, 4, 4 * 3, 3}, 2, 1},
    };
    const views::ProofMemory memory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a failure, so that kNone afterwards proves cut_image set it.
        views::ProofFailure failure = views::ProofFailure::kImage;
        const auto image = views::cut_image(*source, *source->GetHeader(), c.cut, memory, &failure);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(failure, views::ProofFailure::kNone);
        EXPECT_EQ(image->GetHeader()->origin_x, 0);
        EXPECT_EQ(image->GetHeader()->origin_y, 0);
        const std::vector<uint8_t> got = bytes_of(*image);
        const int x0 = c.cut.x_offset / 3;
        for (int y = 0; y < c.cut.height; ++y) {
            for (int x = 0; x < c.cut.width; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const size_t at = (static_cast<size_t>(y) * c.cut.width + x) * 3;
                // Beyond the right edge the pixel must be white. Copying the full cut width would
                // bring in the start of the next source line instead.
                const bool copied = x < c.copied_width && y < c.copied_lines;
                const Rgb want = copied ? gradient(x0 + x, c.cut.y_offset + y) : Rgb{255, 255, 255};
                EXPECT_EQ(got[at], want.r);
                EXPECT_EQ(got[at + 1], want.g);
                EXPECT_EQ(got[at + 2], want.b);
            }
        }
    }
}

TEST(ProofImages, TheSquareHoldsTheImageInItsMiddleOnWhite) {
    const auto image = make_image(5, 2, 100, gradient);
    // 6874 is a quarter turn, but make_square only places the image: the rows expected below are
    // the source's own, not turned.
    const views::OrientedPlacement placement = views::place_oriented(5, 2, 6874);
    const auto square = views::make_square(*image, placement, views::ProofMemory{});
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(square->GetPixelWidth(), 5);
    ASSERT_EQ(square->GetLines(), 5);
    const std::vector<uint8_t> got = bytes_of(*square);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = y >= 1 && y < 3;  // (5 - 2) / 2 = 1 line above
            const Rgb want = inside ? gradient(x, y - 1) : Rgb{255, 255, 255};
            // Compares the third byte of each pixel; for pixel (2, 1) that is entry (5 + 2) * 3 +
            // 2 = 23.
            EXPECT_EQ(got[(static_cast<size_t>(y) * 5 + x) * 3 + 2], want.b) << x << ", " << y;
        }
    }
}

TEST(ProofImages, WorkFilesAreWrittenAnewInAPrivateFolderThatGoesWithAllInIt) {
    std::unique_ptr<platform::TempSystemFolder> texts;
    ASSERT_TRUE(load_shipped_texts(texts));
    const auto image = make_image(7, 5, 100, gradient);
    std::string folder;
    {
        // The inner block ends the work folder's life, while the copied name outlives it for the
        // last check.
        const views::ProofWorkFolder work;
        ASSERT_TRUE(work.exists());
        const std::string path = work.file(views::kProofCutFile);
        folder = path.substr(0, path.rfind('/'));
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // The mask drops the file type bits; what remains must give the owner full access and
        // everyone else none.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        ASSERT_TRUE(views::write_work_file(*image, path));
        CImageBuffer back;
        ASSERT_TRUE(back.LoadFile(path.c_str(), nullptr));
        EXPECT_EQ(bytes_of(back), bytes_of(*image));

        // A link in the work file's place is never written through.
        const std::string outside = texts->scratch_path() + "outside.txt";
        { std::ofstream(outside) << "kept"; }
        const std::string linked = work.file(views::kProofTurnedFile);
        ASSERT_EQ(::symlink(outside.c_str(), linked.c_str()), 0);
        EXPECT_FALSE(views::write_work_file(*image, linked));
        // The false result alone would not prove this, since a writer could empty the link's
        // target before failing.
        EXPECT_EQ(read_text(outside), "kept");

        // A full disk writes nothing.
        platform::set_free_space_provider(no_space);
        const std::string full = work.file(views::kProofEngineFile);
        EXPECT_FALSE(views::write_work_file(*image, full));
        // The provider is global, so it is taken away before the test goes on. The check above is
        // an EXPECT because a failing ASSERT would return early and leave every later test with a
        // full disk.
        platform::set_free_space_provider(nullptr);
        // Not even an empty file may remain from the refused write.
        EXPECT_NE(::access(full.c_str(), F_OK), 0);
    }
    // The folder went with what was left in it, the link included.
    EXPECT_NE(::access(folder.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace views_test
