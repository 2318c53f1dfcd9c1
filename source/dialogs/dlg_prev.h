// CDlgPrev: the modal dialog on template 344 in which the user enters a
// custom preview area, its width and height in the unit the user works in,
// and where it lies across the bed (left, centre or right). Sizes come and
// go in 1/1200 inch; a field out of the limits is corrected 1.5 s after the
// user stops typing in it, and again on OK.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "platform/win/types.h"

class CDlgPrev : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 344;
    // Control ids of the dialog template.
    static constexpr int kIdWidthLabel = 22043;
    static constexpr int kIdHeightLabel = 22044;
    static constexpr int kIdWidth = 20330;
    static constexpr int kIdHeight = 20331;
    static constexpr int kIdWidthUnit = 20061;
    static constexpr int kIdHeightUnit = 20062;
    static constexpr int kIdAlignGroup = 22221;
    static constexpr int kIdAlignLeft = 22222;
    static constexpr int kIdAlignCenter = 22223;
    static constexpr int kIdAlignRight = 22224;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    // The corrections of the two fields.
    static constexpr UINT_PTR kWidthTimer = 100;
    static constexpr UINT_PTR kHeightTimer = 200;
    static constexpr UINT kCorrectionDelayMs = 1500;

    explicit CDlgPrev(platform::CWnd* parent);

    // Before DoModal; sizes in 1/1200 inch, dpi for the pixel unit.
    void SetUnit(int unit_id, int dpi);
    void SetMaximumSize(int width, int height);
    void SetMinimumSize(int width, int height);
    void SetCurrentSize(int width, int height);
    void SetAlignment(int alignment_id) { m_alignment = alignment_id; }

    // After OK: the size in 1/1200 inch and the alignment id.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetAlignment() const { return m_alignment; }

    // Whether the last dialog opened took whole numbers; shared by every
    // instance, as the unit is the user's for the whole session.
    static bool UsesWholeNumbers() { return s_whole_units; }
    // Tests start each case from real numbers.
    static void reset_shared_state() { s_whole_units = false; }

    BOOL OnInitDialog() override;
    // Both fields held to their limits, then the size in 1/1200 inch.
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Field {
        int control;
        UINT_PTR timer;
        double value;
        int whole;
        double minimum, maximum;
        int whole_minimum, whole_maximum;
        bool timer_running;
    };
    void set_texts();
    void on_edit_update(Field& field);
    void on_correction_timer(Field& field);
    // The field's text held to its limits and written back; the held value.
    double correct(Field& field);
    std::string read_text(const Field& field) const;
    void write_text(const Field& field, double value);

    static bool s_whole_units;

    int m_unit = 1031;
    int m_dpi = 100;
    int m_max_width = 0, m_max_height = 0;
    int m_min_width = 0, m_min_height = 0;
    int m_width = 0, m_height = 0;
    int m_alignment = kIdAlignCenter;
    std::string m_unit_name;
    Field m_width_field{kIdWidth, kWidthTimer, 0, 0, 0, 0, 0, 0, false};
    Field m_height_field{kIdHeight, kHeightTimer, 0, 0, 0, 0, 0, 0, false};
};
