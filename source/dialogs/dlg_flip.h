// CDlgFlip: the modal dialog on template 367 in which the user chooses the
// output's orientation from eight thumbnails of the current frame, one for
// each quarter turn and mirror image. The Normal thumbnail is rendered from
// the preview with the job's frame, tone settings and angle; the seven
// others are that picture's pixels moved, so they show exactly what each
// orientation makes of it. Without a preview the sample picture 310 stands
// in. The chosen orientation comes back as a command id 6871..6878.
#pragma once

#include <array>
#include <memory>

#include "platform/ui/dialog.h"
#include "source/dialogs/dialog_buttons.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/win/types.h"
#include "source/dialogs/orientation_cells.h"

class CJob;
class CViewEasy;

class CDlgFlip : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 367;
    static constexpr int kIdOk = dialogs::kIdOkButton;
    static constexpr int kIdCancel = dialogs::kIdCancelButton;
    static constexpr int kIdHelp = dialogs::kIdHelpButton;
    // The sample picture shown without a preview.
    static constexpr UINT kSampleBitmap = 310;
    // The selection frame: red round the chosen cell, button face round
    // the others, which erases an earlier frame.
    static constexpr COLORREF kSelectedFrame = RGB(255, 0, 0);

    explicit CDlgFlip(platform::CWnd* parent);
    ~CDlgFlip() override;

    void SetHelpTopicId(UINT topic) { m_help_topic = topic; }
    // Index 1..7 gives 6872..6878, anything else 6871.
    int GetOrientationId() const { return orientation::command_of(m_selected); }
    // 6872..6878 select their cell, any other id Normal; a shown dialog
    // moves the frame at once.
    void SelectOrientation(int command);

    BOOL OnInitDialog() override;

    // What the window shows, for the windows' own checks: the square of
    // each cell in client coordinates, whether a preview is rendered, and
    // the renderer's display resolution (0 without one).
    const RECT& cell(int index) const { return m_cells[static_cast<size_t>(index)]; }
    bool has_image() const { return m_has_image; }
    int display_dpi() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void set_texts();
    void centre_on_screen();
    void on_paint();
    void paint_thumbnails(platform::CDC& dc);
    void render_normal(platform::CDC& paint, platform::CDC& memory, int width, int height);
    void draw_cell_frame(platform::CDC& dc, int index, bool selected) const;
    void move_selection(int index);
    void select_cell_at(POINT point);

    bool m_has_image = false;
    int m_selected = 0;
    std::array<RECT, orientation::kCount> m_cells{};
    std::unique_ptr<CViewEasy> m_renderer;
    CJob* m_job = nullptr;
    UINT m_help_topic = 0;
};
