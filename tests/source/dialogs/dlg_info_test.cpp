// The scanner information dialog: the texts it is given, each beside its
// label, and the serial-number line, hidden unless there is a number.
#include "source/dialogs/dlg_info.h"

#include "dialog_fixture.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

// The values are read in this order and compared as one vector with the texts passed to the Set
// calls, so the ids, those calls and the expected list have to keep the same order.
constexpr int kValues[] = {CDlgInfo::kIdManufacturer, CDlgInfo::kIdModel,      CDlgInfo::kIdFirmware,
                           CDlgInfo::kIdDriver,       CDlgInfo::kIdScanArea,   CDlgInfo::kIdMaxResolution,
                           CDlgInfo::kIdScanModes};
// Runs in step with kValues, so the label at an index belongs to the value at that index. The ids
// skip 22245 and so cannot be made by counting up from the first.
constexpr int kLabels[] = {22241, 22242, 22243, 22244, 22246, 22247, 22248};

class ScannerInfoDialog : public DialogTest {
protected:
    // No two texts are alike, so a label that took the wrong text id fails the comparison instead
    // of passing by chance.
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextDlgScannerInfo, "Scannerdaten"},    {text::kTextDlgInfoManufacture, "Hersteller:"},
                {text::kTextDlgInfoScannerModel, "Modell:"},    {text::kTextDlgInfoFirmwareVer, "Firmware:"},
                {text::kTextDlgInfoDriverVer, "Treiber:"},      {text::kTextDlgInfoMaxScanArea, "Flaeche:"},
                {text::kTextDlgInfoMaxResolution, "Aufloesung:"}, {text::kTextDlgInfoScanMode, "Modi:"},
                {text::kTextDlgInfoSerialNumber, "Seriennummer:"}, {text::kTextDlgButtonOK, "Gut"}};
    }
};

TEST_F(ScannerInfoDialog, ShowsEachTextBesideItsLabelAndTheSerialNumberOnlyWhenGiven) {
    const struct {
        const char* serial;
        // The seven lines of kValues plus one if the serial-number line shows: 7 + 0 = 7 in the
        // first case, 7 + 1 = 8 in the second.
        size_t visible_lines;
    } cases[] = {{"", 7}, {"A1B2C3D4E5F607", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        CDlgInfo dialog(nullptr);
        dialog.SetManufacturer("VENDORAB");
        dialog.SetModel("PRODUCT-NAME-16C");
        dialog.SetFirmware("4.27");
        dialog.SetDriver("V3.0");
        dialog.SetScanArea("8.500/11.690 inch");
        dialog.SetMaxResolution("9600 dpi");
        dialog.SetScanModes("Line art\nGray\nSingle pass");
        dialog.SetSerialNumber(c.serial);
        std::vector<std::string> values, labels;
        std::string caption, serial, serial_label, ok;
        size_t visible = 0;
        // The step is queued here and runs with the dialog's window while DoModal is running. It
        // copies what it sees into the locals above, because the window cannot be read once the
        // dialog has closed.
        Step([&](HWND d) {
            caption = window_text(d);
            for (int id : kValues)
                values.push_back(item_text(d, id));
            for (int id : kLabels)
                labels.push_back(item_text(d, id));
            serial = item_text(d, CDlgInfo::kIdSerialNumber);
            serial_label = item_text(d, CDlgInfo::kIdSerialNumberLabel);
            ok = item_text(d, CDlgInfo::kIdOk);
            for (int id : kValues)
                visible += platform::IsWindowVisible(platform::GetDlgItem(d, id)) ? 1 : 0;
            const bool serial_shown = platform::IsWindowVisible(platform::GetDlgItem(d, CDlgInfo::kIdSerialNumber));
            const bool label_shown =
                platform::IsWindowVisible(platform::GetDlgItem(d, CDlgInfo::kIdSerialNumberLabel));
            // Value and label must be shown or hidden together, which is why counting the value
            // alone is enough for the whole line.
            EXPECT_EQ(serial_shown, label_shown);
            visible += serial_shown ? 1 : 0;
        });
        // Queued after the step, so the texts are read before OK closes the dialog.
        Answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(caption, "Scannerdaten");
        EXPECT_EQ(values, (std::vector<std::string>{"VENDORAB", "PRODUCT-NAME-16C", "4.27", "V3.0",
                                                    "8.500/11.690 inch", "9600 dpi", "Line art\nGray\nSingle pass"}));
        EXPECT_EQ(labels, (std::vector<std::string>{"Hersteller:", "Modell:", "Firmware:", "Treiber:", "Flaeche:",
                                                    "Aufloesung:", "Modi:"}));
        EXPECT_EQ(serial, c.serial);
        // Checked in both cases: the label has its text even when the line is hidden.
        EXPECT_EQ(serial_label, "Seriennummer:");
        EXPECT_EQ(ok, "Gut");
        EXPECT_EQ(visible, c.visible_lines);
        // The next pass queues a step and an answer of its own, so the responder is cleared first.
        platform::responder_clear();
    }
}

}  // namespace
}  // namespace dialogs_test
