// CDlgUSM: the modal dialog on template 386 in which the user picks the
// unsharp mask's strength: one of three presets, or a custom strength in
// percent set with a scroll bar or typed. A typed strength outside 1..200
// is held at once and shown corrected a moment later, so the user sees
// what was typed before it changes.
#pragma once

#include "platform/ui/dialog.h"
#include "source/dialogs/custom_value_rules.h"
#include "source/dialogs/dialog_buttons.h"
#include "platform/win/types.h"

class CDlgUSM : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 386;
    // Control ids of the dialog template.
    static constexpr int kIdStrengthLabel = 22181;
    static constexpr int kIdHigh = 22182;
    static constexpr int kIdMedium = 22183;
    static constexpr int kIdLow = 22184;
    static constexpr int kIdCustom = 22185;
    static constexpr int kIdBar = 20472;
    static constexpr int kIdEdit = 20474;
    static constexpr int kIdPercent = 20476;
    static constexpr int kIdOk = dialogs::kIdOkButton;
    static constexpr int kIdCancel = dialogs::kIdCancelButton;
    static constexpr int kIdHelp = dialogs::kIdHelpButton;
    // The filters: three presets and the custom strength.
    static constexpr int kFilterHigh = 6490;
    static constexpr int kFilterMedium = 6491;
    static constexpr int kFilterLow = 6492;
    static constexpr int kFilterCustom = 6493;
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 200;
    static constexpr UINT_PTR kCorrectionTimer = 100;
    static constexpr UINT kCorrectionDelayMs = 100;

    explicit CDlgUSM(platform::CWnd* parent);

    // Held to the four filters; returns 1.
    int SetFilterId(int id);
    int GetFilterId() const { return m_filter_id; }
    // Kept as given; returns 1.
    int SetStrength(int percent);
    int GetStrength() const { return m_strength; }
    void SetHelpTopicId(UINT topic) { m_help_topic = topic; }

    BOOL OnInitDialog() override;
    // The typed strength held to 1..200, then IDOK.
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void set_texts();
    void choose_filter(int filter_id);
    void enable_custom(BOOL enable);
    void show_strength(int strength);
    int read_edit() const;
    void on_edit_update();
    void on_correction_timer();
    void on_scroll(int code, int thumb);

    int m_filter_id = kFilterMedium;
    int m_strength = 50;
    setting_dialogs::CorrectionTimer m_correction;
    UINT m_help_topic = 0;
    HWND m_bar = nullptr;
    HWND m_edit = nullptr;
};
