#include "source/twain/common/scale_info.h"

void CScaleInfo::SetDefaults() {
    m_locked = 1;
    m_width = 100.0f;
    m_height = 100.0f;
    m_unit = kUnitPercent;
    m_height_master = 0;
}

BOOL CScaleInfo::IsActive() const {
    return !(m_unit == kUnitPercent && m_width == 100.0f && m_height == 100.0f);
}

bool CScaleInfo::operator==(const CScaleInfo& other) const {
    return m_locked == other.m_locked && m_width == other.m_width &&
           m_height == other.m_height && m_unit == other.m_unit &&
           m_height_master == other.m_height_master;
}
