// QWndControl, the scanner control panel: the operator mode, high-density
// scanning, the popup buttons, the channel selector with automatic levels
// and the highlight (or brightness), shadow and gamma sliders with their
// edit fields. It keeps no settings: every user action goes to the control
// window's calls (control_window_calls.h), and the control window puts the
// job's values back through the setters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/control_wrappers.h"
#include "platform/ui/gdi_wrappers.h"

class QVgToolTip;

// One control made from a table: its id (also the command it sends), the
// images of windows that draw image buttons, its caption and tooltip text
// keys (0: not localised) and an id other windows carry.
struct ControlPanelItem {
    int command_id;
    int image_ids[4];
    int caption_key_id;
    int tooltip_key_id;
    int extra_id;
};

class QWndControl : public platform::CFrameWnd {
public:
    static constexpr UINT kTemplateId = 342;
    // Popup button indexes of EnablePopup.
    static constexpr int kPopupOriginal = 0;
    static constexpr int kPopupScanMode = 1;
    static constexpr int kPopupDescreen = 2;
    static constexpr int kPopupFilter = 3;
    static constexpr int kPopupPrinterProfile = 4;
    // Channel kinds of SetChannelKind.
    static constexpr int kKindMaster = 0;
    static constexpr int kKindGrey = 4;
    static constexpr int kKindLineArt = 5;

    // What the panel asks of the control window beyond its commands.
    struct Links {
        HFONT dialog_font = nullptr;
        QVgToolTip* tooltip = nullptr;
        // The separation host's mode; 3 means none drives the source.
        int ipm_host_mode = 3;
        std::function<bool()> high_density_model;
        // The preferences' operator mode command, applied on a restore.
        std::function<int()> operator_mode;
    };

    QWndControl();
    ~QWndControl() override;

    // The panel as a top-level window owned by owner, at rect (screen).
    BOOL CreatePanel(const RECT& rect, platform::CWnd* owner, Links links);

    void SetOperatorMode(int mode_command);
    void SetChannelKind(int kind);
    void SetHighlight(int value);
    void SetBrightness(int value);
    void SetShadow(int value);
    void SetGamma(int value);
    void SetAutoAdjust(BOOL on);
    void EnablePopup(int index, BOOL enable);
    void UpdateHighDensity();
    // The caption of a popup button (0..4) or of the resolution popup (5).
    void SetPopupText(int index, const std::string& text);
    void RepaintPopup(int index);

    // -1 before the first mode, then 0 Full Control, 1 IPM, 2 Ventora Match.
    int GetPanelMode() const { return m_panel_mode; }
    // The window rectangle (screen) of a panel mode.
    RECT GetModeRect(int mode) const;
    int GetChannelKind() const { return m_last_kind; }
    // A control by id; null when the panel has none.
    platform::CWnd* GetControl(int id) const;
    // The rectangle a control was made at (client pixels); empty for none.
    RECT GetControlRect(int id) const;
    static constexpr int kResolutionPopup = 5;
    static constexpr int kResolutionPopupId = 5992;

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    struct Child;
    bool create_controls();
    void add_tooltip(platform::CWnd& control, int text_id);
    void on_scroll(HWND bar, int code, int thumb);
    void on_edit(int id);
    void on_paint();
    void set_edit_text(int id, const std::string& text, bool only_when_different);
    void set_bar(int id, int value);
    void show(int id, bool visible);
    void enable(int id, bool enabled);
    platform::CWnd* popup(int index) const;

    Links m_links;
    std::vector<std::unique_ptr<Child>> m_children;
    platform::CFont m_bold_font;
    int m_panel_mode = -1;
    RECT m_separator_rects[2]{};
    RECT m_mode_rects[3]{};
    int m_last_kind = -1;
    int m_selected_channel = 0;
    int m_checked_channel = 0;
};
