// Identity, open and start-up: what a host sees before and at MSG_OPENDS.
#include "source_fixture.h"

#include "interfaces/status.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "platform/win/profile.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/text/localizer.h"


namespace twain_test {
namespace {

// Covers what a host meets from loading up to the end of MSG_OPENDS. The tests share one order:
// prepare files and the host identity, register the fakes, adjust world(), then Load and Open.
// Most failures are judged by three things: the return code, the state the source is left in, and
// the last message the responder recorded.
class Opening : public SourceFixture {};

// A host may ask for the identity before it opens the source, and asking must not move the source
// out of the loaded state.
TEST_F(Opening, IdentityBeforeOpenCarriesProductAndVersion) {
    RegisterFakes();
    Load();
    TW_IDENTITY identity{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.Manufacturer, "NELO Data Systems Inc.");
    EXPECT_STREQ(identity.ProductFamily, "Scanner Data Source");
    EXPECT_STREQ(identity.ProductName, "Tessaro V5.0");
    EXPECT_STREQ(identity.Version.Info, "Pimet's DS V1.0 3/18/97");
    EXPECT_EQ(identity.Version.MajorNum, 5);
    EXPECT_EQ(identity.Version.MinorNum, 0);
    EXPECT_EQ(identity.ProtocolMajor, 1);
    EXPECT_EQ(identity.ProtocolMinor, 6);
    EXPECT_EQ(TW_UINT32{identity.SupportedGroups}, static_cast<TW_UINT32>(DG_CONTROL | DG_IMAGE));
    EXPECT_EQ(Source().GetState(), twain::kStateLoaded);
}

TEST_F(Opening, NetworkInstallMarksTheProductNameOnly) {
    // Written before Load, so that the mark is in place whenever start-up looks for it.
    m_folder->write_user_file("win.ini", "[NeloScanner]\nTessaro V5.0=1\n");
    RegisterFakes();
    Load();
    TW_IDENTITY identity{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Tessaro V5.0/Network");
    char name[64];
    // Filled with non-zero bytes, so the comparison below can only match if WriteDataSourceName
    // writes the terminator itself. The name it gives carries no network suffix, unlike the
    // product name in the identity.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(WriteDataSourceName(name), 1);
    EXPECT_STREQ(name, "Tessaro V5.0");
}

TEST_F(Opening, EmptyNetworkMarkIsNoNetworkInstall) {
    m_folder->write_user_file("win.ini", "[NeloScanner]\nTessaro V5.0=\n");
    RegisterFakes();
    Load();
    EXPECT_FALSE(Source().IsNetworkInstall());
}

// The two Ids differ, so a mix-up of the source's identity with the application's would fail here.
// The host kind is worked out during the open, from the application identity set on the first
// line.
TEST_F(Opening, OpenTakesTheGivenIdentityAndRecordsTheHost) {
    set_identity(m_app, "Graphics Maker", "Editors", "Photoshop 7");
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(Source().GetState(), twain::kStateOpen);
    EXPECT_EQ(TW_UINT32{Source().GetSourceIdentity().Id}, 42u);
    EXPECT_EQ(TW_UINT32{Source().GetApplicationIdentity().Id}, 7u);
    EXPECT_EQ(Source().GetHostKind(), twain::kHostPhotoshop);
}

TEST_F(Opening, MissingLocalisationFileFailsTheOpenWithAMessage) {
    RegisterFakes();
    Load();
    // The file is removed only after Load, so the failure belongs to the open. It is one of the
    // shipped files, so the folder is told of the change before the removal.
    m_folder->allow_shipped_changes("the test takes a shipped file away to see the open fail");
    ASSERT_TRUE(m_folder->remove_file("Tessaro50.loc"));
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_EQ(Source().GetState(), twain::kStateLoaded);
    const auto log = platform::responder_log();
    ASSERT_FALSE(log.empty());
    // The message names the full path, not just the file. The check for an empty log comes first
    // because back() needs at least one record.
    EXPECT_EQ(log.back().text, "Can not open file " + m_folder->path() + "Tessaro50.loc");
    EXPECT_EQ(log.back().caption, "Error");
}

TEST_F(Opening, MissingEngineFailsTheOpenWithItsMessage) {
    RegisterFakes();
    // Comes after RegisterFakes, which would otherwise put the engine back, and before Load.
    platform::unregister_fake_module("QVEngine");
    Load();
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_EQ(Source().GetState(), twain::kStateLoaded);
    const auto log = platform::responder_log();
    ASSERT_FALSE(log.empty());
    CLocalizer localizer;
    EXPECT_EQ(log.back().text, localizer.GetText(61205));
}

// The engine is present here but reports a negative status when it starts. The test asks only that
// the open fails and that something is shown, not which text.
TEST_F(Opening, EngineThatFailsToStartFailsTheOpen) {
    RegisterFakes();
    world().engine_init_status = -2;
    Load();
    EXPECT_EQ(Open(), TWRC_FAILURE);
    ASSERT_FALSE(platform::responder_log().empty());
}

// A missing scanner is no reason to refuse the host: the open succeeds with no scanner open, and
// the warning is the last record.
TEST_F(Opening, NoScannerFoundStillOpensWithAWarning) {
    RegisterFakes(true, /*with_chooser=*/true);
    Load();
    EXPECT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_FALSE(GetControlWindow()->IsScannerOpen());
    CLocalizer localizer;
    ASSERT_FALSE(platform::responder_log().empty());
    EXPECT_EQ(platform::responder_log().back().text, localizer.GetText(24161));
}

// With two scanners listed, the first is taken without asking. Two opens choose twice but release
// once: the scanner held since the first open is given back, and the one chosen by the second is
// still held.
TEST_F(Opening, FirstScannerIsOpenedAndASecondOpenReleasesIt) {
    RegisterFakes(true, /*with_chooser=*/true);
    world().scanners_listed = 2;
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_TRUE(GetControlWindow()->IsScannerOpen());
    EXPECT_STREQ(GetControlWindow()->GetChosenScanner().ProductText, "LUMORA 525");
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(world().engine_choose_calls, 2);
    EXPECT_EQ(world().engine_release_scanner_calls, 1);
}

// The scanner model only names why the first scanner stayed closed; the
// open shows it: a device state in the error dialog, a failure in a box.
TEST_F(Opening, AScannerThatWillNotOpenIsExplainedAndTheOpenGoesOn) {
    struct Case { int choose_status; const char* kind; int text_id; };  // 0: not checked
    const Case cases[] = {
        {status::kDeviceBusy, platform::responder_kind::kDialog, 0},
        {status::kTimeout, platform::responder_kind::kMessageBox, 61215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose_status);
        // Each case registers its own fakes and unloads at the end, so the status set for one case
        // does not carry over into the next.
        RegisterFakes(true, /*with_chooser=*/true);
        world().scanners_listed = 1;
        world().engine_choose_status = c.choose_status;
        Load();
        // One temporary object loads the texts and another reads them further down, so the loaded
        // texts outlive the object that loaded them.
        ASSERT_TRUE(CLocalizer().Load());
        // Drops whatever was recorded earlier, so the records searched below come from the open
        // alone.
        platform::responder_clear();
        EXPECT_EQ(Open(), TWRC_SUCCESS);
        EXPECT_FALSE(GetControlWindow()->IsScannerOpen());
        bool shown = false;
        // Looks through the whole log, because the explanation need not be the last record. For
        // the time-out the text must match as well; for the busy device the kind of record is
        // enough.
        for (const auto& record : platform::responder_log()) {
            if (record.kind != c.kind)
                continue;
            shown = true;
            if (c.text_id != 0)
                EXPECT_EQ(record.text, CLocalizer().GetText(c.text_id));
        }
        EXPECT_TRUE(shown);
        Unload();
    }
}

// The file exists before Load, yet the control window is still in match mode afterwards. Only the
// open applies it: 6940 gives full control and 6971 batch scanning.
TEST_F(Opening, OpenLoadsThePreferencesFile) {
    m_folder->write_user_file("Tessaro50.ini",
                              "[Setting]\nControlVersion=1.000000\nOperatorType=6940\nScanType=6971\n");
    RegisterFakes();
    Load();
    EXPECT_TRUE(GetControlWindow()->IsVentoraMatchMode());
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_TRUE(GetControlWindow()->IsFullControlMode());
    EXPECT_TRUE(GetControlWindow()->IsBatchScan());
}

// The file asks for operator type 6941, and the open still succeeds but ends in full control
// instead of the mode asked for.
TEST_F(Opening, SeparationModeWithoutTheProgramFallsBackToFullControl) {
    m_folder->write_user_file("Tessaro50.ini", "[Setting]\nControlVersion=1.000000\nOperatorType=6941\n");
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_TRUE(GetControlWindow()->IsFullControlMode());
}

TEST_F(Opening, LoadCreatesOneHiddenControlWindowAndUnloadRemovesIt) {
    RegisterFakes(/*with_manager=*/false);
    // Taken just before Load, so the comparison after Unload shows that the one extra window is
    // gone again.
    const size_t before = platform::live_window_count();
    Load();
    QVgVentoraControl* control = GetControlWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(platform::live_window_count(), before + 1);
    char title[64] = {};
    platform::GetWindowTextA(control->GetSafeHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Tessaro V5.0");
    RECT rect{};
    platform::GetWindowRect(control->GetSafeHwnd(), &rect);
    // The window is 50 units wide and high and starts at -100, so it ends at -50 on both axes and
    // lies wholly at negative coordinates.
    EXPECT_EQ(rect.left, -100);
    EXPECT_EQ(rect.top, -100);
    EXPECT_EQ(rect.right - rect.left, 50);
    EXPECT_EQ(rect.bottom - rect.top, 50);
    EXPECT_EQ(GetControlWindow(), control);
    Unload();
    EXPECT_EQ(platform::live_window_count(), before);
    EXPECT_EQ(GetControlWindow(), nullptr);
}

// The control window must survive threads coming and going in the host process: the same pointer
// is expected after both calls.
TEST_F(Opening, ThreadAttachAndDetachChangeNothing) {
    RegisterFakes();
    Load();
    QVgVentoraControl* control = GetControlWindow();
    EXPECT_TRUE(DllMain(nullptr, DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(DllMain(nullptr, DLL_THREAD_DETACH, nullptr));
    EXPECT_EQ(GetControlWindow(), control);
}

// Three identity texts and the host kind they must give. The rows are chosen so that neighbours
// differ in the one field that decides.
struct HostCase {
    const char* manufacturer;
    const char* family;
    const char* product;
    twain::HostKind kind;
};

// The second row shows the order of the rules: its product name wins although its manufacturer
// would match another kind. Names match when more text follows, as in the second and third rows,
// and case counts, as the lower-case product and the capitalised manufacturer near the end show.
// One kind needs the right family as well as the product.
TEST(HostRecognition, EachHostKindFromItsIdentity) {
    const HostCase cases[] = {
        {"Any", "Any", "Photoshop", twain::kHostPhotoshop},
        {"dururazi", "Any", "Photoshop CS", twain::kHostPhotoshop},
        {"dururazi GmbH", "Any", "IPM", twain::kHostDururazi},
        {"Vennal", "Tandem2Plate", "Hallit 3", twain::kHostHallit},
        {"Vennal", "Tandem", "Hallit 3", twain::kHostOther},
        {"Vennal", "Tandem", "OmniPage Limited Edition 9", twain::kHostOmniPage},
        {"Vennal", "Tandem2Plate", "Other", twain::kHostOther},
        {"Any", "Any", "OmniPage Limited Edition", twain::kHostOmniPage},
        {"Any", "Any", "OmniPage Pro", twain::kHostOther},
        {"Any", "Any", "photoshop", twain::kHostOther},
        {"Dururazi", "Any", "IPM", twain::kHostOther},
        {"", "", "", twain::kHostOther},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.manufacturer << " / " << c.family << " / " << c.product);
        TW_IDENTITY identity{};
        set_identity(identity, c.manufacturer, c.family, c.product);
        EXPECT_EQ(twain::RecogniseHost(identity), c.kind);
    }
}

// Every byte of the three fields is a letter, so a reader that relied on a terminator would run on
// into the next field. Repeated letters match no rule, hence the kind for other hosts.
TEST(HostRecognition, FullFieldsWithoutTerminatorAreReadSafely) {
    TW_IDENTITY identity{};
    std::memset(identity.ProductName, 'P', sizeof identity.ProductName);
    std::memset(identity.Manufacturer, 'M', sizeof identity.Manufacturer);
    std::memset(identity.ProductFamily, 'F', sizeof identity.ProductFamily);
    EXPECT_EQ(twain::RecogniseHost(identity), twain::kHostOther);
}

// The progress window is allowed until the open, because the host is recognised only then. The
// open turns it off for this kind of host.
TEST_F(Opening, HallitHostNeverSeesTheProgressWindow) {
    set_identity(m_app, "Vennal", "Tandem2Plate", "Hallit");
    RegisterFakes();
    Load();
    EXPECT_TRUE(Source().IsProgressUiEnabled());
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_FALSE(Source().IsProgressUiEnabled());
}

}  // namespace
}  // namespace twain_test
