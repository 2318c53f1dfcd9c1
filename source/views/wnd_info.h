// CWndInfo: the information window, one of the data source's four top-level
// windows. It shows what lies under the cursor in the preview (a magnifier
// and the colour before and after processing in the chosen notation, and
// the cursor position), the current frame's size and angle, the image size
// and the free space where the job writes. Its three buttons open the
// pixel-picker menu, the unit menu and the numeric frame dialog. The lines'
// wording is in info_window_rules.h.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/win/types.h"
#include "source/control/child_window_calls.h"
#include "source/jobs/tone/lk_table.h"

class CJob;
class CWndMicro;
class CWndTools;
class QVgStaticWnd;

class CWndInfo : public platform::CFrameWnd, public InfoWindowCalls {
public:
    static constexpr UINT kTemplateId = 350;
    static constexpr UINT kPickerMenuId = 339;
    static constexpr UINT kIconId = 337;
    static constexpr int kMagnifierId = 20500;
    static constexpr int kFirstLabelId = 20501;  // 9 labels: 4 picker lines, X, Y, W, H, R
    static constexpr int kImageSizeId = 20561;
    static constexpr int kFreeSpaceId = 20517;
    static constexpr int kPickerButtonId = 20514;
    static constexpr int kFrameButtonId = 20515;
    static constexpr int kUnitButtonId = 20516;
    static constexpr int kLabelCount = 9;
    // Clipping its children keeps the frame's own painting off the lines and
    // the lens, which draw themselves only when they change.
    static constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN;
    // Label indexes.
    static constexpr int kLineX = 4, kLineY = 5, kLineW = 6, kLineH = 7, kLineR = 8;

    CWndInfo();
    ~CWndInfo() override;

    // The preview view's reports.
    SIZE GetMagnifierSize() const;
    void SetMagnifierPixels(const COLORREF* pixels, int width, int height);
    void SetCursorPosition(float x, float y, int whole);
    void SetPickerValues(const BYTE before[3], const BYTE after[3]);

    // InfoWindowCalls.
    void ShowFrameInfo(const CJob& job) override;
    void UpdatePickerMenu() override { UpdatePickerMenu(FALSE); }
    void UpdatePickerMenu(BOOL clear_lines);

    // In the match mode the current job (a Lab copy of it for the Lab
    // notation) gets its profiles for the readouts; 1 then, else 0.
    int SetupPickerMatching() override;
    void SetPickerLuts(const CLkTable& red, const CLkTable& green, const CLkTable& blue);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // For the window's own checks.
    int picker_type() const { return m_picker_type; }
    std::string label_text(int index) const;
    std::string image_size_text() const;
    std::string free_space_text() const;
    HMENU picker_menu() const { return m_picker_menu; }
    CWndMicro* magnifier() const { return m_magnifier.get(); }
    // A child by its template id; null when there is none.
    platform::CWnd* child(int id) const;
    const RECT& magnifier_frame() const { return m_magnifier_frame; }
    const CLkTable& display_gamma() const { return m_gamma; }

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool create_children();
    void destroy_children();
    void set_label(int index, const std::string& text);
    void show_unit_menu();
    void show_picker_menu();
    void choose_notation(UINT id);
    void reset_picker_lines();
    void track_at(HMENU popup, const platform::CWnd& button);
    // The one-pixel colour transform of the match mode; see PixelTransform.
    void transform_pixel(BYTE* pixel, int target_bytes);
    // The numeric frame dialog (wnd_info_frame.cpp).
    void on_frame_button();
    void on_paint();

    HFONT m_label_font = nullptr;
    std::unique_ptr<QVgStaticWnd> m_labels[kLabelCount];
    std::unique_ptr<CWndMicro> m_magnifier;
    std::unique_ptr<CWndTools> m_unit_button;
    std::unique_ptr<CWndTools> m_picker_button;
    std::unique_ptr<CWndTools> m_frame_button;
    int m_picker_type = 32858;
    RECT m_magnifier_frame{0, 0, 0, 0};
    RECT m_separators[4]{};
    HMENU m_picker_menu = nullptr;
    CLkTable m_gamma{256};
    CLkTable m_red{256};
    CLkTable m_green{256};
    CLkTable m_blue{256};
    std::unique_ptr<QVgStaticWnd> m_image_size;
    std::unique_ptr<QVgStaticWnd> m_free_space;
    // The profiles the last matching set-up chose; empty until one did,
    // and then the current job's own record is read.
    std::string m_match_source;
    std::string m_match_target;
};
