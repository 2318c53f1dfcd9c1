// CWndPrev: the preview frame window. It holds the preview view with its
// rulers, a menu bar of six drop-down buttons, the output-size panel, the
// tool and transform buttons, Preview, Proof, Scan and Exit, the preview
// resolution button and the zoom slider, each at its place in layout 363.
// It decides almost nothing: every command goes to the control window's
// dispatch except the resolution button's, which it runs itself; the
// control window tells it which tool is chosen and what is enabled. Its
// decisions live in preview_frame_rules.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/control_wrappers.h"
#include "source/control/child_window_calls.h"

class CDlgTemplate;
class CViewPrev;
class CWndScale;
class CWndTools;
class QWndPopupMenu;

class CWndPrev : public platform::CFrameWnd, public PreviewFrameCalls {
public:
    static constexpr UINT kTemplateId = 363;
    static constexpr UINT kMenuId = 338;
    static constexpr int kFirstSeparatorId = 20013;
    static constexpr int kSecondSeparatorId = 20014;
    static constexpr int kViewId = 20103;
    static constexpr int kResolutionButtonId = 20104;
    static constexpr int kZoomSliderId = 20105;
    static constexpr int kScalePanelId = 20575;
    static constexpr int kFirstMenuBarId = 5995;
    static constexpr int kMenuBarCount = 6;
    static constexpr int kPreviewCommand = 6930;
    static constexpr int kProofCommand = 6931;
    static constexpr int kScanCommand = 6932;
    static constexpr int kExitCommand = 32799;
    static constexpr int kOrientationButtonId = 6870;
    static constexpr int kInvertButtonId = 6880;
    static constexpr int kEnhanceButtonId = 6881;
    // The strip of the resolution button and the zoom slider.
    static constexpr int kBottomStrip = 16;

    // One button of the window's tables (wnd_prev.cpp).
    struct ButtonRow;

    CWndPrev();
    // The control window's form: the parent and title that CreatePreviewFrame
    // uses.
    CWndPrev(platform::CWnd* parent, std::string title);
    ~CWndPrev() override;

    // A top-level frame at rect (screen) with the given style, owned by the
    // parent given at construction.
    BOOL CreatePreviewFrame(const RECT& rect, DWORD style, LPCSTR window_class = nullptr);

    // What the control window calls.
    void SelectTool(int tool_command) override;
    void UpdateTransformButtons() override;
    void UpdateProofButton() override;
    void EnableCommandButtons(BOOL enable) override;
    void DisableCommandButtons() override;
    void SetResolutionText(int dpi) override;
    // The preferences' preview resolution, shown on the resolution button.
    void SetPreviewDpi(int dpi) override;
    // After every zoom change of the view.
    void SetZoomSlider(int zoom);
    PreviewViewCalls* GetView() override;
    ScalePanelCalls* GetScalePanel() override;

    // The preview resolution dialog, opened at dpi: IDOK with the chosen
    // resolution, else IDCANCEL. Tests put a script in its place; null
    // brings the real dialog back.
    using PreviewDpiDialog = int (*)(platform::CWnd* parent, int dpi, int* chosen);
    static void set_preview_dpi_dialog(PreviewDpiDialog dialog);

    // The pressed tool and the line-art state SelectTool remembers are
    // shared by every preview window; a new window starts them afresh, and
    // tests start each case from none.
    static void reset_remembered_tool();

    // The children, for the windows' own checks.
    CViewPrev* view() const { return m_view.get(); }
    CWndScale* scale_panel() const { return m_scale.get(); }
    CWndTools* button(int id) const;
    QWndPopupMenu* menu_bar_button(int index) const;
    CWndTools* resolution_button() const { return m_resolution_button.get(); }
    platform::CSliderCtrl* zoom_slider() const { return m_zoom_slider.get(); }
    SIZE minimum_track_size() const { return m_min_track; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    class ViewCalls;
    class ZoomReports;

    bool create_children();
    bool create_menu_bar();
    bool create_buttons(const CDlgTemplate& layout, const ButtonRow* rows, size_t count,
                        std::vector<std::unique_ptr<CWndTools>>& into);
    void OnSize(int cx, int cy);
    void paint();
    void on_zoom_slider();
    BOOL on_resolution_button();
    void enable_button(int id, bool enable);
    static void repaint(CWndTools* button);

    platform::CWnd* m_parent = nullptr;
    std::string m_title;
    SIZE m_min_track{100, 100};
    std::unique_ptr<CWndTools> m_resolution_button;
    std::unique_ptr<platform::CSliderCtrl> m_zoom_slider;
    POINT m_view_origin{50, 82};
    std::unique_ptr<CViewPrev> m_view;
    std::unique_ptr<ViewCalls> m_view_calls;
    // Takes the view's zoom reports while no other window does.
    std::unique_ptr<ZoomReports> m_zoom_reports;
    RECT m_separators[2]{};
    std::vector<std::unique_ptr<CWndTools>> m_tools;
    std::vector<std::unique_ptr<CWndTools>> m_transforms;
    std::vector<std::unique_ptr<CWndTools>> m_commands;
    std::unique_ptr<CWndScale> m_scale;
    std::vector<std::unique_ptr<QWndPopupMenu>> m_menu_bar;
    // The invert state the invert button last showed.
    bool m_shown_inverted = false;
};
