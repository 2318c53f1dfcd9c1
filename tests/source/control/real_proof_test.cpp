// The proof of the separation mode through the real engine, writer and
// simulated scanner: the engine makes the proof from the preview's raw
// file as a TIFF, which the proof window reads back at the frame's size.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/responder.h"
#include "real_engine_fixture.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/text/localizer.h"
#include "source/views/wnd_proof.h"

namespace twain_test {
namespace {

// Two by one and a half inches, an inch in from the bed's corner, at 50 dpi.
constexpr RECT kArea{1200, 1200, 1200 + 2400, 1200 + 1800};
constexpr int kDpi = 50;

class RealProof : public RealEngineSource {
protected:
    void SetUp() override {
        RealEngineSource::SetUp();
        SetUpWith(kScsiSimulator);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
    }

    // The proof of a frame `pixels` preview pixels wide and 20 high, half an
    // inch from the preview's corner, its rows as read back from the engine's
    // file; empty when none was built.
    std::vector<std::vector<uint8_t>> ProofRows(int pixels, int* width) {
        constexpr int kUnitsPerPixel = 1200 / kDpi;
        CJob& job = Job();
        job.SetScanRect(1800, 1800, 1800 + pixels * kUnitsPerPixel, 1800 + 20 * kUnitsPerPixel);
        job.SetRotation(0.0f);
        job.BuildScanJob(0);
        std::vector<std::vector<uint8_t>> rows;
        if (Control().DispatchCommand(6931) != 1)
            return rows;
        CWndProof* proof = Control().GetProofWindow();
        if (proof == nullptr || proof->proof_image() == nullptr)
            return rows;
        const CImageBuffer& made = *proof->proof_image();
        *width = made.GetPixelWidth();
        for (int y = 0; y < made.GetLines(); ++y) {
            std::vector<uint8_t> line(static_cast<size_t>(made.GetBytesPerLine()));
            if (!made.ReadLine(y, line.data(), made.GetBytesPerLine()))
                return {};
            rows.push_back(std::move(line));
        }
        return rows;
    }
};

TEST_F(RealProof, TheSeparationProofReadsBackAtTheFramesSize) {
    Control().SetOperatorType(6941);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    ASSERT_EQ(Control().GetOperatorType(), 6941);
    ASSERT_TRUE(Preview(kArea, kDpi));
    CJob& job = Job();
    ASSERT_EQ(job.SetScanMode(job_ids::kModeRgb), 1);
    // 40 by 25 preview pixels inside the preview, half an inch from its
    // corner (the engine keeps lines of whole groups of four pixels).
    job.SetScanRect(1800, 1800, 1800 + 960, 1800 + 600);
    job.SetRotation(0.0f);
    job.BuildScanJob(0);
    ASSERT_EQ(Control().DispatchCommand(6931), 1);
    CWndProof* proof = Control().GetProofWindow();
    ASSERT_NE(proof, nullptr);
    ASSERT_NE(proof->proof_image(), nullptr) << "the proof was not built";
    EXPECT_EQ(proof->proof_image()->GetPixelWidth(), 40);
    EXPECT_EQ(proof->proof_image()->GetLines(), 25);
    EXPECT_EQ(job.GetFileFormat(), 1);
    ASSERT_NE(proof->displayed_image(), nullptr);
    EXPECT_EQ(proof->displayed_image()->GetBytesPerLine(), 40 * 3);
    // The separation library's stand-in turns each byte it processes over,
    // so the picture shown is the proof as the library processed it.
    const CImageBuffer& shown = *proof->displayed_image();
    const CImageBuffer& made = *proof->proof_image();
    std::vector<uint8_t> shown_line(static_cast<size_t>(shown.GetBytesPerLine()));
    std::vector<uint8_t> made_line(shown_line.size());
    for (int y = 0; y < made.GetLines(); ++y) {
        ASSERT_TRUE(shown.ReadLine(y, shown_line.data(), shown.GetBytesPerLine()));
        ASSERT_TRUE(made.ReadLine(y, made_line.data(), made.GetBytesPerLine()));
        for (size_t i = 0; i < made_line.size(); ++i)
            ASSERT_EQ(shown_line[i], 255 - made_line[i]) << "line " << y << " byte " << i;
    }
    // Every line was read from the preview's file.
    for (const auto& record : platform::responder_log())
        EXPECT_EQ(record.text.find("Problem in Scan Proof"), std::string::npos);
}

// The engine and the image library both keep lines of whole groups of four
// pixels, as a scan of the frame does, and the file must carry the rows it
// was described with: a row length other than the file's width would shear
// the picture, so each narrower proof must be the left part of the wider one.
TEST_F(RealProof, ProofLinesKeepWholeGroupsOfFourPixelsWithoutShearing) {
    Control().SetOperatorType(6941);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    ASSERT_TRUE(Preview(kArea, kDpi));
    ASSERT_EQ(Job().SetScanMode(job_ids::kModeRgb), 1);
    platform::responder_clear();

    struct Case {
        int pixels;
        int width;
    };
    const Case cases[] = {{52, 52}, {49, 48}, {50, 48}, {51, 48}, {53, 52}, {55, 52}};
    int widest = 0;
    const std::vector<std::vector<uint8_t>> reference = ProofRows(cases[0].pixels, &widest);
    ASSERT_EQ(widest, cases[0].width);
    ASSERT_EQ(reference.size(), 20u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        int width = 0;
        const std::vector<std::vector<uint8_t>> rows = ProofRows(c.pixels, &width);
        ASSERT_EQ(rows.size(), 20u) << "the proof was not built or lost lines";
        EXPECT_EQ(width, c.width);
        ASSERT_EQ(rows[0].size(), static_cast<size_t>(c.width) * 3);
        const size_t common = std::min(rows[0].size(), reference[0].size());
        for (size_t y = 0; y < rows.size(); ++y)
            ASSERT_TRUE(std::equal(rows[y].begin(), rows[y].begin() + common, reference[y].begin()))
                << "row " << y << " does not start where the frame does";
    }
    // Every line was read from the preview's file.
    for (const auto& record : platform::responder_log())
        EXPECT_EQ(record.text.find("Problem in Scan Proof"), std::string::npos);
}

}  // namespace
}  // namespace twain_test
