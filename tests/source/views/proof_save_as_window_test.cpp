// The proof window's Save As button: the dialog runs over the window on the
// current job's copy, and outside the separation mode the engine is asked
// for the file the user chose while the current job stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/engine_records.h"
#include "proof_window_fixture.h"
#include "source/views/proof_save_as.h"
#include "source/views/wnd_proof.h"
#include "tests/file_dialog_steps.h"

namespace views_test {
namespace {

class ProofSaveAsButton : public ProofWindowTest {
protected:
    void SetUp() override {
        ProofWindowTest::SetUp();
        proof_save::ResetLastSaveFolder();
        platform::file_dialog_clear_paths();
        links.scan_proof = [this](ScanBatchEntry* entry) {
            paths.push_back(entry->OutputPath);
            file_types.push_back(entry->FileType);
            return 0;
        };
    }
    void TearDown() override {
        proof_save::ResetLastSaveFolder();
        platform::file_dialog_clear_paths();
        ProofWindowTest::TearDown();
    }
    std::vector<std::string> paths;
    std::vector<uint32_t> file_types;
};

TEST_F(ProofSaveAsButton, TheEngineWritesTheChosenFileAndTheJobKeepsItsOwn) {
    job.SetScanMode(32826);
    job.SetFileFormat(1, 2);
    job.SetJobPath("/jobs/");
    job.SetJobName("frame.tif");
    job.SetBrightness(20);
    ASSERT_TRUE(open(pixel_frame(2, 2, 12, 8)));
    ASSERT_TRUE(paths.empty());  // the proof itself came from the preview
    tests_support::file_dialog_step([](HWND frame) { tests_support::choose_file_type(frame, 0); });  // BMP
    platform::file_dialog_script_path("C:\\out\\proof.bmp");
    platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
    proof->SendMessage(WM_COMMAND, CWndProof::kSaveAsId, 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], "C:\\out\\proof.bmp");
    EXPECT_EQ(proof_save::LastSaveFolder(), "C:\\out\\");
    const auto dialogs = tests_support::records_of_kind(platform::responder_kind::kFileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].owner, proof->GetSafeHwnd());
    EXPECT_EQ(job.GetJobPath(), "/jobs/");
    EXPECT_EQ(job.GetJobName(TRUE), "frame.tif");
    EXPECT_EQ(job.GetFileFormat(), 1);
    EXPECT_EQ(job.GetBrightness(), 20);
}

}  // namespace
}  // namespace views_test
