// The job-list and output-file dialogs on the file dialog: the type-change
// rename and the quality levels as tables, then each dialog run modally and
// answered by the responder's script inside its own loop, through the
// control window's table where it opens them.
#include <unistd.h>

#include <cstdlib>

#include "dialog_fixture.h"
#include "source/control/output_formats.h"
#include "source/dialogs/dialog_setting_calls.h"
#include "source/dialogs/file_child_template.h"
#include "source/dialogs/file_open_dialog.h"
#include "source/dialogs/file_option_dialog.h"
#include "source/dialogs/file_save_dialog.h"
#include "source/dialogs/file_type_choice.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/text/text_ids.h"
#include "tests/file_dialog_steps.h"

namespace dialogs_test {
namespace {

using platform::responder_kind::kFileDialog;

// Each type is a pair of shown name and pattern. A filter index counts pairs from 1, so 2 is TIFF
// and 3 is JPEG. This list lacks the second closing bar that the settings filter below already
// has.
constexpr char kTypes[] = "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|JPEG (*.JPG)|*.jpg|";
constexpr char kSettingsFilter[] = "TWAIN Setting (*.TWN)|*.twn||";

TEST(FileTypeChoice, ATypeChangeKeepsTheBaseAndTakesTheTypesExtension) {
    // The new extension is copied from the type's shown name with its capitals, not from the
    // lower-case pattern. An empty result means there was no base name to keep, while a type
    // without an extension leaves the name untouched.
    const struct {
        const char* name;
        const char* type;
        const char* renamed;
    } cases[] = {
        {"scan.tif", "JPEG (*.JPG)", "scan.JPG"},
        {"scan.JPG", "TIFF (*.TIF)", "scan.TIF"},
        {"my.scan.tif", "JPEG (*.JPG)", "my.JPG"},  // cut at the first dot
        {"scan", "Bitmap (*.BMP)", "scan.BMP"},
        {".tif", "JPEG (*.JPG)", ""},                   // no base part stays empty
        {"", "JPEG (*.JPG)", ""},
        {"scan.tif", "All files", "scan.tif"},          // a type naming no extension
        {"scan.tif", "Photoshop 2.5 (*.PSD)", "scan.PSD"},  // the "(" of the entry, not of "2.5"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type);
        EXPECT_EQ(file_dialogs::name_for_type(c.name, c.type), c.renamed);
    }
}

TEST(FileTypeChoice, OnlyTheExactJpegEntryMakesTheQualityLiveAndQualitiesAreHeld) {
    EXPECT_TRUE(file_dialogs::is_jpeg_type("JPEG (*.JPG)"));
    EXPECT_FALSE(file_dialogs::is_jpeg_type("JPEG (*.JPEG)"));
    EXPECT_FALSE(file_dialogs::is_jpeg_type("jpeg (*.jpg)"));
    // Each pair is the quality given and the quality held: below 1 becomes 1, above 5 becomes 5,
    // and values in between pass unchanged.
    const int qualities[][2] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {5, 5}, {9, 5}};
    for (const auto& q : qualities)
        EXPECT_EQ(file_dialogs::clamp_quality(q[0]), q[1]) << q[0];
}

TEST(OutputFormats, EachModeOffersItsFormatsInTheTablesOrderAndIndexesMapBack) {
    // The ids stand in the order of the filter's entries, so an id's position in the list is the
    // entry number it must map to.
    const struct {
        int mode;
        bool tiff_only;
        const char* filter;
        std::vector<int> ids;
    } cases[] = {
        {32831, false, "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|",
         {0, 1, 2, 3}},
        {32827, false, "TIFF (*.TIF)|*.tif|Photoshop 2.5 (*.PSD)|*.psd|", {1, 3}},
        {32826, true, "TIFF (*.TIF)|*.tif|", {1}},
        {6247, false,
         "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|PCX (*.PCX)|*.pcx|Photoshop 2.5 (*.PSD)|*.psd|Targa (*.TGA)|*.tga|",
         {0, 1, 2, 3, 4}},
        {1, false, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const output_formats::Offered offered = output_formats::offered_formats(c.mode, FALSE, c.tiff_only);
        EXPECT_EQ(offered.filter(), c.filter);
        // The two lookups count differently: id_at takes the dialog's index from 1, entry_of
        // returns a position from 0. For mode 32827, id_at(2) gives format 3 and entry_of(3) gives
        // 1.
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(offered.id_at(static_cast<int>(i) + 1), c.ids[i]);
            EXPECT_EQ(offered.entry_of(c.ids[i]), static_cast<int>(i));
        }
    }
    const output_formats::Offered line_art = output_formats::offered_formats(32831, FALSE, false);
    EXPECT_EQ(line_art.entry_of(5), -1);  // JPEG is not offered for line art
    EXPECT_EQ(line_art.id_at(0), 0);      // indexes outside the list are held to it
    EXPECT_EQ(line_art.id_at(9), 3);
    // With no formats offered there is no entry to hold the index to, so the answer is -1 and not
    // the first or last id.
    EXPECT_EQ(output_formats::offered_formats(1, FALSE, false).id_at(1), -1);
}

using tests_support::child_holding;
using tests_support::choose_file_type;
using tests_support::records_of_kind;

bool checked(HWND child, int id) {
    return platform::SendMessageA(platform::GetDlgItem(child, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool enabled(HWND child, int id) { return platform::IsWindowEnabled(platform::GetDlgItem(child, id)) != FALSE; }

// Queues an action for the dialog's modal loop. It must be called before the dialog is opened,
// since DoModal does not return until the dialog has ended; queued actions run in the order they
// were added.
void act(std::function<void(HWND)> action) { tests_support::file_dialog_step(std::move(action)); }

class FileDialogsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        platform::file_dialog_clear_paths();
        // The host kind is forced because it decides whether the type list is shown. It is a
        // static setting that outlives the dialog, which is why TearDown sets it again.
        QFileOptionDialog::SetHostKindForTests(twain::kHostOther);
        // mkdtemp writes the folder's name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/file_dialogs_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The closing slash lets the tests append a file name directly and compare the result with
        // the path handed back.
        m_folder = std::string(pattern) + "/";
    }
    void TearDown() override {
        QFileOptionDialog::SetHostKindForTests(-1);
        platform::file_dialog_clear_paths();
        std::system(("rm -rf '" + m_folder + "'").c_str());
        DialogTest::TearDown();
    }
    std::vector<std::pair<int, std::string>> texts() const override {
        // These stand in for the dialogs' captions. Finding one of them in a control shows that
        // its text was fetched through the text ids and not left as the template had it.
        return {{text::kTextDlgJPEGImageQuality, "Quality shown"}, {text::kTextDlgJPEGFair, "Fair shown"},
                {text::kTextDlgLoadGroup, "Load shown"},         {text::kTextDlgLoadAppend, "Append shown"},
                {text::kTextDlgSaveAllJobs, "All shown"}};
    }
    // Fills the request for one run. The index counts from 1 as in the file dialog, the quality
    // may lie outside 1 to 5, and the path is left empty because it is a result.
    OutputFileDialogValues output_values(const char* name, int index, int quality) const {
        OutputFileDialogValues values;
        values.default_extension = "TIF";
        values.file_name = name;
        values.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        values.filter = kTypes;
        values.filter_index = index;
        values.start_folder = m_folder;
        values.jpeg_quality = quality;
        return values;
    }
    std::string m_folder;
};

// What the option dialog showed at one moment.
struct OptionState {
    std::string name;
    bool quality_live = false;
    int checked_quality = 0;
};

OptionState option_state(HWND frame) {
    OptionState state;
    state.name = window_text(platform::GetDlgItem(frame, edt1));
    // The name field belongs to the dialog's frame, but the quality controls sit in a child window
    // made from the template, so that child must be found before they can be read.
    const HWND child = child_holding(frame, QFileOptionDialog::kIdQualityFirst);
    // Three controls are sampled and all must be enabled, so a group that is only partly switched
    // on reads as not live.
    state.quality_live = enabled(child, QFileOptionDialog::kIdQualityFirst) &&
                         enabled(child, QFileOptionDialog::kIdGroup) && enabled(child, QFileOptionDialog::kIdExcellent);
    // The five buttons have consecutive ids: level 3 is kIdQualityFirst + 2. The result stays 0 if
    // none is checked.
    for (int q = 1; q <= 5; ++q)
        if (checked(child, QFileOptionDialog::kIdQualityFirst + q - 1))
            state.checked_quality = q;
    return state;
}

TEST_F(FileDialogsTest, ChangingTheTypeRenamesTheFileAndSwitchesTheQuality) {
    OutputFileDialogValues values = output_values("scan.tif", 2, 3);
    OptionState at_open, as_jpeg, back_to_tiff;
    act([&](HWND frame) {
        at_open = option_state(frame);
        // choose_file_type counts from 0, unlike the filter index: 2 here is JPEG, which comes
        // back from the dialog as index 3.
        choose_file_type(frame, 2);
    });
    act([&](HWND frame) {
        // The state is read at the start of the step after the type change, before the click on
        // the last quality alters it.
        as_jpeg = option_state(frame);
        tests_support::click_template_control(frame, QFileOptionDialog::kIdQualityLast);
    });
    act([&](HWND frame) {
        choose_file_type(frame, 1);
    });
    act([&](HWND frame) {
        back_to_tiff = option_state(frame);
        choose_file_type(frame, 2);  // leave it on JPEG for the answer
    });
    platform::responder_script(kFileDialog, IDOK);
    // The run is asserted, because after any other answer the values checked below would not be
    // results.
    ASSERT_EQ(DialogSettings().RunOutputFile(nullptr, values), IDOK);
    EXPECT_EQ(at_open.name, "scan.tif");
    EXPECT_FALSE(at_open.quality_live);
    EXPECT_EQ(at_open.checked_quality, 3);
    EXPECT_EQ(as_jpeg.name, "scan.JPG");
    EXPECT_TRUE(as_jpeg.quality_live);
    EXPECT_EQ(back_to_tiff.name, "scan.TIF");
    EXPECT_FALSE(back_to_tiff.quality_live);
    // The level clicked under JPEG stays checked when TIFF disables the group, so it is still
    // there when the user returns to JPEG.
    EXPECT_EQ(back_to_tiff.checked_quality, 5);
    EXPECT_EQ(values.path, m_folder + "scan.JPG");
    EXPECT_EQ(values.filter_index, 3);
    EXPECT_EQ(values.jpeg_quality, 5);
    // What it opened on is logged beside the platform's own request.
    const auto setup = records_of_kind(file_dialogs::kFileDialogSetupKind);
    ASSERT_EQ(setup.size(), 1u);
    // The caller's list ends in a single bar, and the dialog adds the second one that closes the
    // filter.
    EXPECT_EQ(setup[0].text, std::string(kTypes) + "|");
    EXPECT_EQ(setup[0].detail, m_folder + "|2|TIF");
    // The mask limits the check to three flags, so others may be set too. The template flag is not
    // among those in output_values, so it must have been added on the way to the dialog.
    EXPECT_EQ(setup[0].style & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLETEMPLATE),
              static_cast<UINT>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLETEMPLATE));
    const auto asked = records_of_kind(kFileDialog);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Save As");
}

TEST_F(FileDialogsTest, TheJobsQualityOpensHeldToTheFiveLevelsAndCancelHandsNothingBack) {
    const struct {
        int quality;
        int shown;
    } cases[] = {{0, 1}, {9, 5}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // The previous row's records and script are dropped, so that this row's step and answer
        // belong to its own dialog.
        platform::responder_clear();
        // Index 3 opens the dialog directly on JPEG, so the quality must be live from the start,
        // without a type change to switch it on.
        OutputFileDialogValues values = output_values("scan.jpg", 3, c.quality);
        OptionState shown;
        std::string quality_text;
        act([&](HWND frame) {
            shown = option_state(frame);
            quality_text = item_text(child_holding(frame, QFileOptionDialog::kIdGroup), QFileOptionDialog::kIdGroup);
        });
        platform::responder_script(kFileDialog, IDCANCEL);
        EXPECT_EQ(DialogSettings().RunOutputFile(nullptr, values), IDCANCEL);
        EXPECT_EQ(shown.checked_quality, c.shown);
        EXPECT_TRUE(shown.quality_live);
        EXPECT_EQ(quality_text, "Quality shown");
        EXPECT_EQ(values.path, "");
        // The value must be the one passed in, not the one shown. For 0 the dialog checks level 1,
        // but after Cancel the caller still has 0.
        EXPECT_EQ(values.jpeg_quality, c.quality);
    }
}

TEST_F(FileDialogsTest, TheSeparationHostHidesTheTypeListUnlessTheCallerKeepsIt) {
    const struct {
        int host;
        BOOL keep;
        bool hidden;
    } cases[] = {
        {twain::kHostDururazi, FALSE, true},   // the output file: the opener chose the type
        {twain::kHostDururazi, TRUE, false},   // the proof's Save As keeps it
        {twain::kHostOther, FALSE, false},
    };
    for (const auto& c : cases) {
        // Joins host and flag into one number to tell the rows apart in a failure message.
        SCOPED_TRACE(c.host * 10 + c.keep);
        platform::responder_clear();
        QFileOptionDialog::SetHostKindForTests(c.host);
        // The dialog is built directly here, because SetKeepFileTypes has to be called between
        // construction and DoModal.
        QFileOptionDialog dialog("TIF", "scan.tif", OFN_HIDEREADONLY, kTypes, nullptr);
        dialog.SetKeepFileTypes(c.keep);
        dialog.SetJpegQuality(2);
        bool types_hidden = false, label_hidden = false;
        act([&](HWND frame) {
            // The type list and its label are checked separately, since hiding just the list would
            // leave a label with nothing beside it.
            types_hidden = !platform::IsWindowVisible(platform::GetDlgItem(frame, cmb1));
            label_hidden = !platform::IsWindowVisible(platform::GetDlgItem(frame, stc2));
        });
        platform::responder_script(kFileDialog, IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(types_hidden, c.hidden);
        EXPECT_EQ(label_hidden, c.hidden);
    }
}

TEST_F(FileDialogsTest, TheJobListDialogsHandBackTheFileAndTheChoiceOfTheirTemplates) {
    struct Case {
        const char* what;
        bool load;
        int click;  // 0: the dialog's own default
        bool append;
        bool all_jobs;
    };
    // Append belongs to the load rows and all_jobs to the save rows, and the other field must stay
    // false. The two default rows click nothing: loading then replaces the list, and saving takes
    // every job.
    const Case cases[] = {
        {"load over the list by default", true, 0, false, false},
        {"load appended", true, QFileOpenDialog::kIdAppend, true, false},
        {"load over the list", true, QFileOpenDialog::kIdOverwrite, false, false},
        {"save every job by default", false, 0, false, true},
        {"save the current job", false, QFileSaveDialog::kIdCurrentJob, false, false},
        {"save every job", false, QFileSaveDialog::kIdAllJobs, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::responder_clear();
        SettingsFileDialogValues values;
        values.default_extension = "TWN";
        values.filter = kSettingsFilter;
        values.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NONETWORKBUTTON;
        const std::string path = m_folder + "jobs.twn";
        // A load row needs a file to choose, and an empty one will do, since only the dialog runs
        // and its path is compared. The save rows name a file that is not there yet.
        if (c.load)
            std::fclose(std::fopen(path.c_str(), "w"));
        // Any control found in just one of the templates is enough to locate the child window, so
        // each dialog is looked up by one of its own buttons.
        const int first = c.load ? QFileOpenDialog::kIdAppend : QFileSaveDialog::kIdCurrentJob;
        std::string group_text;
        act([&](HWND frame) {
            const HWND child = child_holding(frame, first);
            group_text = item_text(child, c.load ? QFileOpenDialog::kIdGroup : QFileSaveDialog::kIdAllJobs);
            if (c.click != 0)
                tests_support::click_template_control(frame, c.click);
        });
        // The path is scripted before the dialog opens, so that the IDOK queued next has a file to
        // return.
        platform::file_dialog_script_path(path);
        platform::responder_script(kFileDialog, IDOK);
        platform::responder_script(platform::responder_kind::kMessageBox, IDYES);  // replace the file
        const int answer = c.load ? DialogSettings().RunLoadSettings(nullptr, values)
                                  : DialogSettings().RunSaveSettings(nullptr, values);
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(values.path, path);
        EXPECT_EQ(values.append, c.append);
        EXPECT_EQ(values.all_jobs, c.all_jobs);
        EXPECT_EQ(group_text, c.load ? "Load shown" : "All shown");
        const auto asked = records_of_kind(kFileDialog);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, c.load ? "Open" : "Save File As");
        // This filter already ends in two bars and must reach the dialog unchanged, unlike the
        // output list, which gets one added.
        EXPECT_EQ(asked[0].text, kSettingsFilter);
        EXPECT_EQ(asked[0].detail, "TWN");
        // The file goes at the end of the row, so one made for loading is not found by the save
        // rows that use the same name.
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace dialogs_test
