// The proof image of CWndProof: the frame cut out of the preview, turned
// by its angle through a raw work file (or the separation library), and
// put in the job's orientation. Each step tells its own failure; the work
// files live in a private folder that goes with the step.
#include "source/views/wnd_proof.h"

#include "source/control/control_window_calls.h"
#include "source/control/file_turn_window.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/rotate_transform.h"
#include "source/jobs/tone/lk_table.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

// The image's corner in the same 1/1200 inch units as the frame, so plan_proof_cut can subtract
// one from the other.
POINT origin_of(const CImageBuffer& image) {
    return POINT{image.GetHeader()->origin_x, image.GetHeader()->origin_y};
}

}  // namespace

std::unique_ptr<CImageBuffer> CWndProof::BuildProofImage() {
    // A missing or empty source gives null without a message; the routes below show their own.
    if (m_source == nullptr || m_source->IsEmpty())
        return nullptr;
    // The comparison is exact: an angle other than zero, however small, takes a turning route,
    // which starts from m_bounds instead of m_frame.
    if (m_angle == 0.0f)
        return CropProof();
    ControlWindowCallsBase* c = ControlWindowCalls();
    if (c != nullptr && c->IsIpmMode())
        return CropRotateIpm();
    return CropRotate();
}

// Cuts the frame straight out of the source, as no turn is needed. Offsets come from the frame's
// distance to the image's origin, sizes from the source's own resolution.
std::unique_ptr<CImageBuffer> CWndProof::CropProof() {
    const views::ProofCut cut = views::plan_proof_cut(m_frame, origin_of(*m_source), m_source->GetXDpi(),
                                                      m_source->GetYDpi());
    views::ProofFailure failure = views::ProofFailure::kNone;
    std::unique_ptr<CImageBuffer> image = views::cut_image(*m_source, *m_source->GetHeader(), cut, m_links.memory,
                                                           &failure);
    // cut_image also reports kImage for a frame that comes to no pixels, so both warnings appear
    // then too. kLineBuffer likewise covers a line that could not be read or written.
    if (failure == views::ProofFailure::kImage) {
        ShowWarning(text::kTextMemoryLow);
        ShowWarning(text::kTextImageInsufficent);
    } else if (failure == views::ProofFailure::kLineBuffer) {
        ShowWarning(text::kTextMemoryLow);
    }
    return image;
}

// Cuts the rectangle around the turned frame rather than the frame itself, so that the turn has
// pixels to bring into the frame's corners. cut_centre later takes the frame out of the middle. No
// failure kind is asked for, so each cause gives the same warning.
std::unique_ptr<CImageBuffer> CWndProof::cut_bounds() {
    const views::ProofCut cut = views::plan_proof_cut(m_bounds, origin_of(*m_source), m_source->GetXDpi(),
                                                      m_source->GetYDpi());
    std::unique_ptr<CImageBuffer> image = views::cut_image(*m_source, *m_source->GetHeader(), cut, m_links.memory,
                                                           nullptr);
    if (image == nullptr)
        ShowWarning(text::kTextMemoryLow);
    return image;
}

// The header comes apart from the image because the IPM route passes the copy it handed to
// ipm_turn, while the file route passes the loaded file's own. Its resolution sets the size of the
// cut.
std::unique_ptr<CImageBuffer> CWndProof::cut_centre(const CImageBuffer& turned, const BufferFileHeader& header) {
    const views::ProofCut cut = views::plan_centre_cut(m_frame, m_bounds, header.x_dpi, header.y_dpi);
    std::unique_ptr<CImageBuffer> image = views::cut_image(turned, header, cut, m_links.memory, nullptr);
    if (image == nullptr)
        ShowWarning(text::kTextMemoryLow);
    return image;
}

BOOL CWndProof::rotate_file(const std::string& source, const std::string& target, int width, int height, float angle,
                            int orientation) {
    // A rotate_file link, when set, replaces the windowed turn completely, and its result is
    // returned as it is.
    if (m_links.rotate_file)
        return m_links.rotate_file(source, target, width, height, angle, orientation);
    return RotateRawFileInWindow(source, target, width, height, angle, orientation, 0, nullptr, TRUE);
}

std::unique_ptr<CImageBuffer> CWndProof::CropRotate() {
    std::unique_ptr<CImageBuffer> cut = cut_bounds();
    if (cut == nullptr)
        return nullptr;
    // Declared before the files are written, so its destructor clears the folder on each return
    // below, failed or not.
    const views::ProofWorkFolder work;
    const std::string raw = work.file(views::kProofCutFile);
    const std::string turned = work.file(views::kProofTurnedFile);
    // This is also where a work folder that could not be made shows up: its file names are empty
    // and write_work_file refuses them.
    if (!views::write_work_file(*cut, raw)) {
        ShowWarning(text::kTextDiskLow);
        return nullptr;
    }
    // The turn tells its own failure.
    if (!rotate_file(raw, turned, cut->GetPixelWidth(), cut->GetLines(), m_angle, orientation_ids::kNormal))
        return nullptr;
    // The unturned file goes before the turned one is loaded, so its disk space is not held any
    // longer than needed.
    work.remove(views::kProofCutFile);
    CImageBuffer loaded;
    if (!loaded.LoadFile(turned.c_str(), nullptr)) {
        ShowWarning(text::kTextDiskLow);
        return nullptr;
    }
    work.remove(views::kProofTurnedFile);
    return cut_centre(loaded, *loaded.GetHeader());
}

std::unique_ptr<CImageBuffer> CWndProof::CropRotateIpm() {
    std::unique_ptr<CImageBuffer> cut = cut_bounds();
    if (cut == nullptr)
        return nullptr;
    // A copy, so that the turn and the centre cut share one header apart from the one stored in
    // the image.
    BufferFileHeader header = *cut->GetHeader();
    RECT rect{0, 0, cut->GetPixelWidth(), cut->GetLines()};
    // Stays 0 when the pixels cannot be locked or no ipm_turn is linked, so both count as a failed
    // turn below.
    int turned = 0;
    {
        // The inner block releases this lock before cut_centre reads the same image.
        CImageBuffer::Lock pixels(cut->GetHandle());
        if (pixels.data() != nullptr && m_links.ipm_turn)
            turned = m_links.ipm_turn(pixels.data(), header, m_angle, &rect);
    }
    // An unturned cut would pass for the proof of a turned frame.
    if (turned != 1) {
        ShowWarning(text::kTextMsgFailImageProcess);
        return nullptr;
    }
    return cut_centre(*cut, header);
}

// Orients inside a white square, whose sides stay equal under a quarter turn, then cuts the image
// out again. A 300 x 200 image gets a square of 300 with 50 white lines above and below. The image
// must not be null; it is used up even when a later step fails.
std::unique_ptr<CImageBuffer> CWndProof::orient(std::unique_ptr<CImageBuffer> image) {
    const views::OrientedPlacement placement =
        views::place_oriented(image->GetPixelWidth(), image->GetLines(), m_orientation);
    // Taken by value because the image is released before cut_oriented needs its header.
    const BufferFileHeader header = *image->GetHeader();
    std::unique_ptr<CImageBuffer> square = views::make_square(*image, placement, m_links.memory);
    if (square == nullptr) {
        ShowWarning(text::kTextMemoryLow);
        return nullptr;
    }
    // Frees the original before the turn loads a second square into memory.
    image.reset();
    // No warning here: apply_orientation and the turn it calls report their own failures.
    if (!apply_orientation(&square, m_orientation))
        return nullptr;
    std::unique_ptr<CImageBuffer> oriented = views::cut_oriented(*square, header, placement, m_links.memory, nullptr);
    if (oriented == nullptr)
        ShowWarning(text::kTextMemoryLow);
    return oriented;
}

// Sends the image through the raw work files with angle 0, so only the orientation applies. The
// caller's pointer is replaced at the very end; after a failure it still holds the unoriented
// image.
bool CWndProof::apply_orientation(std::unique_ptr<CImageBuffer>* image, int orientation) {
    const views::ProofWorkFolder work;
    const std::string raw = work.file(views::kProofCutFile);
    const std::string turned = work.file(views::kProofTurnedFile);
    if (!views::write_work_file(**image, raw)) {
        ShowWarning(text::kTextDiskLow);
        return false;
    }
    if (!rotate_file(raw, turned, (*image)->GetPixelWidth(), (*image)->GetLines(), 0.0f, orientation))
        return false;
    auto loaded = std::make_unique<CImageBuffer>();
    if (!loaded->LoadFile(turned.c_str(), nullptr)) {
        ShowWarning(text::kTextDiskLow);
        return false;
    }
    *image = std::move(loaded);
    return true;
}

void CWndProof::apply_ipm_preset(CImageBuffer& image, const CJob& job) {
    // The separation program's own starting point for this model, so the
    // proof shows its tones rather than the job's.
    CJob preset(job);
    // The preset is laid over fresh defaults, and on a copy, so the job itself keeps its settings.
    preset.SetDefaults(0);
    preset.ApplyIpmPreset(1);
    CLkTable red(256);
    CLkTable green(256);
    CLkTable blue(256);
    // The last argument is TRUE only when preset and job disagree about inversion; two inverted or
    // two plain ones give FALSE.
    preset.BuildRgbLuts(red, green, blue, preset.GetImageInvert() != job.GetImageInvert() ? TRUE : FALSE);
    image.ApplyLuts(red, green, blue);
}
