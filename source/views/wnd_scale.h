// CWndScale: the preview frame's output-size panel. The user types the
// current job's output width and height in a unit of the panel's own,
// locks their proportions and picks the unit from a drop-down list; every
// accepted change goes to the control window (command 6229 with the panel's
// copy of the job's output size), which pushes the job's settings back.
// The arithmetic lives in scale_panel_rules.h.
#pragma once

#include <memory>

#include "platform/ui/afx.h"
#include "platform/ui/control_wrappers.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/control/child_window_calls.h"
#include "source/views/scale_panel_rules.h"

class CScaleInfo;
class CWndTools;
class QWndPopupMenu;

class CWndScale : public platform::CWnd, public ScalePanelCalls {
public:
    static constexpr UINT kTemplateId = 369;
    static constexpr UINT kUnitMenuId = 340;
    static constexpr int kUnitButtonId = 20570;
    static constexpr int kWidthEditId = 20571;
    static constexpr int kHeightEditId = 20572;
    static constexpr int kLockButtonId = 20573;
    static constexpr int kWidthIconId = 20576;
    static constexpr int kHeightIconId = 20577;
    static constexpr UINT_PTR kWidthTimer = 100;
    static constexpr UINT_PTR kHeightTimer = 101;
    // Long enough to go on typing past a value that is out of range.
    static constexpr UINT kRetypeDelay = 1700;  // ms
    static constexpr UINT kScaleCommand = 6229;

    CWndScale();
    ~CWndScale() override;

    void SetScaleInfo(const CScaleInfo& scale) override;
    void SetResolution(int dpi) override;
    // The frame's width and height in 1/1200 inch.
    void SetFrameSize(platform::CSize size);
    void SetFrameSize(int width, int height) override { SetFrameSize(platform::CSize(width, height)); }
    int GetUnitCommand() const override;
    void SetUnitCommand(int command) override;
    static int UnitFromCommand(int command) { return views::unit_from_command(command); }
    static int CommandFromUnit(int unit) { return views::command_from_unit(unit); }

    // A unit command nothing else took picks the unit.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // State for the windows' own checks and for set-up without a scanner.
    const CScaleInfo* scale_copy() const { return m_scale.get(); }
    int display_unit() const { return m_display_unit; }
    void set_max_resolution(int dpi) { m_max_resolution = dpi; }
    RECT control_rect(int id) const;
    platform::CEdit* width_edit() const { return m_width_edit.get(); }
    platform::CEdit* height_edit() const { return m_height_edit.get(); }
    CWndTools* lock_button() const { return m_lock_button.get(); }
    QWndPopupMenu* unit_button() const { return m_unit_button.get(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateWidthText();
    void UpdateHeightText();
    void UpdateLockButton();
    void ApplyWidth(float value, int unit);
    void ApplyHeight(float value, int unit);
    void on_lock();
    void on_edit_update(views::ScaleSide side);
    void on_retype_timer(views::ScaleSide side);
    void paint();
    void send_scale();
    views::ScaleBasis basis(views::ScaleSide side) const;
    platform::CEdit* edit(views::ScaleSide side) const;
    float read_edit(views::ScaleSide side) const;
    void apply(views::ScaleSide side, float value, int unit);
    void update_text(views::ScaleSide side);

    std::unique_ptr<platform::CEdit> m_width_edit;
    std::unique_ptr<platform::CEdit> m_height_edit;
    std::unique_ptr<CWndTools> m_lock_button;
    std::unique_ptr<QWndPopupMenu> m_unit_button;
    HMENU m_unit_menu = nullptr;
    RECT m_width_rect{};
    RECT m_height_rect{};
    RECT m_lock_rect{};
    RECT m_width_icon_rect{};
    RECT m_height_icon_rect{};
    RECT m_unit_rect{};
    platform::CFont m_font;
    int m_created = 0;
    int m_max_resolution = 300;
    int m_min_resolution = 1;
    int m_display_unit = 6;
    std::unique_ptr<CScaleInfo> m_scale;
    SIZE m_frame{1200, 1200};
    int m_resolution = 100;
};
