// CDlgDpi and CDlgDscn: the two modal dialogs, of one design, in which the
// user keeps three custom values of a scan setting and chooses the one the
// job uses: three resolutions (template 343) or three screen rulings for
// descreening (template 345). A value typed outside the range is held at
// once and its text corrected after a delay, and again every delay until
// the field is typed in again; OK refuses values the opener gave out of
// range.
#pragma once

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "source/dialogs/custom_value_rules.h"
#include "source/dialogs/dialog_buttons.h"
#include "platform/win/types.h"
#include "source/twain/common/custom_values.h"

// What sets the two dialogs apart.
struct CustomValuesDesign {
    UINT template_id;
    int title_text;
    int range_label;
    int range_label_text;
    int range_value;
    const char* range_format;  // "%u dpi" (maximum) or "%u..%u lpi" (minimum, maximum)
    bool range_shows_minimum;
    std::array<int, 3> radios;
    std::array<int, 3> radio_texts;
    std::array<int, 3> edits;
    std::array<int, 3> slots;
    UINT correction_delay_ms;
    // Whether a value outside the range is left out of its field at opening.
    bool shows_only_values_in_range;
    int range_message_text;
};

class CustomValuesDialog : public platform::CDialog {
public:
    static constexpr int kIdOk = dialogs::kIdOkButton;
    static constexpr int kIdCancel = dialogs::kIdCancelButton;
    static constexpr int kIdHelp = dialogs::kIdHelpButton;
    // Slot i's correction timer is kFirstTimer + i.
    static constexpr UINT_PTR kFirstTimer = 100;
    // A field reads this many characters of its text.
    static constexpr size_t kReadCharacters = 5;

    CustomValuesDialog(const CustomValuesDesign& design, platform::CWnd* parent);

    int GetSelectedSlot() const { return m_selected_slot; }
    void SetValues(CCustomValues values);
    CCustomValues GetValues() const;
    void SetHelpTopicId(UINT topic) { m_help_topic = topic; }
    const CustomValuesDesign& design() const { return m_design; }

    BOOL OnInitDialog() override;
    // Ends with IDOK unless a value lies outside the range; then the range
    // message, and the dialog stays open.
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The smallest value a field takes.
    virtual int smallest() const = 0;

    int m_selected_slot;
    int m_maximum;

private:
    // The radio of a slot id; 0 for an id that is none of the three.
    int radio_of_slot(int slot) const;
    // Where id stands among the three; -1 when it is none of them.
    static int index_of(const std::array<int, 3>& ids, int id);
    void select_slot(int index);
    // The field shows value; the selected slot stays as it was.
    void write_field(size_t index, int value);
    int read_field(int index) const;
    void on_edit_update(int index);
    void on_correction_timer(int index);
    bool in_range(int value) const;

    const CustomValuesDesign& m_design;
    std::array<int, 3> m_values{50, 125, 250};
    std::array<setting_dialogs::CorrectionTimer, 3> m_timers{};
    UINT m_help_topic = 0;
    std::string m_range_message;
    std::string m_caption;
};

// Three custom scan resolutions, 1 dpi up to the maximum.
class CDlgDpi : public CustomValuesDialog {
public:
    static constexpr UINT kTemplateId = 343;
    static constexpr int kIdRangeLabel = 22171;
    static constexpr int kIdRangeValue = 20463;
    static constexpr int kFirstSlot = 6306;
    static constexpr int kLastSlot = 6308;

    explicit CDlgDpi(platform::CWnd* parent);
    // Ignored unless greater than 0.
    void SetMaxResolution(int dpi);
    // Any id but a custom slot becomes the first; returns 1.
    int SetSelectedSlot(int id);

protected:
    int smallest() const override { return 1; }
};

// Three custom screen rulings, between the minimum and the maximum.
class CDlgDscn : public CustomValuesDialog {
public:
    static constexpr UINT kTemplateId = 345;
    static constexpr int kIdRangeLabel = 22161;
    static constexpr int kIdRangeValue = 20455;
    static constexpr int kFirstSlot = 32841;
    static constexpr int kLastSlot = 32843;
    // Until a slot is set, one that checks none of the three.
    static constexpr int kNoSlot = 6435;

    explicit CDlgDscn(platform::CWnd* parent);
    void SetMaxLpi(int lpi) { m_maximum = lpi; }
    void SetMinLpi(int lpi) { m_minimum = lpi; }
    // Held to the three slots; returns 1.
    int SetSelectedSlot(int id);

protected:
    int smallest() const override { return m_minimum; }

private:
    int m_minimum = 50;
};
