// The proof's Save As through the real engine, image library, writer and
// simulated scanner: after a preview, Proof opens the proof window, Save As
// runs the save-option dialog, and the engine writes the proof into the
// file the user chose, which Pillow opens at the frame's size at the
// preview resolution, in the type chosen.
#include <cstdio>
#include <sstream>
#include <string>

#include "real_engine_fixture.h"
#include "source/views/proof_save_as.h"
#include "source/views/wnd_proof.h"
#include "tests/file_dialog_steps.h"

namespace twain_test {
namespace {

// Three by two inches from the bed's corner, at 50 dpi. The engine finds
// the frame in the preview file by its place on the bed, so the preview
// starts at the corner here.
constexpr RECT kArea{0, 0, 3600, 2400};
constexpr int kDpi = 50;
// A frame of two by one inch inside it: 100 × 50 preview pixels.
constexpr RECT kFrame{600, 600, 600 + 2400, 600 + 1200};

// "mode width height" as Pillow opens the file; empty when it cannot.
std::string pillow_shape(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(im.format, im.mode, im.size[0], im.size[1])\" '" +
        path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    char line[256] = "";
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string text = read ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class RealProofSaveAs : public RealEngineSource {
protected:
    void SetUp() override {
        RealEngineSource::SetUp();
        SetUpWith(kScsiSimulator);
        proof_save::ResetLastSaveFolder();
    }
    void TearDown() override {
        proof_save::ResetLastSaveFolder();
        platform::file_dialog_clear_paths();
        RealEngineSource::TearDown();
    }
};

TEST_F(RealProofSaveAs, TheEngineWritesTheProofInTheChosenType) {
    ASSERT_TRUE(Preview(kArea, kDpi));
    Job().SetScanMode(job_ids::kModeRgb);
    Job().SetScanRect(kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
    Job().SetRotation(0.0f);
    // Without the user interface's windows the control window has not
    // installed its proof opener yet.
    Control().SetProofOpener([this](const ProofRequest& request) { return Control().OpenProofWindow(request); });
    ASSERT_EQ(Control().DispatchCommand(6931), 1);
    CWndProof* proof = Control().GetProofWindow();
    ASSERT_NE(proof, nullptr);
    const struct {
        int entry;  // of the colour job's type list
        const char* name;
        const char* shape;
    } cases[] = {
        {1, "proof.tif", "TIFF RGB 100 50"},
        {0, "proof.bmp", "BMP RGB 100 50"},
        {5, "proof.jpg", "JPEG RGB 100 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::responder_clear();
        const std::string path = m_folder->scratch_path() + c.name;
        const int entry = c.entry;
        tests_support::file_dialog_step([entry](HWND frame) { tests_support::choose_file_type(frame, entry); });
        platform::file_dialog_script_path(path);
        platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
        platform::SendMessageA(proof->GetSafeHwnd(), WM_COMMAND, CWndProof::kSaveAsId, 0);
        EXPECT_EQ(pillow_shape(path), c.shape);
        // The engine complains in a box of every line it cannot read.
        EXPECT_TRUE(tests_support::records_of_kind(platform::responder_kind::kMessageBox).empty());
        EXPECT_EQ(proof_save::LastSaveFolder(), m_folder->scratch_path());
    }
    EXPECT_EQ(Job().GetFileFormat(), 1);  // the current job kept its own type
}

}  // namespace
}  // namespace twain_test
