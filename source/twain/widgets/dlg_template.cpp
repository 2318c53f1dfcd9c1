#include "source/twain/widgets/dlg_template.h"

#include <cstring>

#include "platform/ui/resources.h"

namespace {

constexpr WORD kOrdinalMarker = 0xFFFF;
constexpr DWORD kSetFont = 0x40;        // DS_SETFONT
constexpr size_t kHeaderWords = 9;      // DLGTEMPLATE: 18 bytes
constexpr size_t kItemHeaderWords = 9;  // DLGITEMTEMPLATE: 18 bytes

// Little-endian fields of a word array.
DWORD dword_at(const WORD* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 16);
}

}  // namespace

int CTemplateName::Parse(const WORD** cursor, const WORD* end) {
    const WORD* p = *cursor;
    if (p >= end)
        return 0;
    size_t length = 0;
    if (p[0] == kOrdinalMarker) {
        length = 2;
        if (end - p < 2)
            return 0;
    } else {
        while (p + length < end && p[length] != 0)
            ++length;
        if (p + length >= end)  // no terminator inside the resource
            return 0;
        ++length;
    }
    m_data.assign(p, p + length);
    *cursor = p + length;
    return static_cast<int>(length);
}

int CTemplateName::GetOrdinal() const {
    return m_data.size() == 2 && m_data[0] == kOrdinalMarker ? m_data[1] : 0;
}

void CDlgTemplate::Clear() {
    m_style = 0;
    m_exStyle = 0;
    m_count = 0;
    m_x = m_y = m_cx = m_cy = 0;
    m_menu = CTemplateName();
    m_class = CTemplateName();
    m_title = CTemplateName();
    m_face = CTemplateName();
    m_hasFont = 0;
    m_pointSize = 0;
    m_items.clear();
}

BOOL CDlgTemplate::Load(const char* resource) {
    const HINSTANCE module = platform::AfxGetInstanceHandle();
    HRSRC found = platform::FindResourceA(module, resource, RT_DIALOG);
    if (found == nullptr)
        return 0;
    HGLOBAL loaded = platform::LoadResource(module, found);
    const void* bytes = platform::LockResource(loaded);
    if (bytes == nullptr)
        return 0;
    const BOOL ok = LoadBytes(bytes, platform::SizeofResource(module, found));
    platform::FreeResource(loaded);
    return ok;
}

BOOL CDlgTemplate::LoadBytes(const void* bytes, size_t size) {
    Clear();
    // Work on an aligned copy of whole words; an odd last byte is not part
    // of any field.
    std::vector<WORD> words(size / 2);
    if (!words.empty())
        std::memcpy(words.data(), bytes, words.size() * 2);
    const WORD* p = words.data();
    const WORD* end = p + words.size();
    if (words.size() < kHeaderWords)
        return 0;
    m_style = dword_at(p);
    m_exStyle = dword_at(p + 2);
    m_count = p[4];
    m_x = static_cast<short>(p[5]);
    m_y = static_cast<short>(p[6]);
    m_cx = static_cast<short>(p[7]);
    m_cy = static_cast<short>(p[8]);
    p += kHeaderWords;
    size_t counter = kHeaderWords;
    auto field = [&](CTemplateName& name) {
        const int n = name.Parse(&p, end);
        counter += static_cast<size_t>(n);
        return n > 0;
    };
    if (!field(m_menu) || !field(m_class) || !field(m_title)) {
        Clear();
        return 0;
    }
    if (m_style & kSetFont) {
        if (p >= end) {
            Clear();
            return 0;
        }
        m_hasFont = 1;
        m_pointSize = *p++;
        ++counter;
        if (!field(m_face)) {
            Clear();
            return 0;
        }
    }
    for (WORD i = 0; i < m_count; ++i) {
        if (counter % 2 != 0) {  // items start on 4-byte boundaries
            ++p;
            ++counter;
        }
        if (p > end || static_cast<size_t>(end - p) < kItemHeaderWords) {
            Clear();  // more items counted than the resource holds
            return 0;
        }
        auto item = std::make_unique<CDlgTemplateItem>();
        item->style = dword_at(p);
        item->exStyle = dword_at(p + 2);
        item->x = static_cast<short>(p[4]);
        item->y = static_cast<short>(p[5]);
        item->cx = static_cast<short>(p[6]);
        item->cy = static_cast<short>(p[7]);
        item->id = p[8];
        p += kItemHeaderWords;
        counter += kItemHeaderWords;
        if (!field(item->windowClass) || !field(item->title) || !field(item->creationData)) {
            Clear();
            return 0;
        }
        m_items.push_back(std::move(item));
    }
    return 1;
}

BOOL CDlgTemplate::GetTemplateRect(platform::CRect* out) const {
    if (out != nullptr)
        out->SetRect(m_x, m_y, m_x + m_cx, m_y + m_cy);
    return 1;
}

BOOL CDlgTemplate::FindItemRect(int id, platform::CRect* out) const {
    for (const auto& item : m_items) {
        if (item->id != id)
            continue;
        if (out != nullptr)
            out->SetRect(item->x, item->y, item->x + item->cx, item->y + item->cy);
        return 1;
    }
    return 0;
}

BOOL CDlgTemplate::MapItemRect(int id, platform::CRect* out, const platform::CRect* window) const {
    platform::CRect item;
    if (out == nullptr || window == nullptr || !FindItemRect(id, &item))
        return 0;
    platform::CRect t;
    GetTemplateRect(&t);
    if (t.Width() == 0 || t.Height() == 0)
        return 0;  // an empty template scales nothing
    out->left = (item.left - t.left) * window->Width() / t.Width() + window->left;
    out->top = (item.top - t.top) * window->Height() / t.Height() + window->top;
    out->right = item.Width() * window->Width() / t.Width() + out->left;
    out->bottom = item.Height() * window->Height() / t.Height() + out->top;
    return 1;
}
