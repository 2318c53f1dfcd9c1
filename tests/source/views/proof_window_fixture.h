// The proof window's tests share this: a control window stand-in that
// records what the proof asks of it, a preview with distinct channels, the
// proof opened as the control window opens it, the bytes of an image, the
// work folders left behind, and the warnings shown.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/win/responder.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/views/wnd_proof.h"
#include "tests/shipped_texts.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace views_test {

// Answers the proof window's questions from plain members that a test may set at any time, and
// appends each request to a list so that order and repetition can be checked.
class ProofControl : public RecordingControl {
public:
    BOOL ipm = FALSE;
    BOOL full_control = TRUE;
    QPreferences preferences;
    std::vector<BOOL> enables;
    // Holds every command id in order of arrival, including 6881, since recording comes before the
    // branch on the id.
    std::vector<UINT> dispatched;
    std::vector<BOOL> reprocessed;
    std::vector<int> error_codes;
    // What the Enhancement dialog answers (1 OK, 0 Cancel) and does.
    BOOL enhance_answer = FALSE;
    std::function<void()> on_enhance;

    BOOL IsIpmMode() const override { return ipm; }
    BOOL IsFullControlMode() const override { return full_control; }
    QPreferences* GetPreferences() override { return &preferences; }
    void EnableAll(BOOL enable) override { enables.push_back(enable); }
    BOOL DispatchCommand(UINT id) override {
        dispatched.push_back(id);
        if (id != 6881)
            return TRUE;
        // Runs before the answer is read, so the callback can still alter enhance_answer as well
        // as the job.
        if (on_enhance)
            on_enhance();
        return enhance_answer;
    }
    void ReprocessPreview(BOOL flag) override { reprocessed.push_back(flag); }
    void SetErrorCode(int code) override { error_codes.push_back(code); }
};

inline std::vector<uint8_t> bytes_of(const CImageBuffer& image) {
    // Starts out zeroed, so a line that fails to read shows up as zeros beside the failed
    // expectation. Rows are spaced by the image's own bytes per line.
    std::vector<uint8_t> out(static_cast<size_t>(image.GetBytesPerLine()) * static_cast<size_t>(image.GetLines()));
    for (int y = 0; y < image.GetLines(); ++y)
        EXPECT_TRUE(image.ReadLine(y, out.data() + static_cast<size_t>(y) * image.GetBytesPerLine(),
                                   image.GetBytesPerLine()));
    return out;
}

// The pixels of a width × height block from (x, y) of an image made by rule.
inline std::vector<uint8_t> block_of(const PixelRule& rule, int x, int y, int width, int height) {
    // Rows follow each other without padding, in R, G, B order. The result equals bytes_of() for
    // an RGB image only when that image's lines are unpadded too, as with 9 pixels in 27 bytes.
    std::vector<uint8_t> out;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const Rgb p = rule(column, row);
            out.push_back(p.r);
            out.push_back(p.g);
            out.push_back(p.b);
        }
    }
    return out;
}

// The proof's work folders present now.
inline std::set<std::string> work_folders() {
    std::set<std::string> names;
    // A parent folder that can't be opened gives an empty set, the same as one without proof
    // folders. A set also makes two listings comparable whatever order readdir returns.
    if (DIR* folder = ::opendir(views::proof_work_parent().c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strncmp(entry->d_name, "proof-", 6) == 0)
                names.insert(entry->d_name);
        }
        ::closedir(folder);
    }
    return names;
}

inline std::vector<std::string> box_texts() {
    std::vector<std::string> texts;
    // Keeps the order of the log and skips other kinds of record, such as file dialogs.
    for (const platform::ResponderRecord& record : platform::responder_log()) {
        if (record.kind == platform::responder_kind::kMessageBox)
            texts.push_back(record.text);
    }
    return texts;
}

// Looks the wording up by id, so expectations follow the text tables instead of repeating a
// string.
inline std::string text(int id) { return CLocalizer().GetText(id); }

class ProofWindowTest : public ::testing::Test {
protected:
    // Should divide 1200 evenly, because pixel_frame() uses integer division.
    static constexpr int kDpi = 100;
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;

    void SetUp() override {
        platform::reset_input_state();
        ASSERT_TRUE(load_shipped_texts(texts));
        platform::responder_clear();
        preview = make_image(kWidth, kHeight, kDpi, gradient);
        control.job = &job;
        control.preview = preview.get();
        control.preferences.SetPreviewDpi(kDpi);
        // Taken before any proof is opened, so folders already there don't count against the test.
        folders_before = work_folders();
    }
    void TearDown() override {
        // The window goes first, while the job, preview and control it was given still exist.
        // Messages left over are then pumped, and the log is cleared last so that nothing they
        // record reaches the next test.
        proof.reset();
        control.proof = nullptr;
        platform::reset_input_state();
        pump();
        platform::responder_clear();
    }

    // A frame of width × height pixels from pixel (x, y) of the preview.
    static RECT pixel_frame(int x, int y, int width, int height) {
        // 1200 / 100 gives 12 units per pixel, so pixel_frame(2, 2, 12, 8) becomes {24, 24, 168,
        // 120}.
        const int unit = 1200 / kDpi;
        return RECT{x * unit, y * unit, (x + width) * unit, (y + height) * unit};
    }

    // The proof as the control window opens it; whether it was shown.
    BOOL open(const RECT& frame, float degrees = 0.0f, int orientation = 6871, const RECT* bounds = nullptr) {
        // The job and the window are both given the frame, angle and orientation, and the two must
        // agree. Everything is set before RunProof(), whose result is returned.
        job.SetScanRect(frame.left, frame.top, frame.right, frame.bottom);
        job.SetRotation(degrees);
        job.SetFlipRotateId(orientation);
        proof = std::make_unique<CWndProof>();
        // Renewed on each call, as the assignment above destroys the window of an earlier open().
        control.proof = proof.get();
        EXPECT_TRUE(proof->CreateProof(nullptr));
        proof->SetLinks(links);
        proof->SetFrameAngle(degrees);
        proof->SetOrientation(orientation);
        proof->SetFrameRect(frame);
        // Without separate bounds the frame serves as its own, which suits an unturned proof.
        proof->SetBoundingRect(bounds != nullptr ? *bounds : frame);
        proof->SetImage(preview.get());
        return proof->RunProof();
    }

    // Checks the state after a proof that failed or was closed: the control window enabled again,
    // the closing command sent last, the image released and no work folder left. An ASSERT here
    // leaves this helper but not the calling test.
    void expect_closed_cleanly() {
        EXPECT_TRUE(proof->closed());
        ASSERT_FALSE(control.enables.empty());
        EXPECT_EQ(control.enables.back(), TRUE);
        ASSERT_FALSE(control.dispatched.empty());
        EXPECT_EQ(control.dispatched.back(), CWndProof::kClosedCommand);
        EXPECT_EQ(proof->proof_image(), nullptr);
        EXPECT_EQ(work_folders(), folders_before);
    }

    std::unique_ptr<platform::TempSystemFolder> texts;
    ProofControl control;
    CJob job;
    std::unique_ptr<CImageBuffer> preview;
    CWndProof::Links links;
    // Declared after the objects it is handed, so it would also be destroyed before them.
    std::unique_ptr<CWndProof> proof;
    std::set<std::string> folders_before;
};

}  // namespace views_test
