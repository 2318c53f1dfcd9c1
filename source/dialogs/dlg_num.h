// CDlgNum: the modal dialog on template 370 in which the user types a scan
// frame's corner and size in the unit the user works in, keeps the two sizes
// in proportion with the lock, and sets the frame's angle by number or on a
// round dial. It only edits: the opener hands in the frame, its limits and
// angle, and takes back a checked rectangle in 1/1200 inch and an angle. The
// arithmetic lives in frame_numbers.h.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/win/types.h"

class CWndTools;

class CDlgNum : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 370;
    // Control ids of the dialog template.
    static constexpr int kIdPositionGroup = 24528;
    static constexpr int kIdSizeGroup = 24529;
    static constexpr int kIdRotateGroup = 22119;
    static constexpr int kIdX = 20580;
    static constexpr int kIdY = 20581;
    static constexpr int kIdAngle = 20582;
    static constexpr int kIdWidth = 20583;
    static constexpr int kIdHeight = 20584;
    static constexpr int kIdDial = 20585;
    static constexpr int kIdUnitX = 20586;
    static constexpr int kIdUnitY = 20587;
    static constexpr int kIdUnitWidth = 20588;
    static constexpr int kIdUnitHeight = 20589;
    static constexpr int kIdLockPlace = 20013;
    static constexpr int kIdLock = 20573;
    static constexpr int kIdWidthLabel = 22043;
    static constexpr int kIdHeightLabel = 22044;
    static constexpr int kIdAngleLabel = 22082;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    // The lock button's pictures: the links joined, and apart.
    static constexpr UINT kLockedBitmap = 311;
    static constexpr UINT kUnlockedBitmap = 268;

    explicit CDlgNum(platform::CWnd* parent);
    ~CDlgNum() override;

    // Before DoModal; lengths in 1/1200 inch from the scan area's origin.
    void SetFrameRect(RECT frame) { m_frame = frame; }
    // Only the minimum's width and height count.
    void SetBounds(RECT minimum, RECT bounds);
    void SetAngle(float degrees) { m_angle = degrees; }
    void EnableAngle(int enable) { m_angle_enabled = enable != 0; }
    void SetLocked(int locked) { m_locked = locked != 0; }
    // 0 inch, 1 cm, 2 mm, 3 pica, 4 point, 5 pixel.
    void SetUnit(int unit) { m_unit = unit; }
    // The job's resolution, for the pixel unit.
    void set_resolution(int dpi) { m_dpi = dpi; }

    // After IDOK: the checked, unturned rectangle, the angle (0 up to 360;
    // 0 whenever the angle could not be changed) and the lock.
    RECT GetFrameRect() const { return m_frame; }
    float GetAngle() const { return m_angle; }
    int GetLocked() const { return m_locked ? 1 : 0; }

    // The lock as the user last left it with OK, for the opener that keeps
    // it from one opening to the next; on before the first time.
    static bool remembered_lock() { return s_remembered_lock; }
    static void remember_lock(bool locked) { s_remembered_lock = locked; }
    // Tests start each case from the first opening.
    static void reset_shared_state() { s_remembered_lock = true; }

    BOOL OnInitDialog() override;
    // The first failed check is shown and the dialog stays open.
    void OnOK() override;

    // The dial line from the square's centre to point (dial space), drawn
    // so that drawing it again erases it.
    static void DrawDialLine(platform::CDC* dc, const RECT& square, POINT point);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void set_texts();
    void set_lock_pictures();
    void show_length(int id, int length_1200);
    std::string read_text(int id, int characters) const;
    // Filters the field's text and writes it back when anything went.
    std::string filter_field(int id);
    void on_angle_update();
    void on_side_update(int id);
    void keep_proportion(int typed_id);
    void toggle_lock();
    void write_angle(float degrees);
    void SetDialAngle(float degrees);
    // The pointer (client pixels) in dial space; false on the centre.
    bool turn_to(POINT client);
    void on_paint();
    void on_left_down(POINT client);
    void on_mouse_move(POINT client);
    void on_left_up();

    static bool s_remembered_lock;

    std::unique_ptr<CWndTools> m_lock_button;
    bool m_locked = false;
    bool m_dragging = false;
    bool m_angle_enabled = true;
    POINT m_dial_point{0, 0};  // (0, 0) until placed
    bool m_initialised = false;
    RECT m_frame{0, 0, 0, 0};
    RECT m_bounds{0, 0, 0, 0};
    RECT m_minimum{0, 0, 0, 0};
    int m_unit = 0;
    int m_dpi = 0;
    float m_angle = 0.0f;
    RECT m_square{0, 0, 0, 0};  // the dial, client pixels
};
