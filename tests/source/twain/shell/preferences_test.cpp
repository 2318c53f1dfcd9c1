/*
 * Checks how QPreferences writes its settings to an ini file and reads them back, using a
 * temporary system folder. Tests either save through the object and inspect the resulting file, or
 * write a file by hand and look at the values after Load. Load takes nothing from a file whose
 * version is missing or too old; otherwise it judges the settings one by one, and a missing or
 * refused one ends at its default in a new object. The responder log shows message boxes and the
 * debug output shows refused values, so both are cleared where they are counted.
 */
#include "source/twain/shell/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/responder.h"
#include "platform/win/system_info.h"
#include "platform/win/system_folder.h"
#include "platform/win/temp_system_folder.h"

namespace {

// Fixture with one preferences object on a temporary folder, plus helpers that read the saved file
// as plain text. Reading it without QPreferences keeps an error in saving from being hidden by a
// matching one in loading.
class Preferences : public testing::Test {
protected:
    void SetUp() override { platform::responder_clear(); }
    void TearDown() override { platform::responder_clear(); }

    // FALSE asks for the working file; TRUE gives the separate defaults copy.
    std::string path() { return m_prefs.GetIniPath(FALSE); }
    // The copy the user reads: their own once written, else the shipped one.
    std::string user_copy() { return platform::read_side_of(path()); }
    void write(const std::string& contents) {
        ASSERT_TRUE(m_folder.write_file("Tessaro50.ini", contents));
    }
    // The key names of the file in the order they stand.
    std::vector<std::string> keys() {
        // Lines without an equals sign, such as the [Setting] header, are skipped. A line
        // PreviewDpi=100 yields PreviewDpi.
        std::ifstream in(user_copy());
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                out.push_back(line.substr(0, eq));
        }
        return out;
    }
    // Lists the entries in directory order, which is not sorted. A folder that cannot be opened
    // gives an empty list.
    static std::vector<std::string> folder_names(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                // readdir also returns the folder itself and its parent, which are not files left
                // by a save.
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
        }
        return names;
    }
    size_t message_boxes() {
        size_t n = 0;
        for (const auto& record : platform::responder_log())
            n += record.kind == platform::responder_kind::kMessageBox ? 1 : 0;
        return n;
    }

    // Declared before the preferences object, so the temporary folder is there when that object is
    // built and outlives it.
    platform::TempSystemFolder m_folder;
    QPreferences m_prefs;
};

}  // namespace

TEST_F(Preferences, ANewFileIsWrittenInTheFileOrder) {
    m_prefs.Save(path().c_str(), m_prefs.GetSection().c_str());
    // The comparison is exact, so a key added, dropped or moved in Save must be changed here too.
    const std::vector<std::string> expected = {
        "ControlVersion", "KeepPreviewImage", "KeepCurrentSetting", "EnableTip", "ScanQuality",
        "ScanType", "OperatorType", "ViewUnit", "ScaleUnit",
        "PreviewRectLeft", "PreviewRectTop", "PreviewRectRight", "PreviewRectBottom",
        "WndControlRectLeft", "WndControlRectTop", "WndControlRectRight", "WndControlRectBottom",
        "WndPreviewRectLeft", "WndPreviewRectTop", "WndPreviewRectRight", "WndPreviewRectBottom",
        "WndJobListRectLeft", "WndJobListRectTop", "WndJobListRectRight", "WndJobListRectBottom",
        "WndPixelInfoRectLeft", "WndPixelInfoRectTop", "WndPixelInfoRectRight",
        "WndPixelInfoRectBottom",
        "ShowPreviewWndOnly", "ShowRuler", "SameMonitorGamma",
        "MonitorGammaRed", "MonitorGammaGreen", "MonitorGammaBlue", "MonitorGammaMaster",
        "MonitorGammaGray",
        "WholeHistogram", "ApplyToPreview", "PreviewSizeId", "PreviewAlignId", "PreviewDpi",
        "PixelPickerType",
    };
    EXPECT_EQ(keys(), expected);
    std::ifstream in(user_copy());
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "[Setting]");
    // The version is written with six decimals, though Load also accepts a plain 1.
    EXPECT_EQ(second, "ControlVersion=1.000000");
}

TEST_F(Preferences, SavedValuesLoadIntoAFreshObject) {
    m_prefs.SetScanType(QPreferences::kScanTypeBatch);
    m_prefs.SetViewUnit(1034);
    m_prefs.SetPreviewRect(RECT{3, 5, 707, 911});
    // The negative top checks that a window rectangle keeps its sign on the way through the file.
    m_prefs.SetJobListWndRect(RECT{10, -1, 200, 300});
    // Five different numbers, so that two channels swapped in saving or loading would show.
    m_prefs.SetMonitorGamma(QChannel(150, 161, 172, 183, 194));
    m_prefs.SetEnableTip(0);
    m_prefs.SetScanQuality(1);
    m_prefs.SetPreviewDpi(75);
    m_prefs.SetPixelPickerType(32861);
    m_prefs.Save(path().c_str(), "Setting");

    // A new object holds none of the values set above, so what it returns must come from the file
    // or its defaults.
    QPreferences loaded;
    loaded.Load(path().c_str(), "Setting", FALSE);
    EXPECT_EQ(loaded.GetScanType(), QPreferences::kScanTypeBatch);
    EXPECT_EQ(loaded.GetViewUnit(), 1034);
    EXPECT_EQ(loaded.GetPreviewRect().right, 707);
    EXPECT_EQ(loaded.GetPreviewRect().bottom, 911);
    EXPECT_EQ(loaded.GetJobListWndRect().top, -1);
    EXPECT_EQ(loaded.GetMonitorGamma(), QChannel(150, 161, 172, 183, 194));
    EXPECT_FALSE(loaded.IsTipEnabled());
    EXPECT_EQ(loaded.GetScanQuality(), 1);
    EXPECT_EQ(loaded.GetPreviewDpi(), 75);
    EXPECT_EQ(loaded.GetPixelPickerType(), 32861);
}

TEST_F(Preferences, AMissingOrOldVersionKeepsEveryDefault) {
    // The version is absent, too low and empty in turn. PreviewDpi=50 is within the accepted
    // range, so getting 100 shows that the version alone made Load ignore it.
    const char* const files[] = {
        "[Setting]\nScanType=6971\nPreviewDpi=50\n",
        "[Setting]\nControlVersion=0.5\nScanType=6971\nPreviewDpi=50\n",
        "[Setting]\nControlVersion=\nScanType=6971\nPreviewDpi=50\n",
    };
    for (const char* contents : files) {
        SCOPED_TRACE(contents);
        write(contents);
        QPreferences prefs;
        prefs.Load(path().c_str(), "Setting", FALSE);
        EXPECT_EQ(prefs.GetScanType(), QPreferences::kScanTypeMultiple);
        EXPECT_EQ(prefs.GetPreviewDpi(), 100);
    }
    // The last argument of Load was FALSE, so the rejected versions raised no box.
    EXPECT_EQ(message_boxes(), 0u);
}

TEST_F(Preferences, MessagesAreShownOnlyWhenAsked) {
    write("[Setting]\nControlVersion=0.5\n");
    m_prefs.Load(path().c_str(), "Setting", TRUE);
    EXPECT_EQ(message_boxes(), 1u);
    write("[Setting]\nScanType=6971\n");
    m_prefs.Load(path().c_str(), "Setting", TRUE);
    // The log is not cleared between the two loads, so the second box brings the count to 2.
    EXPECT_EQ(message_boxes(), 2u);
}

TEST_F(Preferences, AMissingKeyKeepsItsFieldAndHalfARectangleIsIgnored) {
    // The rectangle lacks its bottom and the gamma its gray, so neither group is taken, even in
    // part: left stays 0 instead of 5 and red 160 instead of 1. ShowRuler and KeepPreviewImage
    // stand alone and are read.
    write("[Setting]\nControlVersion=1\nPreviewRectLeft=5\nPreviewRectTop=6\nPreviewRectRight=7\n"
          "MonitorGammaRed=1\nMonitorGammaGreen=2\nMonitorGammaBlue=3\nMonitorGammaMaster=4\n"
          "ShowRuler=0\nPreviewDpi=-32766\nKeepPreviewImage=0\n");
    m_prefs.Load(path().c_str(), "Setting", FALSE);
    EXPECT_EQ(m_prefs.GetPreviewRect().left, 0);
    EXPECT_EQ(m_prefs.GetPreviewRect().right, 2400);
    EXPECT_EQ(m_prefs.GetMonitorGamma(), QChannel(160, 160, 160, 160, 160));
    EXPECT_EQ(m_prefs.GetShowRuler(), 0);
    // The value -32766 is present but out of range, so the default is used.
    EXPECT_EQ(m_prefs.GetPreviewDpi(), 100);
    EXPECT_EQ(m_prefs.GetKeepPreviewImage(), 0);
    EXPECT_EQ(m_prefs.GetKeepCurrentSetting(), 1);
}

TEST_F(Preferences, SaveGeneralWritesTheVersionAndTheFourChoicesOnly) {
    m_prefs.SetKeepCurrentSetting(0);
    m_prefs.SaveGeneral(path().c_str(), "Setting");
    const std::vector<std::string> expected = {"ControlVersion", "KeepPreviewImage",
                                               "KeepCurrentSetting", "EnableTip", "ScanQuality"};
    EXPECT_EQ(keys(), expected);
    QPreferences loaded;
    // LoadGeneral is the counterpart of SaveGeneral and reads the short file into a new object.
    loaded.LoadGeneral(path().c_str(), "Setting");
    EXPECT_EQ(loaded.GetKeepCurrentSetting(), 0);
}

TEST_F(Preferences, EverySaveReplacesTheFileWhole) {
    // This first save holds the default resolution of 100, which the old reader must still find
    // after 300 has been saved.
    m_prefs.Save(path().c_str(), "Setting");
    // A reader that opened the file before the next save keeps seeing the
    // whole old file: writes go to a new file renamed into place, never
    // into the old one, so a crash leaves one or the other whole.
    std::ifstream before(user_copy());
    ASSERT_TRUE(before.is_open());
    m_prefs.SetPreviewDpi(300);
    m_prefs.Save(path().c_str(), "Setting");
    std::stringstream old_text;
    // The old stream is read only after the second save, through the file it opened before that
    // save.
    old_text << before.rdbuf();
    EXPECT_NE(old_text.str().find("PreviewDpi=100\n"), std::string::npos);
    EXPECT_NE(old_text.str().find("PixelPickerType=32858"), std::string::npos);
    std::ifstream now(user_copy());
    std::stringstream new_text;
    new_text << now.rdbuf();
    EXPECT_NE(new_text.str().find("PreviewDpi=300"), std::string::npos);
    // No temporary is left beside it, and nothing lands in the system folder.
    EXPECT_EQ(folder_names(m_folder.user_path()), std::vector<std::string>{"Tessaro50.ini"});
    EXPECT_EQ(folder_names(m_folder.path()), std::vector<std::string>{});
}

TEST_F(Preferences, TheDefaultsCopyIsNeverWrittenByThePreferences) {
    const std::string defaults = m_prefs.GetIniPath(TRUE);
    EXPECT_EQ(defaults, m_folder.path() + "Tessaro50d.ini");
    m_prefs.Save(path().c_str(), "Setting");
    m_prefs.SaveGeneral(path().c_str(), "Setting");
    struct stat st {};
    // The copy must be missing both in the system folder and on the user's side, since a write
    // could land in either.
    EXPECT_NE(::stat(defaults.c_str(), &st), 0);
    EXPECT_NE(::stat(platform::user_side_of(defaults).c_str(), &st), 0);
}

TEST_F(Preferences, ProfileRecordsStartResetAndUnstoredFieldsKeepTheirDefaults) {
    for (int i = 0; i < QPreferences::kProfileRecords; ++i)
        EXPECT_EQ(m_prefs.GetProfileInfo(i)->GetIndex(), -1);
    CProfileInfo info;
    info.SetIndex(3);
    info.SetModel("scanner");
    m_prefs.SetProfileInfo(2, info);
    EXPECT_EQ(m_prefs.GetProfileInfo(2)->GetModel(), "scanner");
    // Index 9 gives the very same record as index 0; pointers are compared here, not contents.
    EXPECT_EQ(m_prefs.GetProfileInfo(9), m_prefs.GetProfileInfo(0));
    EXPECT_EQ(m_prefs.GetToolCommand(), 6820);
    m_prefs.ToggleHighDensity();
    EXPECT_EQ(m_prefs.GetHighDensity(), 1);
    m_prefs.ToggleHighDensity();
    EXPECT_EQ(m_prefs.GetHighDensity(), 0);
}

TEST_F(Preferences, AValueNoSettingCanHaveGivesTheDefaultAndADebugLine) {
    struct Case {
        const char* lines;  // after the version
        const char* key;    // named in the debug line
        // A plain function pointer is enough because the lambdas below capture nothing. It lets
        // one table check getters of different settings.
        int (*get)(const QPreferences&);
        int expected;
    };
    // Each row has one unusable setting. A rectangle or gamma is judged whole: a right edge of -5
    // brings back the default 2400, and a green of 0 gives 160. ViewUnit 1037 is just past the
    // highest value accepted in the next test.
    const Case cases[] = {
        {"PreviewDpi=0\n", "PreviewDpi", [](const QPreferences& p) { return p.GetPreviewDpi(); }, 100},
        {"PreviewDpi=100000\n", "PreviewDpi", [](const QPreferences& p) { return p.GetPreviewDpi(); }, 100},
        {"ScanType=6972\n", "ScanType", [](const QPreferences& p) { return p.GetScanType(); }, 6970},
        {"OperatorType=1\n", "OperatorType", [](const QPreferences& p) { return p.GetOperatorType(); }, 6942},
        {"ViewUnit=1037\n", "ViewUnit", [](const QPreferences& p) { return p.GetViewUnit(); }, 1031},
        {"ScaleUnit=-4\n", "ScaleUnit", [](const QPreferences& p) { return p.GetScaleUnit(); }, 32869},
        {"ShowRuler=2\n", "ShowRuler", [](const QPreferences& p) { return p.GetShowRuler(); }, 1},
        {"PreviewSizeId=32779\n", "PreviewSizeId", [](const QPreferences& p) { return p.GetPreviewSizeId(); },
         32787},
        {"PixelPickerType=0\n", "PixelPickerType", [](const QPreferences& p) { return p.GetPixelPickerType(); },
         32858},
        {"ScanQuality=5\n", "ScanQuality", [](const QPreferences& p) { return p.GetScanQuality(); }, 0},
        {"PreviewRectLeft=0\nPreviewRectTop=0\nPreviewRectRight=-5\nPreviewRectBottom=900\n", "PreviewRect",
         [](const QPreferences& p) { return static_cast<int>(p.GetPreviewRect().right); }, 2400},
        {"WndControlRectLeft=0\nWndControlRectTop=-1\nWndControlRectRight=70000\nWndControlRectBottom=9\n",
         "WndControlRect", [](const QPreferences& p) { return static_cast<int>(p.GetControlWndRect().right); }, 0},
        {"MonitorGammaRed=160\nMonitorGammaGreen=0\nMonitorGammaBlue=160\nMonitorGammaMaster=160\n"
         "MonitorGammaGray=160\n",
         "MonitorGamma", [](const QPreferences& p) { return *p.GetMonitorGamma().At(1); }, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Emptied for each row, so that the single line expected below belongs to this load.
        platform::clear_debug_output();
        // An earlier load's values are no default: the refused key must not
        // keep them either.
        QPreferences prefs;
        prefs.SetPreviewDpi(300);
        prefs.SetScanType(QPreferences::kScanTypeBatch);
        prefs.SetShowRuler(0);
        write(std::string("[Setting]\nControlVersion=1.000000\n") + c.lines);
        prefs.Load(path().c_str(), "Setting", FALSE);
        EXPECT_EQ(c.get(prefs), c.expected);
        const std::vector<std::string> lines = platform::debug_output();
        // One line for each refused setting, even when it is made of several keys: the four
        // rectangle keys are reported once, under their common name.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("[Setting] ") + c.key), std::string::npos) << lines[0];
    }
}

TEST_F(Preferences, ValuesAtTheEdgesOfTheirRangesAreTaken) {
    platform::clear_debug_output();
    // PreviewDpi 10 and ViewUnit 1036 are still taken, as is a window rectangle at -2000, so
    // windows may lie left of the main screen.
    write("[Setting]\nControlVersion=1.000000\nPreviewDpi=10\nViewUnit=1036\nWndControlRectLeft=-2000\n"
          "WndControlRectTop=-1\nWndControlRectRight=0\nWndControlRectBottom=0\n");
    m_prefs.Load(path().c_str(), "Setting", FALSE);
    EXPECT_EQ(m_prefs.GetPreviewDpi(), 10);
    EXPECT_EQ(m_prefs.GetViewUnit(), 1036);
    EXPECT_EQ(m_prefs.GetControlWndRect().left, -2000);
    // No debug line means that none of the values was refused, including those whose result is not
    // compared above.
    EXPECT_TRUE(platform::debug_output().empty());
}
