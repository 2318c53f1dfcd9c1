// VentoraMatch on the real colour-profile module and profile library, over
// profiles Little CMS writes into the test's colour folder: the profiles the
// search keeps, the two output-profile menus, each refusal with its message,
// and the profile paths a job gets.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "open_control_window.h"
#include "platform/ui/menu.h"
#include "platform/win/responder.h"
#include "source/control/color_match.h"
#include "source/control/match_profiles.h"
#include "source/control/profile_search.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "match_test_profiles.h"

namespace twain_test {
namespace {

// The scanner the test opens reports this product, a model of no table, so
// it shows under that name; profiles name it in another case, which must
// not matter.
constexpr const char* kScannerProduct = "VM-525";
constexpr const char* kScannerModel = "vm-525";

// What Install puts in place for a test. The defaults are a complete set without a film profile,
// and a test flips single fields to take a piece away.
struct Installed {
    bool module = true;
    bool library = true;
    bool monitor = true;
    bool scanner_profile = true;
    bool transparency_profile = false;
    bool default_cmyk = true;
    std::string reflective_name = "scanner reflective.icm";
};

using match_test::texts;

// A CMYK printer profile with its three texts, written through a scratch copy.
bool write_cmyk(const std::string& scratch, const std::string& path, const std::string& manufacturer,
                const std::string& model, const std::string& description) {
    // The fixture sets only the description; the maker and model are written into the reopened
    // profile below.
    if (!icc_fixtures::write_cmyk_printer(scratch, description))
        return false;
    cmsHPROFILE p = cmsOpenProfileFromFile(scratch.c_str(), "r");
    if (p == nullptr)
        return false;
    bool ok = true;
    for (const auto& [sig, text] : {std::pair{cmsSigDeviceMfgDescTag, manufacturer},
                                    std::pair{cmsSigDeviceModelDescTag, model}}) {
        // The text object is released on each pass whether or not the write worked, because
        // cmsWriteTag keeps its own copy.
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", text.c_str());
        ok = ok && cmsWriteTag(p, sig, mlu);
        cmsMLUfree(mlu);
    }
    // Saved to a different path than the one opened, since Little CMS may still read untouched
    // tags from the scratch file while it writes.
    ok = ok && cmsSaveProfileToFile(p, path.c_str());
    cmsCloseProfile(p);
    return ok;
}

// Opens the source over a system folder with chosen libraries and profiles. Tests call Start, then
// drive the control window and read back menus, message boxes and the job's scan record.
class VentoraMatch : public SourceFixture {
protected:
    // Only the base set-up runs at this point. Each test calls Start itself, because what is
    // installed has to be settled before the source loads.
    void SetUp() override { SourceFixture::SetUp(); }

    // Installs the libraries and profiles, then opens the source with the
    // fake chooser's scanner.
    void Start(const Installed& installed = {}, bool with_scanner = true) {
        // Install comes before Load and Open, so the source finds the libraries and profiles from
        // its first look.
        Install(installed);
        RegisterFakes(true, with_scanner);
        world().scanners_listed = with_scanner ? 1 : 0;
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        auto& product = CScannerModel::state().capabilities.ProductId;
        // The field is cleared first because the name is copied without its terminator; the zeros
        // left behind it end the string.
        std::memset(product, 0, sizeof product);
        std::memcpy(product, kScannerProduct, std::strlen(kScannerProduct));
        // Drops whatever boxes the opening recorded, so Boxes counts only what the test itself
        // causes.
        platform::responder_clear();
    }
    void TearDown() override {
        // The scanner model's state is static and outlives the test, so the product name is wiped
        // before the next one.
        std::memset(CScannerModel::state().capabilities.ProductId, 0, sizeof CScannerModel::state().capabilities.ProductId);
        SourceFixture::TearDown();
    }
    // A second start in the same test, from a fresh system folder.
    void Restart(const Installed& installed, bool with_scanner = true) {
        // Unloads before the folder goes, since the libraries are linked from it. SetUp then runs
        // again because Install needs a folder to write into.
        Unload();
        m_folder.reset();
        SourceFixture::SetUp();
        Start(installed, with_scanner);
    }

    void Install(const Installed& in) {
        // The real libraries are linked into the test's folder under their own names; leaving a
        // link out is how a test takes that library away.
        for (const auto& [wanted, name] : {std::pair{in.module, "libQCMSP_32.so"},
                                           std::pair{in.library, "libQVICCProfiles.so"}}) {
            if (wanted) {
                ASSERT_EQ(::symlink((std::string(VENTORA_SYSTEM_DIR) + name).c_str(), (m_folder->path() + name).c_str()),
                          0);
            }
        }
        // A file that is no profile, which also makes the folder.
        ASSERT_TRUE(m_folder->write_file("color/broken.icm", std::string(300, 'z')));
        // Found in name order: a decoy of each kind comes first.
        Write("a monitor.icm", texts(cmsSigDisplayClass, "Generic P22", "2.2 Gamma", "Monitor 2.2"));
        // Without this one the 2.2 gamma decoy is still there, so the refusal test shows that the
        // search does not settle for just any display profile.
        if (in.monitor)
            Write("b monitor.icm", texts(cmsSigDisplayClass, "Generic P22 Phosphors", "Mac 1.8 Gamma", "Monitor 1.8"));
        Write("sRGB Color Space Profile.icm", texts(cmsSigColorSpaceClass, "KODAK", "Srgb v1.0", "KODAK sRGB"));
        if (in.scanner_profile) {
            auto reflective = texts(cmsSigInputClass, "NELO", kScannerModel, "Lumora 525 Reflective");
            // The film profile has the same maker and model but no K018 text, so this tag
            // separates the two beyond their descriptions and file names.
            reflective.raw_tags = {{"K018", icc_fixtures::text_tag("1")}};
            Write(in.reflective_name, reflective);
        }
        // Same maker, other model: it must not be taken for the open scanner's profile, not even
        // when the right one is absent.
        Write("scanner other.icm", texts(cmsSigInputClass, "NELO", "Lumora 900", "Lumora 900 Reflective"));
        if (in.transparency_profile)
            Write("scanner transparency.icm", texts(cmsSigInputClass, "NELO", kScannerModel, "Lumora 525 Film"));
        // The same texts as the Canon profile, in a file the search never takes.
        Write("a canon copy.icc", texts(cmsSigOutputClass, "Canon Inc.", "Pixma 7", "Canon Glossy"));
        Write("printer canon.icm", texts(cmsSigOutputClass, "Canon Inc.", "Pixma 7", "Canon Glossy"));
        // Acme gets no submenu of its own in the expected menu and ends up under "others", while
        // Canon has one.
        Write("printer acme.icm", texts(cmsSigOutputClass, "Acme", "Jet 3", "Acme Plain"));
        // An output profile whose data is Lab, neither RGB nor CMYK, so it belongs in neither
        // menu.
        Write("printer lab.icm", texts(cmsSigOutputClass, "Lexmark", "Lab", "Lab printer"), true);
        // The description decides whether the CMYK menu opens with its generic entry: the Medium
        // GCR text brings it and Heavy GCR does not.
        ASSERT_TRUE(write_cmyk(m_folder->scratch_path() + "cmyk1.icc", Color("printer epson.icm"), "EPSON",
                               "Stylus 9", in.default_cmyk ? "EPSON Medium GCR 280 UCR CMYK" : "EPSON Heavy GCR"));
        ASSERT_TRUE(write_cmyk(m_folder->scratch_path() + "cmyk2.icc", Color("printer tek.icm"), "Tektronix",
                               "Phaser", "Phaser CMYK"));
    }
    // Writes one profile into the colour folder. For a Lab profile only the device class of the
    // texts is used.
    void Write(const std::string& name, const icc_fixtures::ProfileTexts& t, bool lab = false) {
        if (lab) {
            ASSERT_TRUE(icc_fixtures::write_lab(m_folder->scratch_path() + "lab.icc"));
            cmsHPROFILE p = cmsOpenProfileFromFile((m_folder->scratch_path() + "lab.icc").c_str(), "r");
            ASSERT_NE(p, nullptr);
            // The fixture's Lab profile is reopened just to change its class, then saved under the
            // wanted name in the colour folder.
            cmsSetDeviceClass(p, static_cast<cmsProfileClassSignature>(t.device_class));
            ASSERT_TRUE(cmsSaveProfileToFile(p, Color(name).c_str()));
            cmsCloseProfile(p);
            return;
        }
        ASSERT_TRUE(icc_fixtures::write_srgb(Color(name), t));
    }
    std::string Color(const std::string& name) const { return m_folder->path() + "color/" + name; }
    // Where the search answers from: the colour folder in the layer's form.
    static std::string Found(const std::string& name) { return profile_search::colour_folder() + name; }

    QVgVentoraControl& Control() { return *GetControlWindow(); }
    CJob& Job() { return *Control().GetCurrentJob(); }

    // The text of each message box since the last clear, in the order they came up; comparing the
    // whole list also catches an extra box.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            out.push_back(box.text);
        return out;
    }
    // Each item of a menu: its text, "-" for a separator, and for a submenu
    // its name and its items in brackets.
    static std::string Describe(HMENU menu) {
        // Works through the items by position and calls itself for a submenu, so a nested menu
        // becomes one string such as "6522 text | - | Canon [6524 text]".
        std::string out;
        for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
            if (!out.empty())
                out += " | ";
            const UINT state = platform::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            char text[256] = {};
            platform::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            // Must be asked before the separator flag. For a submenu, Win32's GetMenuState returns
            // the item count in the high byte, so eight items give 0x800, the same bit as
            // MF_SEPARATOR.
            if (HMENU sub = platform::GetSubMenu(menu, i); sub != nullptr)
                out += std::string(text) + " [" + Describe(sub) + "]";
            else if ((state & MF_SEPARATOR) != 0)
                out += "-";
            else
                out += std::to_string(platform::GetMenuItemID(menu, i)) + " " + text;
        }
        return out;
    }
    // The command of the output profile with that description, the one
    // after that many others of the same description; 0 for none.
    static int CommandOf(const std::string& description, int others_before = 0) {
        // Asks the module directly instead of the menu, so expected command numbers don't depend
        // on the code that builds the menus.
        CColorMatch module;
        for (int index = 0; index < module.GetProfileCount(2); ++index) {
            CProfileInfo info;
            // The counter drops only on a matching description, because it is tested last. With
            // others_before at 1, the first match lowers it to 0 and the second is returned.
            if (module.GetProfileInfo(2, index, info) && info.GetDescription() == description && others_before-- == 0)
                return MatchProfiles::kFirstProfileCommand + index;
        }
        return 0;
    }
    // Bit 0x40 of one inquiry byte says the unit is present and bit 0x02 of the other that it is
    // ready; the remaining bits are kept. TearDown does not undo this, so tests that set it clear
    // it themselves.
    static void SetTransparencyUnit(bool present, bool ready) {
        auto& caps = CScannerModel::state().capabilities;
        caps.InquiryByte96 = static_cast<uint8_t>(present ? caps.InquiryByte96 | 0x40 : caps.InquiryByte96 & ~0x40);
        caps.InquiryByte1 = static_cast<uint8_t>(ready ? caps.InquiryByte1 | 0x02 : caps.InquiryByte1 & ~0x02);
    }
};

// Checks which profile each slot keeps when a decoy comes first, then compares both menus as whole
// strings.
TEST_F(VentoraMatch, TheSearchKeepsFourProfilesAndBuildsBothMenus) {
    Start();
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kMonitorSlot)->GetDescription(), "Monitor 1.8");
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kColourSpaceSlot)->GetDescription(), "KODAK sRGB");
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kReflectiveSlot)->GetDescription(), "Lumora 525 Reflective");
    // No transparency unit: one scanner profile is enough, the other names none.
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kTransparencySlot)->GetIndex(), -1);

    CLocalizer localizer;
    // The module lists the ".icc" copy too; only the search for its file
    // passes it by.
    const std::string canon = std::to_string(CommandOf("Canon Glossy"));
    // The second profile with this description. Both have the same texts, so only their place in
    // the module's list tells them apart.
    const std::string canon_copy = std::to_string(CommandOf("Canon Glossy", 1));
    const std::string acme = std::to_string(CommandOf("Acme Plain"));
    EXPECT_EQ(Describe(Control().GetOutputProfileMenu(FALSE)),
              "6522 " + localizer.GetText(text::kTextGenericRGBDevice) + " | - | Canon [" + canon +
                  " Canon Glossy | " + canon_copy + " Canon Glossy] | others [" + acme + " Acme Plain]");
    const std::string epson = std::to_string(CommandOf("EPSON Medium GCR 280 UCR CMYK"));
    const std::string tek = std::to_string(CommandOf("Phaser CMYK"));
    EXPECT_EQ(Describe(Control().GetOutputProfileMenu(TRUE)),
              "6521 " + localizer.GetText(text::kTextGenericCMYKDevice) + " | - | EPSON [" + epson +
                  " EPSON Medium GCR 280 UCR CMYK] | Tektronix [" + tek + " Phaser CMYK]");
}

// The generic CMYK entry and the separator after it go together, so the menu has no stray line at
// the top.
TEST_F(VentoraMatch, WithoutTheDefaultCmykProfileTheCmykMenuStartsWithAMaker) {
    Installed installed;
    installed.default_cmyk = false;
    Start(installed);
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    const std::string epson = std::to_string(CommandOf("EPSON Heavy GCR"));
    const std::string tek = std::to_string(CommandOf("Phaser CMYK"));
    EXPECT_EQ(Describe(Control().GetOutputProfileMenu(TRUE)),
              "EPSON [" + epson + " EPSON Heavy GCR] | Tektronix [" + tek + " Phaser CMYK]");
}

TEST_F(VentoraMatch, ASecondCallSearchesNothing) {
    Start();
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    const std::string menu = Describe(Control().GetOutputProfileMenu(FALSE));
    // An empty entry serves as a marker: a second search would fill the slot again, so an index
    // still at -1 shows that none ran.
    Control().SetProfileInfo(MatchProfiles::kMonitorSlot, CProfileInfo{});
    EXPECT_EQ(Control().LoadProfileMenus(), 1);
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kMonitorSlot)->GetIndex(), -1);
    EXPECT_EQ(Describe(Control().GetOutputProfileMenu(FALSE)), menu);
}

// Each row lacks one piece, asks for mode 6942 and must end with one message, the old mode and no
// printer menu.
TEST_F(VentoraMatch, EachMissingPieceIsReportedAndTheModeRefused) {
    struct Case {
        const char* what;
        Installed installed;
        bool scanner;
        bool transparency_ready;
        int text_id;
    };
    Installed no_module, no_library, no_monitor, no_scanner_profile;
    no_module.module = false;
    no_library.library = false;
    no_monitor.monitor = false;
    no_scanner_profile.scanner_profile = false;
    const Case cases[] = {
        {"no scanner", {}, false, false, text::kTextMsgKCMSNotInstall},
        {"no module", no_module, true, false, text::kTextMsgMatchNotInstall},
        {"no profile library", no_library, true, false, text::kTextMsgKCMSNotInstall},
        {"no monitor profile", no_monitor, true, false, text::kTextMsgDisplayProfileNotFound},
        {"no scanner profile", no_scanner_profile, true, false, text::kTextMsgInputProfileNotFound},
        {"a ready unit and no film profile", {}, true, true, text::kTextMsgInputProfileNotFound},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already prepared the first row's folder; later rows need the old source
        // unloaded and a fresh folder.
        if (first)
            Start(c.installed, c.scanner);
        else
            Restart(c.installed, c.scanner);
        first = false;
        SetTransparencyUnit(c.transparency_ready, c.transparency_ready);
        // Starting from another mode makes the refusal visible, since the command answers 1 even
        // when the mode stays at 6940.
        Control().SetOperatorType(6940);
        EXPECT_EQ(Control().DispatchCommand(6942), 1);
        EXPECT_EQ(Control().GetOperatorType(), 6940);
        EXPECT_EQ(Boxes(), std::vector<std::string>{TextOrGenericError(c.text_id)});
        EXPECT_EQ(Control().GetPrinterProfileMenu(), nullptr);
        // Reset on each pass because the bits are static and would otherwise reach the next row.
        SetTransparencyUnit(false, false);
    }
}

TEST_F(VentoraMatch, AFailedSearchIsRunAgainByTheNextCall) {
    Start();
    SetTransparencyUnit(true, true);  // ready, and no film profile installed
    EXPECT_EQ(Control().LoadProfileMenus(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{TextOrGenericError(text::kTextMsgInputProfileNotFound)});
    // The unit is still present but no longer ready, which is enough for the search to stop asking
    // for a film profile.
    SetTransparencyUnit(true, false);
    platform::responder_clear();
    EXPECT_EQ(Control().LoadProfileMenus(), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kTransparencySlot)->GetIndex(), -1);
    SetTransparencyUnit(false, false);
}

// With both scanner profiles installed and the unit ready, each goes to its own slot, and the
// job's original picks between them.
TEST_F(VentoraMatch, AReadyUnitUsesTheFilmProfileItsFlagNames) {
    Installed installed;
    installed.transparency_profile = true;
    Start(installed);
    SetTransparencyUnit(true, true);
    EXPECT_EQ(Control().LoadProfileMenus(), 1);
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kTransparencySlot)->GetDescription(), "Lumora 525 Film");
    EXPECT_EQ(Control().GetProfileInfo(MatchProfiles::kReflectiveSlot)->GetDescription(), "Lumora 525 Reflective");
    // Original 32811 takes the film profile as its source; the next test uses 32810 and gets the
    // reflective one.
    Job().SetOriginal(32811);
    Job().SetScanMode(32826);
    ASSERT_EQ(Control().OnProfileCommand(CommandOf("Canon Glossy")), 1);
    EXPECT_EQ(Control().SetupJobColorMatch(Job()), 1);
    EXPECT_STREQ(Job().GetScanJob()->SourceProfile, Found("scanner transparency.icm").c_str());
    SetTransparencyUnit(false, false);
}

TEST_F(VentoraMatch, ProfileCommandsChooseTheJobsPrinterProfileForItsMode) {
    Start();
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    Control().SetOperatorType(6942);
    Job().SetOriginal(32810);
    Job().SetScanMode(32826);
    ASSERT_EQ(Control().DispatchCommand(static_cast<UINT>(CommandOf("Canon Glossy"))), 1);
    EXPECT_EQ(Job().GetPrinterProfile().GetDescription(), "Canon Glossy");
    // A CMYK profile for an RGB job changes nothing.
    ASSERT_EQ(Control().DispatchCommand(static_cast<UINT>(CommandOf("Phaser CMYK"))), 1);
    EXPECT_EQ(Job().GetPrinterProfile().GetDescription(), "Canon Glossy");

    ScanJob* record = Job().GetScanJob();
    // Cleared so that the 1 checked below can only come from the set-up call.
    record->ColorMatch = 0;
    ASSERT_EQ(Control().SetupJobColorMatch(Job()), 1);
    EXPECT_STREQ(record->SourceProfile, Found("scanner reflective.icm").c_str());
    EXPECT_STREQ(record->TargetProfile, Found("printer canon.icm").c_str());
    EXPECT_EQ(record->ColorMatch, 1);

    // The generic RGB device has a fixed file, not installed here.
    ASSERT_EQ(Control().DispatchCommand(6522), 1);
    // An index of -1 stands for the generic RGB device, as -2 does for the CMYK one further down;
    // neither is an entry of the module's list.
    EXPECT_EQ(Job().GetPrinterProfile().GetIndex(), -1);
    EXPECT_EQ(Job().GetPrinterProfile().GetDescription(), "");
    platform::responder_clear();
    EXPECT_EQ(Control().SetupJobColorMatch(Job()), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Profile file is missing , Select any othe profile"});

    // In this mode the same command that left the RGB job alone is accepted, and it goes into a
    // separate CMYK field.
    Job().SetScanMode(32827);
    ASSERT_EQ(Control().DispatchCommand(static_cast<UINT>(CommandOf("Phaser CMYK"))), 1);
    EXPECT_EQ(Job().GetCmykPrinterProfile().GetDescription(), "Phaser CMYK");
    ASSERT_EQ(Control().DispatchCommand(6521), 1);
    EXPECT_EQ(Job().GetCmykPrinterProfile().GetIndex(), -2);
}

// Follows the switch into mode 6942 and back: entering sets scan mode, both paths and the match
// flag, and leaving clears the flag.
TEST_F(VentoraMatch, TheModeSetsEveryJobUpForSrgbMatching) {
    Start();
    Control().SetOperatorType(6940);
    ASSERT_EQ(Control().DispatchCommand(6942), 1);
    EXPECT_EQ(Control().GetOperatorType(), 6942);
    const ScanJob* record = Job().GetScanJob();
    EXPECT_EQ(Job().GetScanMode(), 32828);
    EXPECT_EQ(record->ColorMatch, 1);
    EXPECT_STREQ(record->SourceProfile, Found("scanner reflective.icm").c_str());
    EXPECT_STREQ(record->TargetProfile, Found("sRGB Color Space Profile.icm").c_str());
    // Only with a preview is there anything to match.
    EXPECT_EQ(Control().CanColorMatchPreview(), 0);
    ASSERT_TRUE(Control().GetPreviewImage()->Create(small_rgb_header(21, 5)));
    EXPECT_EQ(Control().CanColorMatchPreview(), 1);
    // The preview image is still there, so it is the mode alone that makes the answer 0 again.
    ASSERT_EQ(Control().DispatchCommand(6940), 1);
    EXPECT_EQ(record->ColorMatch, 0);
    EXPECT_EQ(Control().CanColorMatchPreview(), 0);
}

// Nobody sends a mode command in this test: the source is already in 6942 when it is enabled, so
// the enable itself has to search, and on failure it drops to 6940.
TEST_F(VentoraMatch, AnEnableInTheSavedModeSearchesOrFallsBackToFullControl) {
    struct Case {
        const char* what;
        Installed installed;
        int mode_after;
        int box_text_id;  // 0: no box
    };
    Installed no_monitor;
    no_monitor.monitor = false;
    const Case cases[] = {
        {"profiles installed", {}, 6942, 0},
        {"no monitor profile", no_monitor, 6940, text::kTextMsgDisplayProfileNotFound},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (first)
            Start(c.installed);
        else
            Restart(c.installed);
        first = false;
        ASSERT_EQ(Control().GetOperatorType(), 6942);  // a first start's mode
        ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
        EXPECT_EQ(Control().GetOperatorType(), c.mode_after);
        EXPECT_EQ(Boxes(), c.box_text_id != 0 ? std::vector<std::string>{TextOrGenericError(c.box_text_id)}
                                              : std::vector<std::string>{});
        EXPECT_EQ(Job().GetScanJob()->ColorMatch, c.mode_after == 6942 ? 1 : 0);
        EXPECT_EQ(Job().GetPrinterProfile().GetIndex(), -1);
        // Ends the enable before the next row unloads the source.
        EXPECT_TRUE(Source().OnDisableDs(TRUE));
    }
}

TEST_F(VentoraMatch, APathTooLongForItsFieldIsRefusedNotCut) {
    Installed installed;
    // The fixed part is 12 characters long, so 238 letters bring the name to 250. That still fits
    // a usual file name limit, and the folder in front takes the path beyond 255.
    installed.reflective_name = std::string(250 - std::strlen("scanner .icm"), 'r') + " scanner.icm";
    Start(installed);
    ASSERT_GT(Found(installed.reflective_name).size(), 255u);
    // The long path does not disturb the search; the refusal comes only when the path has to go
    // into the record.
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    Job().SetScanMode(32826);
    ASSERT_EQ(Control().OnProfileCommand(CommandOf("Canon Glossy")), 1);
    ScanJob* record = Job().GetScanJob();
    // Emptied first, so that even a shortened path written by the call would show in its first
    // character.
    std::memset(record->SourceProfile, 0, sizeof record->SourceProfile);
    record->ColorMatch = 0;
    EXPECT_EQ(Control().SetupJobColorMatch(Job()), 0);
    EXPECT_EQ(record->SourceProfile[0], '\0');
    EXPECT_EQ(record->ColorMatch, 0);
}

// The menus were loaded before the disable, so this also shows that the next call searches again
// instead of relying on the earlier result.
TEST_F(VentoraMatch, ADisableFreesTheModuleAndTheNextSearchOpensItAgain) {
    Start();
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    EXPECT_TRUE(Source().OnDisableDs(FALSE));
    EXPECT_FALSE(CColorMatch::is_module_loaded());
    EXPECT_EQ(Control().LoadProfileMenus(), 1);
    CColorMatch module;
    EXPECT_GT(module.GetProfileCount(2), 0);
}

}  // namespace
}  // namespace twain_test

namespace twain_test {
namespace {

// A module of many output profiles, answered without files: one monitor
// and one scanner profile the search keeps, then kPrinters RGB printers of
// one maker.
constexpr uint16_t kPrinters = 200;

// Stands in for the module's QCM_Command. Command 2 fills in the profile counts, command 3
// describes one profile, and any other command leaves the block untouched; the answer is 0 in each
// case.
uint32_t many_printers_command(uint32_t command, void* block) {
    auto* bytes = static_cast<uint8_t*>(block);
    if (command == 2) {
        const uint16_t counts[4] = {1, 1, kPrinters, 0};  // scanner, monitor, printer, space
        std::memcpy(bytes + 2, counts, sizeof counts);
    }
    if (command == 3) {
        const int kind = bytes[2];
        // The index is read as two bytes, low one first: 197 arrives as 197 and 0.
        const int index = bytes[4] | bytes[5] << 8;
        char* text = reinterpret_cast<char*>(bytes);
        // Copies the text with its terminating zero to the given offset, so the caller's block
        // must have room for both.
        const auto put = [&](size_t offset, const std::string& value) { std::strcpy(text + offset, value.c_str()); };
        bytes[CProfileInfo::kK018Offset] = 1;
        bytes[CProfileInfo::kDataSpaceOffset] = 2;
        if (kind == 1) {
            put(CProfileInfo::kManufacturerOffset, "Generic P22");
            put(CProfileInfo::kModelOffset, "1.8 Gamma");
        } else if (kind == 0) {
            // The scanner gets a model and no maker, which is enough for the search to accept it.
            put(CProfileInfo::kModelOffset, kScannerModel);
        } else {
            // All printers share one maker without a submenu of its own, so they collect under
            // "others"; the index in the description shows which ones made it in.
            put(CProfileInfo::kManufacturerOffset, "Acme");
            put(CProfileInfo::kDescriptionOffset, "Printer " + std::to_string(index));
        }
    }
    return 0;
}

class ManyOutputProfiles : public OpenControlWindow {
protected:
    void SetUp() override {
        // Both modules are registered before the window opens, so the search meets these instead
        // of real libraries. The second has no entry points and only needs to be found.
        platform::register_fake_module("QCMSP_32", {{"QCM_Command", reinterpret_cast<void*>(&many_printers_command)}});
        platform::register_fake_module("QVICCProfiles", {});
        OpenControlWindow::SetUp();
        auto& product = CScannerModel::state().capabilities.ProductId;
        std::memset(product, 0, sizeof product);
        std::memcpy(product, kScannerProduct, std::strlen(kScannerProduct));
    }
    void TearDown() override {
        std::memset(CScannerModel::state().capabilities.ProductId, 0, sizeof CScannerModel::state().capabilities.ProductId);
        OpenControlWindow::TearDown();
        // Taken away only after the base has closed the window, which may use the modules until
        // then.
        platform::unregister_fake_module("QCMSP_32");
        platform::unregister_fake_module("QVICCProfiles");
    }
};

TEST_F(ManyOutputProfiles, AProfileWhoseCommandWouldPassTheRangeStaysOut) {
    ASSERT_EQ(Control().LoadProfileMenus(), 1);
    // Position 0 is the generic RGB entry and 1 the separator, so the only submenu is at 2.
    HMENU others = platform::GetSubMenu(Control().GetOutputProfileMenu(FALSE), 2);
    ASSERT_NE(others, nullptr);
    const int count = platform::GetMenuItemCount(others);
    // The commands run from 6523 to 6720, which leaves room for 198 of the 200 printers.
    ASSERT_EQ(count, MatchProfiles::kLastProfileCommand - MatchProfiles::kFirstProfileCommand + 1);
    EXPECT_EQ(platform::GetMenuItemID(others, 0), 6523u);
    EXPECT_EQ(platform::GetMenuItemID(others, count - 1), 6720u);
    char text[64] = {};
    platform::GetMenuStringA(others, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    // The command is the first one plus the index, so 6720 belongs to printer 197; 198 and 199
    // would need 6721 and 6722 and stay out.
    EXPECT_STREQ(text, "Printer 197");
}

}  // namespace
}  // namespace twain_test
