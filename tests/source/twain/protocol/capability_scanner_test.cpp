// The scanner's answers that no capability reaches on its own: the frame and
// the palette that the image layout and palette triplets ask for, and the
// answers without a current job.
#include "source_fixture.h"

#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/capability_scanner.h"

namespace twain_test {
namespace {

class ScannerCapabilitiesTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
        Load();
    }
    twain::CapabilityOperations& Device() { return Source().GetCapabilityOperations(); }
};

TEST_F(ScannerCapabilitiesTest, TheScannerSourceAnswersFromTheJob) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    CJob* job = GetControlWindow()->GetCurrentJob();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(dynamic_cast<twain::ScannerCapabilityOperations*>(&Device()), nullptr);

    job->SetScanRect(600, 1800, 3000, 7200);
    float left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(Device().GetFrame(left, top, right, bottom));
    EXPECT_FLOAT_EQ(left, 0.5f);
    EXPECT_FLOAT_EQ(top, 1.5f);
    EXPECT_FLOAT_EQ(right, 2.5f);
    EXPECT_FLOAT_EQ(bottom, 6.0f);

    ASSERT_TRUE(Device().SetFrame(0.25f, 1.0f, 3.9999f, 5.5f));
    const RECT rect = job->GetScanRect();
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.top, 1200);
    EXPECT_EQ(rect.right, 4799);  // truncated, not rounded
    EXPECT_EQ(rect.bottom, 6600);
}

// Three bits of red, three of green, two of blue, from the top bit down.
TEST_F(ScannerCapabilitiesTest, PaletteIsThreeThreeTwo) {
    RGBQUAD palette[256] = {};
    ASSERT_TRUE(Device().GetPalette8(palette));
    struct Entry {
        int index;
        bool red, green, blue;
    };
    const Entry entries[] = {
        {0x00, false, false, false}, {0xE0, true, false, false}, {0x1C, false, true, false},
        {0x03, false, false, true},  {0xFF, true, true, true},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(palette[e.index].rgbRed, e.red ? 255 : 0);
        EXPECT_EQ(palette[e.index].rgbGreen, e.green ? 255 : 0);
        EXPECT_EQ(palette[e.index].rgbBlue, e.blue ? 255 : 0);
    }
}

// Before the source is opened there is no job: the job's settings are
// unavailable and nothing reads or writes through a missing job.
TEST_F(ScannerCapabilitiesTest, WithoutAJobEveryJobSettingIsUnavailable) {
    ASSERT_EQ(GetControlWindow()->GetCurrentJob(), nullptr);
    twain::CapabilityOperations& device = Device();
    int number = 0;
    float real = 0;
    BOOL flag = 0;
    EXPECT_FALSE(device.GetPixelType(number));
    EXPECT_FALSE(device.SetPixelType(TWPT_RGB));
    EXPECT_FALSE(device.GetBitDepth(number));
    EXPECT_FALSE(device.SetBitDepth(8));
    EXPECT_FALSE(device.GetFeederEnabled(flag));
    EXPECT_FALSE(device.SetFeederEnabled(0));
    EXPECT_FALSE(device.GetBrightness(number));
    EXPECT_FALSE(device.SetHighlight(200));
    EXPECT_FALSE(device.SetXResolution(300));
    EXPECT_FALSE(device.GetRotation(real));
    EXPECT_FALSE(device.SetFilter(TWFT_NONE, TRUE));
    EXPECT_FALSE(device.SetLightPath(TWLP_REFLECTIVE));
    EXPECT_FALSE(device.GetFrame(real, real, real, real));
    EXPECT_FALSE(device.SetXScaling(2.0f));
    EXPECT_FALSE(device.SetPixelFlavor(0));
    // Whether a value would be taken needs no job.
    EXPECT_TRUE(device.SetFilter(TWFT_CYAN, FALSE));
    EXPECT_FALSE(device.SetFilter(TWFT_RED, FALSE));
    // The scanner's own sizes need none either.
    EXPECT_TRUE(device.GetXNativeResolution(number));
    EXPECT_TRUE(device.GetPhysicalWidth(real));
}

}  // namespace
}  // namespace twain_test
