// Online help through the responder: the page of a topic in the help
// folder, its anchor dropped; a folder picked by the user and remembered;
// the warnings when the page stays missing. Nothing is really launched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/file_dialog.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "platform/win/system_folder.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/online_help.h"
#include "source/twain/text/localizer.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// Fixture for ShowHelp, which looks up a topic's page, may ask the user for a folder and then
// opens the page. Tests script the answers beforehand and afterwards read the recorded requests,
// sorted by kind with Of, and the remembered folder with Stored.
class OnlineHelp : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
        Load();
        ASSERT_TRUE(CLocalizer().Load());
        platform::responder_clear();
        // Strict mode goes with scripted answers: a test queues a reply for the requests it
        // expects, and the unscripted count can then be checked to be zero.
        platform::responder_set_strict(true);
        platform::file_dialog_clear_paths();
        m_system = platform::GetWindowsDirectory();
    }
    void TearDown() override {
        platform::file_dialog_clear_paths();
        platform::responder_clear();
        SourceFixture::TearDown();
    }
    // Help pages are shipped, but each test puts its own in after the data
    // source has loaded, as an administrator adds a manual to an install.
    void Page(const std::string& folder, const std::string& name) {
        // The folder has to be told that shipped files may change before a page is written into
        // it.
        m_folder->allow_shipped_changes("each test installs the help pages it looks up");
        ASSERT_TRUE(m_folder->write_file(folder + name, "<html></html>"));
    }
    // Picks the records of one kind in the order they were logged, so the index counts requests of
    // that kind only.
    std::vector<platform::ResponderRecord> Of(const char* kind) {
        std::vector<platform::ResponderRecord> out;
        for (const auto& r : platform::responder_log())
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
    // Reads the folder straight from the ini file, under the section and key that the tests also
    // use to plant one. A missing key gives an empty string.
    std::string Stored() {
        char buffer[300] = {};
        platform::GetPrivateProfileStringA("NELO_TWAIN", "HTML File", "", buffer, sizeof buffer,
                                           (m_system + "Tessaro50.ini").c_str());
        return buffer;
    }
    std::string m_system;
};

TEST_F(OnlineHelp, TheDefaultFolderIsHelpInTheSystemFolderAndTheAnchorIsDropped) {
    Page("help/", "img_enhn.htm");
    // ShellExecute reports success by a value above 32, so 42 stands for a page that opened.
    platform::responder_script(platform::responder_kind::kShellExecute, 42);
    EXPECT_EQ(ShowHelp(4026), 1);
    const auto opened = Of(platform::responder_kind::kShellExecute);
    ASSERT_EQ(opened.size(), 1u);
    // The page name ends at .htm; any anchor of the topic is gone from the opened path.
    EXPECT_EQ(opened[0].text, m_system + "help/img_enhn.htm");
    EXPECT_EQ(opened[0].caption, "open");
    EXPECT_EQ(opened[0].owner, nullptr);
    EXPECT_EQ(platform::responder_unscripted_count(), 0u);
}

TEST_F(OnlineHelp, AStoredFolderGetsItsSeparatorAndLosesItsDriveLetter) {
    // The stored folder names a drive; on this system the drive goes and
    // the rest is read from the root, so the test points it at its folder.
    const std::string folder = "D:" + platform::normalize_path(m_system) + "Manual";
    // The stored value has a drive and no final separator, for example D:/x/Manual. The page is
    // then expected at /x/Manual/adv_ctl.htm.
    platform::WritePrivateProfileStringA("NELO_TWAIN", "HTML File", folder.c_str(),
                                         (m_system + "Tessaro50.ini").c_str());
    Page("Manual/", "adv_ctl.htm");
    platform::responder_script(platform::responder_kind::kShellExecute, 42);
    EXPECT_EQ(ShowHelp(4042), 1);
    const auto opened = Of(platform::responder_kind::kShellExecute);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, m_system + "Manual/adv_ctl.htm");
}

TEST_F(OnlineHelp, AFolderPickedInTheFileDialogIsSearchedAndRemembered) {
    Page("Docs/Help/", "img_enhn.htm");
    // The three answers follow the path of the call: the question about the missing page, the file
    // dialog, then the launch of the page found.
    platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
    platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
    platform::responder_script(platform::responder_kind::kShellExecute, 42);
    // The user picks a file, not a folder. The name index.htm is cut off and only the folder
    // before it is used.
    platform::file_dialog_script_path("D:" + m_system + "Docs\\Help\\index.htm");
    EXPECT_EQ(ShowHelp(4025), 1);
    const auto asked = Of(platform::responder_kind::kMessageBox);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].style, MB_OKCANCEL);
    EXPECT_EQ(asked[0].caption, "");
    // The question names the full path where the page was first sought, in the default folder.
    EXPECT_EQ(asked[0].text,
              FormatTextWithValue(CLocalizer().GetText(24508), DefaultHelpFolder() + "img_enhn.htm"));
    const auto dialog = Of(platform::responder_kind::kFileDialog);
    ASSERT_EQ(dialog.size(), 1u);
    EXPECT_EQ(dialog[0].text, "HTML (*.HTM)|*.htm|");
    // The folder is stored as picked, with its drive and backslashes; only the path that is opened
    // loses the drive and gets forward slashes.
    EXPECT_EQ(Stored(), "D:" + m_system + "Docs\\Help\\");
    ASSERT_EQ(Of(platform::responder_kind::kShellExecute).size(), 1u);
    EXPECT_EQ(Of(platform::responder_kind::kShellExecute)[0].text, m_system + "Docs/Help/img_enhn.htm");
}

TEST_F(OnlineHelp, CancellingWarnsThatTheHelpIsMissingAndAPercentInThePathStaysText) {
    const std::string odd = m_system + "100%d %s\\";
    platform::WritePrivateProfileStringA("NELO_TWAIN", "HTML File", odd.c_str(), (m_system + "Tessaro50.ini").c_str());
    // The first answer declines the question about the folder, the second closes the warning that
    // follows.
    platform::responder_script(platform::responder_kind::kMessageBox, IDCANCEL);
    platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
    // Cancelling still returns 1; the result is 0 only for the topic error tested below.
    EXPECT_EQ(ShowHelp(4001), 1);
    const auto boxes = Of(platform::responder_kind::kMessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    // The percent signs of the folder must come through both texts unchanged, which shows that the
    // path is inserted as a value and not read as a format.
    EXPECT_NE(boxes[0].text.find(odd + "Tessaro.htm"), std::string::npos);
    EXPECT_EQ(boxes[1].text, FormatTextWithValue(CLocalizer().GetText(24554), odd + "Tessaro.htm"));
    EXPECT_EQ(boxes[1].caption, "Tessaro");
    EXPECT_TRUE(Of(platform::responder_kind::kShellExecute).empty());
    EXPECT_EQ(Stored(), odd);  // nothing picked, nothing rewritten
}

TEST_F(OnlineHelp, ATopicWithoutTextIsAnError) {
    platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
    EXPECT_EQ(ShowHelp(4043), 0);
    const auto boxes = Of(platform::responder_kind::kMessageBox);
    // The error box is the only one: no folder is asked for when the topic itself has no page.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Help topic error");
}

}  // namespace
}  // namespace twain_test
