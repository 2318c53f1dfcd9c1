// The job information dialog: the built texts in its four value statics,
// the brightness label only for line art, the colour-matching line from the
// control window, and the private copy it shows.
#include "source/dialogs/dlg_job.h"

#include <cstring>

#include "dialog_fixture.h"
#include "source/dialogs/job_info_text.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// Gives the dialog a control window whose answer the test chooses: the plain bool is turned into
// the BOOL that the interface returns.
class MatchingControl : public PreviewResolutionSource {
public:
    BOOL IsVentoraMatchMode() const override { return matching ? TRUE : FALSE; }
    bool matching = false;
};

class JobInfoDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Hands over the address of a fixture member, which lives as long as the test. A case can
        // therefore change m_matching.matching without registering the object again.
        SetControlWindowCalls(&m_matching);
    }
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextDlgJobInfo, "Auftrag"}, {text::kTextDlgJobInfoBright, "Helligkeit:"},
                {text::kTextDlgJobInfoName, "Name:"}, {text::kTextMsgJobStatusApplied, "an"}};
    }
    MatchingControl m_matching;
};

TEST_F(JobInfoDialog, ShowsTheBuiltTextsAndTheBrightnessLabelOnlyForLineArt) {
    const struct {
        int mode;
        bool matching;
        std::string brightness_label;
    } cases[] = {
        {job_ids::kModeLineArt, false, "Helligkeit:"},
        {job_ids::kModeGrey, true, ""},
        {job_ids::kModeRgb, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        m_matching.matching = c.matching;
        CJob job;
        job.SetFileFormat(1, 0);
        // An assertion, not an expectation: if the job refused the mode, the checks that follow
        // would describe some other mode.
        ASSERT_EQ(job.SetScanMode(c.mode), 1);
        job.SetJobName("Hafen.tif");
        job.SetBrightness(-12);
        // The flag is passed in directly here, while the dialog is given only the job. Equal texts
        // therefore show that the dialog got the same answer from the control window.
        const dialogs::JobInfoText expected = dialogs::BuildJobInfoText(job, c.matching);
        CDlgJob dialog(nullptr);
        // Comes after the job's setters, because the dialog keeps a copy and later changes to the
        // job do not reach it.
        dialog.SetJob(job);
        std::vector<std::string> shown;
        std::string caption, label, name_label;
        Step([&](HWND d) {
            caption = window_text(d);
            // The order matters below: the corrections text comes fourth and is read as shown[3].
            for (int id : {CDlgJob::kIdName, CDlgJob::kIdInputOutput, CDlgJob::kIdLevels, CDlgJob::kIdCorrections})
                shown.push_back(item_text(d, id));
            label = item_text(d, CDlgJob::kIdBrightnessLabel);
            name_label = item_text(d, 22101);
        });
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, "Auftrag");
        EXPECT_EQ(name_label, "Name:");
        // The name "Hafen.tif" is shown without its extension.
        EXPECT_EQ(shown, (std::vector<std::string>{"Hafen", expected.input_output, expected.levels,
                                                   expected.corrections}));
        EXPECT_EQ(label, c.brightness_label);
        // The last line says whether colours are matched.
        const std::string last = c.matching ? "an\n" : "None\n";
        // Compares only the tail, five characters for "None\n" and three for "an\n". The text must
        // be at least that long, since the sizes are unsigned.
        EXPECT_EQ(shown[3].substr(shown[3].size() - last.size()), last);
        platform::responder_clear();
    }
}

TEST_F(JobInfoDialog, ShowsACopyWithARecordOfItsOwn) {
    CJob job;
    job.SetJobName("Original.tif");
    // The record is reached through a pointer, so copying that pointer alone would let the change
    // to 654 below show through in the dialog.
    job.GetScanJob()->BytesPerLine = 321;
    CDlgJob dialog(nullptr);
    dialog.SetJob(job);
    job.SetJobName("Later.tif");
    job.GetScanJob()->BytesPerLine = 654;
    EXPECT_NE(dialog.job().GetScanJob(), job.GetScanJob());
    // The copy's pointer has to lead to the record inside the copy itself, not merely away from
    // the source's record.
    EXPECT_EQ(dialog.job().GetScanJob(), dialog.job().own_scan_job());
    EXPECT_EQ(dialog.job().GetScanJob()->BytesPerLine, 321);
    EXPECT_EQ(dialog.job().GetJobName(TRUE), "Original.tif");
}

}  // namespace
}  // namespace dialogs_test
