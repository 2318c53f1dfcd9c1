// A job's output size: width and height in a unit, whether the aspect ratio
// is locked and which dimension the user typed. Read and written as one
// compound value by the typed ini functions (ini_values.h).
#pragma once

#include "platform/win/types.h"

class CScaleInfo {
public:
    // Unit codes of CUnitValue: 0 inch .. 5 pixel, 6 percent.
    static constexpr int kUnitPercent = 6;

    CScaleInfo() { SetDefaults(); }
    CScaleInfo(const CScaleInfo& other) = default;
    CScaleInfo& operator=(const CScaleInfo& other) = default;
    virtual ~CScaleInfo() = default;

    // Locked, 100 % by 100 %, the width as the master dimension.
    void SetDefaults();
    CScaleInfo& Assign(const CScaleInfo& other) { return *this = other; }
    // False exactly for 100 % by 100 %: any other size changes the output.
    BOOL IsActive() const;

    bool operator==(const CScaleInfo& other) const;
    bool operator!=(const CScaleInfo& other) const { return !(*this == other); }

    CScaleInfo& SetLocked(int locked) { m_locked = locked; return *this; }
    CScaleInfo& SetWidth(float width) { m_width = width; return *this; }
    CScaleInfo& SetHeight(float height) { m_height = height; return *this; }
    CScaleInfo& SetUnit(int unit) { m_unit = unit; return *this; }
    CScaleInfo& SetYMaster(int height_master) { m_height_master = height_master; return *this; }
    int GetLocked() const { return m_locked; }
    BOOL IsLocked() const { return m_locked != 0; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    int GetUnit() const { return m_unit; }
    int GetYMaster() const { return m_height_master; }

private:
    int m_locked = 1;
    float m_width = 100.0f;
    float m_height = 100.0f;
    int m_unit = kUnitPercent;
    int m_height_master = 0;
};
