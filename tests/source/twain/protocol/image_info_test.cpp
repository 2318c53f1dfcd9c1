// The description of the coming image, its layout, palette and transfer
// set-up, and the memory transfer's refusals, without a scan running.
#include <cstring>

#include "source/control/scan_batch_run.h"
#include "source/control/scan_notify.h"
#include "source/control/transfer_block.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/capability_operations.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// Runs each test on a source that is already open but not enabled, so layout and set-up triplets
// are accepted at once. A test that needs a later state calls Enable and NotifyXferReady itself.
// The tests write a job through Job() and read the result back through the source, or send a
// triplet and compare what lands in the job, the payload and the condition code.
class ImageInfo : public SourceFixture {
protected:
    // The fakes are registered before Load. A failed ASSERT here also keeps the test body from
    // running, so no test works on a source that did not open.
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        GetControlWindow()->SetOperatorType(QPreferences::kOperatorFullControl);
    }
    // Dereferences the control window and its current job without a null check, so it may be
    // called only after Load. It returns the live job: a change made through it is what the source
    // reads next.
    CJob& Job() { return *GetControlWindow()->GetCurrentJob(); }
};

// One row: the first four values after the name set up the job, the last four are what
// GetImageInfo must report for it.
struct GeometryCase {
    const char* name;
    int mode;
    int preview_pixels_wide;  // at the preview's 100 dpi
    int orientation;
    int pixel_type;
    int bits;
    int width;
    int length;
};

// Shows how the scan width is trimmed. 1001 RGB pixels become 1000 and 7 CMYK pixels become 4,
// while 3 grey pixels stay 3 instead of shrinking to nothing. The quarter turn swaps the sides
// after trimming: the 1000 becomes the length, and the 37 lines become a width that is not
// trimmed.
TEST_F(ImageInfo, GeometryFollowsTheJob) {
    const GeometryCase cases[] = {
        // Line art: 1001 pixels round up to 126 bytes, down to 124: 992.
        {"line art 1001", job_ids::kModeLineArt, 1001, 6871, TWPT_BW, 1, 992, 37},
        {"rgb 1001", job_ids::kModeRgb, 1001, 6871, TWPT_RGB, 8, 1000, 37},
        {"grey 3", job_ids::kModeGrey, 3, 6871, TWPT_GRAY, 8, 3, 37},
        {"cmyk 7", job_ids::kModeCmyk, 7, 6871, TWPT_CMYK, 8, 4, 37},
        {"quarter turn", job_ids::kModeRgb, 1001, 6872, TWPT_RGB, 8, 37, 1000},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Job().SetScanMode(c.mode);
        Job().SetFlipRotateId(c.orientation);
        // The rectangle is in 1/1200 inch, so one pixel at 100 dpi is 12 units. 1001 pixels run
        // from 1200 to 1200 + 12012 = 13212, and 37 lines take 444 units. The left edge of 1200
        // comes back as x = 1200 / 12 = 100.
        Job().SetScanRect(1200, 600, 1200 + c.preview_pixels_wide * 12, 600 + 37 * 12);
        // The checked outputs start at values no row expects, so an output that GetImageInfo
        // leaves unwritten fails the comparison.
        int type = -9, bits = 0, width = 0, length = 0, x = 0, y = 0, planar = -1;
        ASSERT_TRUE(Source().GetImageInfo(&type, &bits, &width, &length, &x, &y, &planar));
        EXPECT_EQ(type, c.pixel_type);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(planar, 0);
    }
}

// SetUp stops at the open state, one step before enabling, so the triplet must be refused whatever
// the job holds.
TEST_F(ImageInfo, ImageInfoOutsideTransferReadyIsASequenceError) {
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

// Follows one frame through the units: the host gives inches as a whole part plus a fraction of
// 65536, and the job keeps 1/1200 inch. Top is 0x8000 / 65536 = 0.5 inch, hence 600; right is 2
// inches, hence 2400.
TEST_F(ImageInfo, LayoutIsSetClampedAndReadInInches) {
    float width = 0.0f, height = 0.0f;
    ASSERT_TRUE(Source().GetCapabilityOperations().GetPhysicalWidth(width));
    ASSERT_TRUE(Source().GetCapabilityOperations().GetPhysicalHeight(height));
    // The frame below ends at 2 inches. On a narrower bed it would be clamped, and the plain
    // success expected here would not come.
    ASSERT_GT(width, 2.0f);
    TW_IMAGELAYOUT layout{};
    layout.Frame.Left.Whole = 1;
    layout.Frame.Top.Frac = 0x8000;  // 0.5
    layout.Frame.Right.Whole = 2;
    layout.Frame.Bottom.Whole = 3;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    // A success leaves no error behind.
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    const RECT frame = Job().GetScanRect();
    EXPECT_EQ(frame.left, 1200);
    EXPECT_EQ(frame.top, 600);
    EXPECT_EQ(frame.right, 2400);
    EXPECT_EQ(frame.bottom, 3600);

    // 300 inches lies beyond the bed. The frame is still accepted, but with TWRC_CHECKSTATUS, and
    // the following MSG_GET gives the bed width as the right edge while the top keeps its half
    // inch.
    layout.Frame.Right.Whole = 300;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_CHECKSTATUS);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    TW_IMAGELAYOUT read{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &read), TWRC_SUCCESS);
    EXPECT_NEAR(read.Frame.Right.Whole + read.Frame.Right.Frac / 65536.0, width, 0.001);
    EXPECT_EQ(read.Frame.Top.Frac, 0x8000);
    EXPECT_EQ(read.DocumentNumber, 1u);

    // Once the source is enabled the layout can no longer be set, and the refusal is a protocol
    // error, not a sequence error.
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

// MSG_RESET both writes the whole bed into the job and returns it in the caller's structure, so
// both are compared with the physical size.
TEST_F(ImageInfo, LayoutResetIsTheWholeBedAndAFrameWithoutAreaIsRefused) {
    float width = 0.0f, height = 0.0f;
    ASSERT_TRUE(Source().GetCapabilityOperations().GetPhysicalWidth(width));
    ASSERT_TRUE(Source().GetCapabilityOperations().GetPhysicalHeight(height));
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(layout.Frame.Left.Whole, 0);
    EXPECT_NEAR(layout.Frame.Right.Whole + layout.Frame.Right.Frac / 65536.0, width, 0.001);
    EXPECT_NEAR(layout.Frame.Bottom.Whole + layout.Frame.Bottom.Frac / 65536.0, height, 0.001);
    // The whole bed in 1/1200 inch: the physical size is one unit larger
    // than the area, and a float of it comes back whole.
    const RECT bed = Job().GetScanRect();
    EXPECT_EQ(bed.left, 0);
    EXPECT_EQ(bed.right, static_cast<LONG>(width * 1200.0f));

    // Left and right are both 2 inches, so the frame has height but no width. Unlike a frame that
    // is too large, it is refused, and the job keeps the bed set by the reset.
    TW_IMAGELAYOUT empty{};
    empty.Frame.Left.Whole = 2;
    empty.Frame.Top.Whole = 1;
    empty.Frame.Right.Whole = 2;
    empty.Frame.Bottom.Whole = 3;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &empty), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(Job().GetScanRect().right, bed.right);
}

// Minimum, maximum and preferred size are equal, which leaves the host a single buffer size.
// MSG_SET is refused even with the very values MSG_GET returned.
TEST_F(ImageInfo, MemorySetUpIsOneStripOf65535) {
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 65535u);
    EXPECT_EQ(setup.MaxBufSize, 65535u);
    EXPECT_EQ(setup.Preferred, 65535u);
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

TEST_F(ImageInfo, FileSetUpKeepsTheHostsNameAndResetsToTheDefault) {
    TW_SETUPFILEXFER setup{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.Format, TWFF_BMP);
    // Kept for the end of the test, where MSG_RESET must bring back exactly this name after the
    // host has replaced it.
    const std::string default_name = setup.FileName;
    EXPECT_NE(default_name.find("IMAGE.BMP"), std::string::npos);

    std::strcpy(setup.FileName, "/tmp/elsewhere.bmp");
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(Source().GetTransferFileName(), "/tmp/elsewhere.bmp");
    // A name that fills the field without its terminator is not read past it.
    std::memset(setup.FileName, 'x', sizeof setup.FileName);
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(std::string(setup.FileName), default_name);
}

// Index 255 has all bits set and gives full intensity. Index 0xE0 has only its top three bits set,
// so its first and third channels must differ; in a grey ramp they would be equal.
TEST_F(ImageInfo, PaletteIsThe332Palette) {
    TW_PALETTE8 palette{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    EXPECT_EQ(palette.NumColors, 256);
    EXPECT_EQ(palette.PaletteType, TWPA_RGB);
    EXPECT_EQ(palette.Colors[255].Index, 255);
    EXPECT_EQ(palette.Colors[255].Channel1, 255);
    EXPECT_EQ(palette.Colors[0].Channel3, 0);
    EXPECT_NE(palette.Colors[0xE0].Channel1, palette.Colors[0xE0].Channel3);
}

// Each row is wrong in one way: a good address with neither the pointer nor the handle flag, then
// each of these flags with a null address. The first is a bad value, the others an operation
// error. No scan delivers data here, so the refusal has to come before any wait for it.
TEST_F(ImageInfo, MemoryTransferChecksItsBufferBeforeWaiting) {
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    // Takes the source from enabled to ready to transfer without a scan, so the refusals below are
    // not sequence errors.
    Source().NotifyXferReady();
    ASSERT_EQ(Source().GetState(), twain::kStateXferReady);
    std::vector<uint8_t> buffer(64);
    struct FlagCase { TW_UINT32 flags; void* memory; TW_UINT16 condition; };
    const FlagCase cases[] = {
        {TWMF_APPOWNS, buffer.data(), TWCC_BADVALUE},
        {TWMF_APPOWNS | TWMF_POINTER, nullptr, TWCC_OPERATIONERROR},
        {TWMF_APPOWNS | TWMF_HANDLE, nullptr, TWCC_OPERATIONERROR},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.flags);
        TW_IMAGEMEMXFER transfer{};
        transfer.Memory.Flags = c.flags;
        transfer.Memory.Length = 64;
        transfer.Memory.TheMem = c.memory;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer), TWRC_FAILURE);
        EXPECT_EQ(Condition(), c.condition);
    }
}

// A plan with no bytes per line and no expected lines gives nothing to count a chunk against. The
// 40 bytes must therefore be dropped without announcing data to the transfer side.
TEST_F(ImageInfo, ChunksOfAFrameTooNarrowToCountAreIgnored) {
    control::RunningBatch batch(1);
    batch.plans[0].host_index = 0;
    batch.plans[0].bytes_per_line = 0;
    batch.plans[0].expected_lines = 0;
    control::GetTransferHandOver().begin_batch(1, 0);
    control::SetRunningBatch(&batch);
    uint8_t chunk[40] = {};
    control::ScanNotify(chunk, sizeof chunk, 212);
    // EXPECT rather than ASSERT: the test must go on to withdraw the batch below even when this
    // fails.
    EXPECT_FALSE(control::GetTransferHandOver().data_ready_event().is_set());
    // The batch is a local of this test, so it is withdrawn before it goes out of scope; otherwise
    // a later notification could reach a dead object.
    control::SetRunningBatch(nullptr);

    // Line art narrower than one byte plans no bytes, and an empty frame no lines.
    Job().SetScanMode(job_ids::kModeLineArt);
    // 60 units are 5 pixels at 100 dpi, which is 5 bits of line art and so less than one byte. Top
    // and bottom are equal, so there are no lines either.
    Job().SetScanRect(0, 0, 5 * 12, 0);
    const control::EntryPlan plan = control::PlanForJob(Job(), 100, 0);
    EXPECT_EQ(plan.bytes_per_line, 0u);
    EXPECT_EQ(plan.expected_lines, 0u);
}

}  // namespace
}  // namespace twain_test
