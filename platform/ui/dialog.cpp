// Dialogs from templates: layout through the dialog font's base units,
// modal runs through the responder, and the dialog keys (Return presses the
// default button, Escape cancels).
#include "platform/ui/dialog.h"

#include <cstring>
#include <strings.h>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/modal_answer.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui_state.h"
#include "platform/win/responder.h"

namespace platform {

namespace {

// --- Template reading: bounded, as the layout reader is. ---------------

struct Reader {
    const unsigned char* p;
    size_t size;
    size_t pos = 0;
    bool ok = true;
    WORD u16() {
        if (size - pos < 2) {
            ok = false;
            return 0;
        }
        const WORD v = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return v;
    }
    DWORD u32() {
        const DWORD lo = u16();
        return lo | (static_cast<DWORD>(u16()) << 16);
    }
    // sz-or-ordinal: returns the text (an ordinal as "#n").
    std::string name(WORD* ordinal = nullptr) {
        WORD first = u16();
        if (!ok)
            return {};
        if (first == 0xFFFF) {
            const WORD v = u16();
            if (ordinal != nullptr)
                *ordinal = v;
            return "#" + std::to_string(v);
        }
        std::string s;
        while (ok && first != 0) {
            s += static_cast<char>(first < 256 ? first : '?');
            first = u16();
        }
        return s;
    }
    void align4() {
        pos = (pos + 3) & ~size_t{3};
        if (pos > size)
            ok = false;
    }
};

struct ItemSpec {
    DWORD style, ex_style;
    short x, y, cx, cy;
    WORD id;
    std::string cls, title;
};

struct DialogSpec {
    DWORD style = 0, ex_style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string title;
    int points = 8;
    std::vector<ItemSpec> items;
};

bool read_template(UINT id, DialogSpec& out) {
    HRSRC r = FindResourceA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), RT_DIALOG);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, r)));
    if (bytes == nullptr)
        return false;
    Reader rd{bytes, SizeofResource(nullptr, r)};
    out.style = rd.u32();
    out.ex_style = rd.u32();
    const WORD count = rd.u16();
    out.x = static_cast<short>(rd.u16());
    out.y = static_cast<short>(rd.u16());
    out.cx = static_cast<short>(rd.u16());
    out.cy = static_cast<short>(rd.u16());
    rd.name();
    rd.name();
    out.title = rd.name();
    if (out.style & DS_SETFONT) {
        out.points = rd.u16();
        rd.name();
    }
    for (WORD i = 0; i < count && rd.ok; ++i) {
        rd.align4();
        ItemSpec item{};
        item.style = rd.u32();
        item.ex_style = rd.u32();
        item.x = static_cast<short>(rd.u16());
        item.y = static_cast<short>(rd.u16());
        item.cx = static_cast<short>(rd.u16());
        item.cy = static_cast<short>(rd.u16());
        item.id = rd.u16();
        WORD ordinal = 0;
        item.cls = rd.name(&ordinal);
        if (ordinal == 0x80) item.cls = "Button";
        if (ordinal == 0x81) item.cls = "Edit";
        if (ordinal == 0x82) item.cls = "Static";
        if (ordinal == 0x83) item.cls = "ListBox";
        if (ordinal == 0x84) item.cls = "ScrollBar";
        if (ordinal == 0x85) item.cls = "ComboBox";
        item.title = rd.name();
        const WORD extra = rd.u16();
        if (extra > rd.size - std::min(rd.pos, rd.size))
            rd.ok = false;
        rd.pos += extra;
        if (rd.ok)
            out.items.push_back(item);
    }
    return rd.ok;
}

std::string class_name(HWND hwnd) {
    char name[64];
    return GetClassNameA(hwnd, name, sizeof name) > 0 ? std::string(name) : std::string();
}

}  // namespace

// --- CDialog. ------------------------------------------------------------

SIZE dialog_base_units(int point_size) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int pixels = -(point_size * 96 + 36) / 72;
    HFONT font = CreateFontA(pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    const char sample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32A(dc, sample, 52, &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return SIZE{(size.cx / 26 + 1) / 2, size.cy > 0 ? size.cy : 13};
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_template(templateId), m_parent(parent) {}

CDialog::~CDialog() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (m_font != nullptr)
        DeleteObject(m_font);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_template = templateId;
    if (parent != nullptr)
        m_parent = parent;
    DialogSpec spec;
    if (!read_template(templateId, spec))
        return FALSE;
    const SIZE base = dialog_base_units(spec.points);
    auto px = [](int units, int base_units, int divisor) { return units * base_units / divisor; };
    if (m_font == nullptr)
        m_font = CreateFontA(-(spec.points * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                             "MS Sans Serif");
    RECT client{0, 0, px(spec.cx, base.cx, 4), px(spec.cy, base.cy, 8)};
    const DWORD style = (spec.style & ~WS_VISIBLE) & ~static_cast<DWORD>(0xFFFF);
    AdjustWindowRectEx(&client, style, FALSE, spec.ex_style);
    const RECT rect{px(spec.x, base.cx, 4), px(spec.y, base.cy, 8),
                    px(spec.x, base.cx, 4) + client.right - client.left,
                    px(spec.y, base.cy, 8) + client.bottom - client.top};
    if (!CreateEx(spec.ex_style, "#32770", spec.title.c_str(), style, rect, m_parent, 0))
        return FALSE;
    for (const ItemSpec& item : spec.items) {
        CreateWindowExA(item.ex_style, item.cls.c_str(), item.title.c_str(), item.style | WS_CHILD,
                        px(item.x, base.cx, 4), px(item.y, base.cy, 8), px(item.cx, base.cx, 4),
                        px(item.cy, base.cy, 8), GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), nullptr, nullptr);
    }
    SendMessage(WM_INITDIALOG, 0, 0);
    if (spec.style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    const HWND self = GetSafeHwnd();
    if (msg == nullptr || msg->message != WM_KEYDOWN || self == nullptr ||
        (msg->hwnd != self && !::platform::IsChild(self, msg->hwnd)))
        return FALSE;
    // A control that asks for the key keeps it: a dropped combo box's list
    // takes Return and Escape.
    if (msg->hwnd != self &&
        (SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) & DLGC_WANTMESSAGE))
        return FALSE;
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    if (msg->wParam != VK_RETURN)
        return FALSE;
    // A multi-line edit keeps its Return.
    if (msg->hwnd != self && (GetWindowLongPtrA(msg->hwnd, GWL_STYLE) & ES_MULTILINE)) {
        if (ui_detail::equal_ignoring_case(WC_EDIT, class_name(msg->hwnd).c_str()))
            return FALSE;
    }
    // The default button answers Return; without one, IDOK does.
    int id = IDOK;
    for (HWND child : ui_detail::children_of(self)) {
        if ((GetWindowLongPtrA(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            ui_detail::equal_ignoring_case(WC_BUTTON, class_name(child).c_str())) {
            if (!::platform::IsWindowEnabled(child))
                return TRUE;
            id = ::platform::GetDlgCtrlID(child);
            break;
        }
    }
    SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(::platform::GetDlgItem(self, id)));
    return TRUE;
}

std::string CDialog::describe() const {
    std::string out;
    for (HWND child : ui_detail::children_of(GetSafeHwnd())) {
        if (!platform::IsWindowVisible(child))
            continue;
        std::string text = ui_detail::window_text(child);
        // A password edit is logged as its mask, never its text.
        char cls[16] = "";
        GetClassNameA(child, cls, sizeof cls);
        if (strcasecmp(cls, WC_EDIT) == 0) {
            const auto mask = static_cast<char>(SendMessageA(child, EM_GETPASSWORDCHAR, 0, 0));
            if (mask != 0)
                text.assign(text.size(), mask);
        }
        if (!text.empty())
            out += text + "\n";
    }
    return out;
}

INT_PTR CDialog::DoModal() {
    if (!Create(m_template, m_parent))
        return -1;
    const HWND self = GetSafeHwnd();
    HWND owner = m_parent != nullptr ? m_parent->GetSafeHwnd() : nullptr;
    m_modal = true;
    m_ended = false;
    {
        ModalLoop loop(owner, [this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; });
        ShowWindow(SW_SHOW);
        ModalAnswer answer(
            responder_kind::kDialog,
            [this, owner] {
                char caption[256] = "";
                GetWindowText(caption, sizeof caption);
                Request request;
                request.text = describe();
                request.caption = caption;
                request.owner = owner;
                request.detail = std::to_string(m_template);
                request.default_answer = IDOK;
                return request;
            },
            IDCANCEL,
            [this](int chosen) {
                if (chosen == IDOK)
                    OnOK();
                else if (chosen == IDCANCEL)
                    OnCancel();
                else
                    EndDialog(chosen);
            },
            [this](int chosen) { EndDialog(chosen); });
        loop.run([&] { return m_ended || !::platform::IsWindow(self); }, [&] { return answer.turn(loop, self); });
        if (!m_ended)
            m_result = IDCANCEL;  // a quit, or the window destroyed under the run
    }
    m_modal = false;
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_modal && GetSafeHwnd() != nullptr)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG)
        return OnInitDialog();
    if (msg == 0x0031)  // WM_GETFONT
        return reinterpret_cast<LRESULT>(m_font);
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if ((id == IDOK || id == IDCANCEL) && code == BN_CLICKED) {
        if (handlerInfo == nullptr) {
            if (id == IDOK)
                OnOK();
            else
                OnCancel();
        }
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, extra, handlerInfo);
}

}  // namespace platform
