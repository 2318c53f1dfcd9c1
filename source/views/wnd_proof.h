// CWndProof: the proof window. It shows the current frame cut from the last
// preview, turned by the frame's angle, put in the job's orientation, drawn
// at the job's output proportions and with its tone settings, so that the
// result can be judged without scanning again; Enhance, Save As and Close
// act on it. The control window creates it for the Proof command and
// deletes it once it asks to be closed. The sums are proof_geometry.h, the
// image steps proof_images.h; Save As is proof_save_as.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/win/types.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/job.h"
#include "source/twain/common/scale_info.h"
#include "source/views/proof_images.h"

class CImageBuffer;
class CViewEasy;
class CWndTools;
struct ScanBatchEntry;

class CWndProof : public platform::CFrameWnd {
public:
    static constexpr UINT kIconId = 337;
    static constexpr int kSaveAsId = 7120;
    static constexpr int kCloseId = 7121;
    static constexpr int kEnhanceId = 6881;
    // Asks the control window to delete this window a moment later, once
    // the message that closed it has unwound.
    static constexpr UINT kClosedCommand = 6934;

    // The tone tables the separation library applies: one grey table or
    // red, green and blue, 256 entries each.
    struct IpmTables {
        int count = 0;
        std::vector<uint8_t> entries;  // count × 256, red first
    };

    // What the window asks of the modules beyond the control window's call
    // table: the engine's proof, the separation library's processing and
    // turn, a raw file's turn with its progress, and the memory the image
    // steps take. The control window fills them; tests record through them.
    struct Links {
        // The engine's result: 0 success, below 0 an engine error, above 0
        // a device state.
        std::function<int(ScanBatchEntry* entry)> scan_proof;
        // 1 when the library processed the pixels in place.
        std::function<int(uint8_t* pixels, const BufferFileHeader& header, const IpmTables& tables, int grey)>
            ipm_process;
        // Turns the pixels by degrees in place; rect in and out; 1 on success.
        std::function<int(uint8_t* pixels, const BufferFileHeader& header, float degrees, RECT* rect)> ipm_turn;
        // A raw file turned (angle) or oriented (orientation id) into target.
        std::function<BOOL(const std::string& source, const std::string& target, int width, int height, float angle,
                           int orientation)>
            rotate_file;
        views::ProofMemory memory;
        // The screen's size; the system's when empty.
        SIZE screen{0, 0};
    };

    CWndProof();
    ~CWndProof() override;

    // The window: its own class, the localised title, a popup with a
    // caption, owned by parent, and its icon. FALSE when it cannot be made.
    BOOL CreateProof(platform::CWnd* parent);
    void SetLinks(Links links) { m_links = std::move(links); }

    // The opener's inputs: degrees 0 to below 360, the orientation id, the
    // frame and its turned bounding rectangle (1/1200 inch, preview
    // coordinates).
    void SetFrameAngle(float degrees) { m_angle = degrees; }
    void SetOrientation(int orientation) { m_orientation = orientation; }
    void SetFrameRect(const RECT& rect) { m_frame = rect; }
    void SetBoundingRect(const RECT& rect) { m_bounds = rect; }
    // The preview the proof is cut from; not owned.
    CWndProof* SetImage(CImageBuffer* image) {
        m_source = image;
        return this;
    }

    // Builds and shows the proof; a failed build closes the window. TRUE
    // when the proof is shown.
    BOOL RunProof();
    // Enables the other windows again, lets go of the pictures and asks
    // the control window to delete this window.
    void CloseProof();

    // Has the engine write the proof of job into path (a TIFF or the job's
    // file type); TRUE on success, the engine's complaint shown otherwise.
    BOOL ScanProof(CJob job, const std::string& path);
    // Save As: the proof as an image file.
    void OnSaveAs();

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // What was built, for the windows' own checks.
    const CImageBuffer* proof_image() const { return m_proof.get(); }
    const CImageBuffer* output_image() const { return m_output; }
    CImageBuffer* displayed_image() const;
    const RECT& image_rect() const { return m_image_rect; }
    const RECT& display_area() const { return m_display_area; }
    const CScaleInfo& output_scale() const { return m_scale; }
    CViewEasy* view() const { return m_view.get(); }
    CWndTools* button(int id) const;
    bool closed() const { return m_closed; }

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL BuildProof();
    // The proof image from the source; the reason shown where it fails.
    std::unique_ptr<CImageBuffer> BuildProofImage();
    std::unique_ptr<CImageBuffer> CropProof();
    std::unique_ptr<CImageBuffer> CropRotate();
    std::unique_ptr<CImageBuffer> CropRotateIpm();
    // The bounding rectangle cut out of the source; MemoryLow shown on failure.
    std::unique_ptr<CImageBuffer> cut_bounds();
    // The frame out of the centre of a turned cut.
    std::unique_ptr<CImageBuffer> cut_centre(const CImageBuffer& turned, const BufferFileHeader& header);
    // The proof image put in the job's orientation; null after a failure.
    std::unique_ptr<CImageBuffer> orient(std::unique_ptr<CImageBuffer> image);
    bool apply_orientation(std::unique_ptr<CImageBuffer>* image, int orientation);
    BOOL ProofThroughEngine(std::unique_ptr<CImageBuffer>* image);
    std::unique_ptr<CImageBuffer> ProcessWithIpm(const CImageBuffer& image);
    std::unique_ptr<CImageBuffer> CopyForDisplay(const CImageBuffer& image);
    std::unique_ptr<CImageBuffer> make_displayed(const CImageBuffer& image);
    void apply_ipm_preset(CImageBuffer& image, const CJob& job);
    void RenderProof();
    void OnEnhance();
    void UpdateControls() {}
    bool layout_view(CImageBuffer* displayed, const CJob& job);
    void on_paint();
    bool create_buttons();
    BOOL rotate_file(const std::string& source, const std::string& target, int width, int height, float angle,
                     int orientation);
    SIZE screen_size() const;

    float m_angle = 0.0f;
    RECT m_display_area{0, 0, 0, 0};
    RECT m_frame{0, 0, 0, 0};
    RECT m_bounds{0, 0, 0, 0};
    std::unique_ptr<CWndTools> m_save_as;
    std::unique_ptr<CWndTools> m_close;
    std::unique_ptr<CWndTools> m_enhance;
    CImageBuffer* m_source = nullptr;
    std::unique_ptr<CImageBuffer> m_proof;
    CImageBuffer* m_output = nullptr;
    std::unique_ptr<CViewEasy> m_view;
    RECT m_image_rect{0, 0, 0, 0};
    int m_orientation = 6871;
    CScaleInfo m_scale;
    std::vector<uint8_t> m_display_bits;
    // The rendering's scratch copy, so the control window's display buffer
    // is never written past the preview it holds.
    std::unique_ptr<CImageBuffer> m_scratch;

    Links m_links;
    bool m_closed = false;
};
