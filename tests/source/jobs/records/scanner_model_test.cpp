// Model identification from the product text, and what the model answers
// about the open scanner's areas, resolutions, depth and lens offset.
#include "source/jobs/scanner_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_engine.h"
#include "interfaces/status.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"

namespace jobs_test {
namespace {

class ScannerModelTest : public JobsFixture {};

struct ProductCase {
    const char* product;
    int id;
    const char* display;
};

TEST_F(ScannerModelTest, ProductTextsGiveTheirModelIdsAndNames) {
    const ProductCase cases[] = {
        {"NC230", 0, "NC230"},
        {"NC340 flat", 1, "NC340 flat"},
        {"xNC430", 3, "xNC430"},
        {"NC436", 2, "NC436"},
        {"NELO R-2E", 7, "NELO R-2E"},
        {"Sorell-R2E", 7, "NELO R-2E"},
        {"NELO R-2", 6, "NELO R-2"},
        {"Sorell-R2", 6, "NELO R-2"},
        {"NELO R-4", 8, "NELO R-4"},
        {"Sorell-R4", 8, "NELO R-4"},
        {"NELO W230", 5, "NELO W230"},
        {"Sorell-W230", 5, "NELO W230"},
        {"NELO R-9", 9, "NELO R-9"},
        {"SuperSorell R-9", 9, "NELO R-9"},
        {"Brimel 210P", 10, "Brimel 210P"},
        {"Brimel 210S", 11, "Brimel 210S"},
        {"Brimel 215U", 12, "Brimel 215U"},
        {"Brimel 215P", 13, "Brimel 215P"},
        {"Brimel 215S", 14, "Brimel 215S"},
        {"Brimel 330S", 15, "Brimel 330S"},
        {"Brimel 335S", 16, "Brimel 335S"},
        {"Brimel 335P", 17, "Brimel 335P"},
        {"Brimel 480S+", 19, "Brimel 480S+"},
        {"Brimel 480S", 18, "Brimel 480S"},
        {"Lumora 900", 24, "Lumora 900"},
        {"TARN0900", 24, "Lumora 900"},
        {"TARNEL HiRes", 24, "Lumora 900"},
        {"Tarnel5", 24, "Lumora 900"},
        {"RT7M2A", 24, "Lumora 900"},
        {"Lumora C", 22, "Lumora C"},
        {"Lumora 844", 22, "Lumora C"},
        {"TARNEL4", 22, "Lumora C"},
        {"RT7N2A", 22, "Lumora C"},
        {"Lumora G9", 26, "Lumora 520"},
        {"Lumora 520", 26, "Lumora 520"},
        {"RT7P2F", 26, "Lumora 520"},
        {"Lumora 530U", 25, "Lumora 530U"},
        {"Lumora 530", 27, "Lumora 530"},
        {"Lumora 800", 23, "Lumora 800"},
        {"TARNEL PLUS", 23, "Lumora 800"},
        {"LM-B", 21, "Lumora B"},
        {"TARNEL2", 21, "Lumora B"},
        {"HS-480", 20, "Lumora"},
        {"TARNEL", 20, "Lumora"},
        {"Quorin Bse", 33, "Quorin Bse"},
        {"Quorin B", 32, "Quorin B"},
        {"Hallit", 32, "Quorin B"},
        {"ULVIN2", 32, "Quorin B"},
        {"Quorin K-40L", 31, "Quorin K-40L"},
        {"ULVIN", 31, "Quorin K-40L"},
        {"KX-300", 34, "Lumora 810XL"},
        {"Lumora 760XL", 34, "Lumora 810XL"},
        {"Lumora 810XL", 34, "Lumora 810XL"},
        {"RT6Q2A", 34, "Lumora 810XL"},
        {"Lumora 810X", 34, "Lumora 810XL"},
        {"Dovrin K-40", 30, "Dovrin K-40"},
        {"Lumora 510", 28, "Lumora 510"},
        {"Y430", 28, "Lumora 510"},
        {"Lumora 525", 29, "Lumora 525"},
        // Trailing blanks stay part of the text: the id still matches, the
        // whole-text substitutions do not.
        {"HS-480 ", 20, "Lumora"},
        {"LM-B  ", 21, "Lumora B"},
        // Texts that match nothing; the search is case-sensitive.
        {"", 35, ""},
        {"lumora 900", 35, "lumora 900"},
        {"Flatbed X", 35, "Flatbed X"},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(std::string("product \"") + c.product + "\"");
        ASSERT_TRUE(OpenScanner(make_capabilities(c.product)));
        CScannerModel model;
        EXPECT_EQ(model.GetModelId(), c.id);
        EXPECT_EQ(model.GetDisplayName(), c.display);
    }
}

TEST_F(ScannerModelTest, ProductNameSubstitutesOnlyWholeTexts) {
    ASSERT_TRUE(OpenScanner(make_capabilities("HS-480")));
    EXPECT_EQ(CScannerModel().GetProductName(), "Lumora");
    ASSERT_TRUE(OpenScanner(make_capabilities("HS-480 ")));
    EXPECT_EQ(CScannerModel().GetProductName(), "HS-480 ");
    EXPECT_EQ(CScannerModel().GetModelId(), 20);
}

TEST_F(ScannerModelTest, SixteenCharacterProductTextNeedsNoTerminator) {
    ScannerCapabilities caps = make_capabilities("");
    std::memcpy(caps.ProductId, "Lumora 530U 1234", 16);
    ASSERT_TRUE(OpenScanner(caps));
    CScannerModel model;
    EXPECT_EQ(model.GetProduct(), "Lumora 530U 1234");
    EXPECT_EQ(model.GetVendor(), "NELO    ");
    EXPECT_EQ(model.GetRevision(), "1.07");
    EXPECT_EQ(model.GetModelId(), 25);
}

TEST_F(ScannerModelTest, NoScannerAnswersTheFixedArea) {
    CScannerModel model;
    EXPECT_EQ(model.GetModelId(), 35);
    EXPECT_EQ(model.GetDisplayName(), "");
    for (int kind : {0, 1, 2, 7}) {
        const RECT area = model.GetScanArea(kind, FALSE);
        EXPECT_EQ(area.right, 10200);
        EXPECT_EQ(area.bottom, 14040);
    }
    EXPECT_EQ(model.GetOpticalResolution(FALSE), 1200);
    EXPECT_EQ(model.GetMaxResolution(FALSE), 9600);
}

TEST_F(ScannerModelTest, ScanAreasByKind) {
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525")));
    CScannerModel model;
    const RECT flatbed = model.GetScanArea(0, FALSE);
    EXPECT_EQ(flatbed.left, 0);
    EXPECT_EQ(flatbed.right, 10200);
    EXPECT_EQ(flatbed.bottom, 14040);
    const RECT feeder = model.GetScanArea(1, FALSE);
    EXPECT_EQ(feeder.right, 10200);
    EXPECT_EQ(feeder.bottom, 16800);
    const RECT film = model.GetScanArea(2, FALSE);
    EXPECT_EQ(film.left, 3060);
    EXPECT_EQ(film.top, 600);
    EXPECT_EQ(film.right, 3060 + 3600);
    EXPECT_EQ(film.bottom, 600 + 10800);
    const RECT other = model.GetScanArea(3, FALSE);
    EXPECT_EQ(other.right - other.left, 0);
    const RECT scaled = model.GetScanArea1200(2, FALSE);
    EXPECT_EQ(scaled.right, film.right);

    ScannerCapabilities no_feeder = make_capabilities("Lumora 525");
    no_feeder.FlatbedLengthCopy = 0;
    no_feeder.FlatbedWidthCopy = 0;
    ASSERT_TRUE(OpenScanner(no_feeder));
    const RECT empty = CScannerModel().GetScanArea(1, FALSE);
    EXPECT_EQ(empty.left, 0);
    EXPECT_EQ(empty.right, 0);
    EXPECT_EQ(empty.bottom, 0);
}

TEST_F(ScannerModelTest, ResolutionsFromTheOpticalBytes) {
    struct Case { int hundreds; int optical; int largest; int batch; };
    const Case cases[] = {
        {0, 1200, 9600, 600},   {12, 1200, 9600, 600}, {24, 2400, 9600, 600},
        {30, 3000, 12000, 600}, {6, 600, 9600, 600},   {40, 4000, 16000, 800},
        {8, 800, 9600, 800},    {10, 1000, 10000, 500}, {11, 1100, 9900, 550},
        {13, 1300, 9100, 650},  {4, 400, 10000, 400},   {45, 4500, 18000, 600},
        {49, 4900, 19600, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hundreds);
        ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525", c.hundreds)));
        CScannerModel model;
        EXPECT_EQ(model.GetOpticalResolution(FALSE), c.optical);
        EXPECT_EQ(model.GetMaxResolution(FALSE), c.largest);
        EXPECT_EQ(model.GetMinBatchResolution(), c.batch);
    }
}

TEST_F(ScannerModelTest, OpticalYByteZeroStaysZero) {
    ScannerCapabilities caps = make_capabilities("Lumora 525", 0);
    caps.MaxOpticalResY = 0;
    ASSERT_TRUE(OpenScanner(caps));
    CScannerModel model;
    EXPECT_EQ(model.GetOpticalResolutionY(FALSE), 0);
    EXPECT_EQ(model.GetOpticalResolution(FALSE), 1200);
}

TEST_F(ScannerModelTest, CapabilityBitsAndDepth) {
    ScannerCapabilities caps = make_capabilities("Lumora 525");
    caps.InquiryByte96 = 0x80 | 0x02;
    caps.InquiryByte1 = 0x02;
    caps.InquiryByte36 = 0x20;
    caps.InquiryByte104 = 0x10 | 0x04;
    ASSERT_TRUE(OpenScanner(caps));
    CScannerModel model;
    EXPECT_TRUE(model.HasAdf());
    EXPECT_FALSE(model.IsTransparencyUnitPresent());
    EXPECT_TRUE(model.IsSinglePass());
    EXPECT_FALSE(model.IsAdfReady());
    EXPECT_TRUE(model.IsTransparencyReady());
    EXPECT_TRUE(model.SupportsMultiFrameScan());
    EXPECT_EQ(model.GetMaxBitDepth(), 14);
    const struct { uint8_t byte; int bits; } depths[] = {
        {0x20 | 0x04, 16}, {0x08, 12}, {0x04, 10}, {0x02, 8}, {0x00, 8}};
    for (const auto& d : depths) {
        caps.InquiryByte104 = d.byte;
        ASSERT_TRUE(OpenScanner(caps));
        EXPECT_EQ(CScannerModel().GetMaxBitDepth(), d.bits);
    }
}

TEST_F(ScannerModelTest, DefaultLevelsAndBrightnessByModel) {
    struct Case { const char* product; int reflective; int film; int gamma; int brightness; bool holders; };
    const Case cases[] = {
        {"Lumora C", 210, 175, 150, 20, true},
        {"Lumora 530", 210, 175, 150, 20, false},
        {"Dovrin K-40", 210, 175, 150, 0, false},
        {"Brimel 335S", 210, 210, 100, 0, false},
        {"Lumora 510", 210, 210, 100, 0, true},
        {"Unknown", 210, 175, 150, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        ASSERT_TRUE(OpenScanner(make_capabilities(c.product)));
        CScannerModel model;
        int highlight = -1, shadow = -1, gamma = -1;
        model.GetDefaultLevels(&highlight, &shadow, &gamma, 0);
        EXPECT_EQ(highlight, c.reflective);
        EXPECT_EQ(shadow, 0);
        EXPECT_EQ(gamma, c.gamma);
        model.GetDefaultLevels(&highlight, &shadow, &gamma, 2);
        EXPECT_EQ(highlight, c.film);
        EXPECT_FLOAT_EQ(model.GetDefaultGammaValue(2), c.gamma / 100.0f);
        EXPECT_EQ(model.GetDefaultBrightness(1), c.brightness);
        EXPECT_EQ(model.SupportsNegativeHolder(), c.holders ? TRUE : FALSE);
    }
}

TEST_F(ScannerModelTest, LensOffsetMovesTheFilmAreaOfModel24Only) {
    struct Case { const char* offset; bool lens; int left; };
    const Case cases[] = {
        {"3100", true, 3100}, {"3203", true, 3060}, {"0", true, 3060},
        {"2918", true, 2918}, {"x", true, 3060},    {"3100", false, 3060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + (c.lens ? " with lens" : ""));
        platform::WriteProfileStringA("NELO", "LM900HiLensOffset", c.offset);
        ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 900")));
        const RECT area = CScannerModel().GetScanArea(2, c.lens ? TRUE : FALSE);
        EXPECT_EQ(area.left, c.left);
        EXPECT_EQ(area.right - area.left, 3600);
    }
    platform::WriteProfileStringA("NELO", "LM900HiLensOffset", "3100");
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525")));
    EXPECT_EQ(CScannerModel().GetScanArea(2, TRUE).left, 3060);
    EXPECT_TRUE(CScannerModel().IsLensOffsetValid(0));
}

TEST_F(ScannerModelTest, LastModelObjectWritesAMovedLensOffsetBack) {
    platform::WriteProfileStringA("NELO", "LM900HiLensOffset", "3100");
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 900")));
    platform::WriteProfileStringA("NELO", "LM900HiLensOffset", "1");
    {
        CScannerModel outer;
        { CScannerModel inner; }
        EXPECT_EQ(platform::GetProfileIntA("NELO", "LM900HiLensOffset", 0), 1u);
    }
    EXPECT_EQ(platform::GetProfileIntA("NELO", "LM900HiLensOffset", 0), 3100u);
}

TEST_F(ScannerModelTest, OpeningReleasesThePreviousScannerAndTheBridgeBecomesFireWire) {
    // Only the bridge goes to the engine as IEEE-1394 (looked up by its
    // ids); another USB scanner bound as IEEE-1394 could not be reached.
    struct Case {
        uint32_t product;
        uint32_t connection_after;
    };
    for (const Case c : {Case{0x1130u, QV_CONNECTION_IEEE1394}, Case{0x0070u, QV_CONNECTION_USB}}) {
        ScannerListRecord record{};
        record.ConnectionType = QV_CONNECTION_USB;
        record.VendorId = 0x1A5Eu;
        record.ProductId = c.product;
        CScannerModel().SetChosenScanner(&record);
        EXPECT_EQ(record.ConnectionType, c.connection_after) << std::hex << c.product;
    }
    m_record.ConnectionType = QV_CONNECTION_USB;
    m_record.VendorId = 0x1A5Eu;
    m_record.ProductId = 0x1130u;
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525")));
    EXPECT_EQ(m_record.ConnectionType, QV_CONNECTION_IEEE1394);
    EXPECT_EQ(engine_state().chosen, &m_record);
    EXPECT_EQ(engine_state().release_calls, 0);
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 530")));
    EXPECT_EQ(engine_state().release_calls, 1);
    EXPECT_EQ(engine_state().choose_calls, 2);
    CScannerModel model;
    EXPECT_TRUE(model.IsOpen());
    EXPECT_TRUE(model.IsReady());
    EXPECT_EQ(model.CloseScanner(), 1);
    EXPECT_FALSE(model.IsOpen());
    EXPECT_EQ(model.GetModelId(), 35);
    EXPECT_EQ(engine_state().release_calls, 2);
}

// The model shows nothing itself: it names the status, which its caller
// shows, and a failed capability read counts as a scanner of the wrong kind.
TEST_F(ScannerModelTest, OpeningFailuresAreReportedAndLeaveNoScanner) {
    struct Case { int choose; int caps; int reported; int releases; };
    const Case cases[] = {
        {status::kDeviceBusy, 0, status::kDeviceBusy, 0},
        {status::kTimeout, 0, status::kTimeout, 0},
        {0, status::kError, status::kDeviceWrongType, 1},
        {0, status::kDeviceError, status::kDeviceError, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choose << "/" << c.caps);
        engine_state() = FakeEngineState{};
        engine_state().choose_status = c.choose;
        engine_state().capabilities_status = c.caps;
        platform::responder_clear();
        int failure = 0;
        EXPECT_FALSE(OpenScanner(make_capabilities("Lumora 525"), &failure));
        EXPECT_EQ(failure, c.reported);
        CScannerModel model;
        EXPECT_FALSE(model.IsOpen());
        EXPECT_FALSE(model.IsReady());
        EXPECT_EQ(model.GetModelId(), 35);
        EXPECT_EQ(engine_state().release_calls, c.releases);
        EXPECT_TRUE(platform::responder_log().empty());
    }
}

TEST_F(ScannerModelTest, NotChosenOpensNothing) {
    engine_state().capabilities = make_capabilities("Lumora 525");
    CScannerModel model;
    model.SetChosenScanner(&m_record);
    int failure = -1;
    EXPECT_EQ(model.OpenChosenScanner(&failure), 0);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(engine_state().choose_calls, 0);
}

TEST_F(ScannerModelTest, UniqueIdInUpperCaseHex) {
    m_record.UniqueId = 0x00000A1B2C3D4E5FULL;
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525")));
    std::string text;
    EXPECT_EQ(CScannerModel().GetUniqueIdHex(text), 1);
    EXPECT_EQ(text, "A1B2C3D4E5F");
    EXPECT_EQ(CScannerModel().GetDriverRevision(), "V3.0");
    EXPECT_EQ(GetMaxStripBytes(), 65535);
}

}  // namespace
}  // namespace jobs_test
