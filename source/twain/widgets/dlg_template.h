// CDlgTemplate: a DIALOG resource read as a layout. The header, then every
// item's rectangle by control id, and an item's rectangle scaled from the
// template onto a window of another size. Reading is bounded by the
// resource's size, so a damaged template is refused rather than overrun.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/win/types.h"

// One sz-or-ordinal field: a NUL-ended UTF-16 string, or 0xFFFF and a value.
class CTemplateName {
public:
    CTemplateName() = default;
    virtual ~CTemplateName() = default;

    // Copies the field at *cursor, moving the cursor past it. end bounds
    // the read: 0 (nothing moved) when the field does not end before it.
    int Parse(const WORD** cursor, const WORD* end);
    int GetOrdinal() const;
    int GetLength() const { return static_cast<int>(m_data.size()); }
    const std::vector<WORD>& words() const { return m_data; }

private:
    std::vector<WORD> m_data;
};

struct CDlgTemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    CTemplateName windowClass;
    CTemplateName title;
    CTemplateName creationData;
};

class CDlgTemplate {
public:
    CDlgTemplate() = default;
    virtual ~CDlgTemplate() = default;

    // 1 when the template was found and read whole; 0, leaving the template
    // empty, when it is missing, truncated or counts more items than it holds.
    BOOL Load(const char* resource);
    BOOL LoadById(UINT id) { return Load(MAKEINTRESOURCEA(id)); }
    // Reads template bytes directly (the resource form without the lookup).
    BOOL LoadBytes(const void* bytes, size_t size);

    BOOL GetTemplateRect(platform::CRect* out) const;
    BOOL FindItemRect(int id, platform::CRect* out) const;
    BOOL MapItemRect(int id, platform::CRect* out, const platform::CRect* window) const;

    DWORD style() const { return m_style; }
    WORD item_count() const { return m_count; }
    BOOL has_font() const { return m_hasFont; }
    WORD point_size() const { return m_pointSize; }
    const CTemplateName& title() const { return m_title; }
    const CTemplateName& face() const { return m_face; }
    const std::vector<std::unique_ptr<CDlgTemplateItem>>& items() const { return m_items; }

private:
    void Clear();

    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    WORD m_count = 0;
    short m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    CTemplateName m_menu;
    CTemplateName m_class;
    CTemplateName m_title;
    CTemplateName m_face;
    BOOL m_hasFont = 0;
    WORD m_pointSize = 0;
    std::vector<std::unique_ptr<CDlgTemplateItem>> m_items;
};
