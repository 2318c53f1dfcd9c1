// The file dialog's window: layout, the type list and file list, the CDM_*
// answers, the name checks of the OFN_* flags, and the modal run.
#include "platform/ui/file_dialog_frame.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/ui/control_state.h"
#include "platform/ui/gdi.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/modal_answer.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/ui_state.h"
#include "platform/win/files.h"
#include "platform/win/responder.h"

namespace platform {

namespace {

// The standard part of the client area; a child template goes below it.
constexpr int kWidth = 424;
constexpr int kStandardHeight = 232;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A colon as second character is enough, so "C:a.txt" counts as absolute and path_of leaves it as
// typed.
bool is_absolute(const std::string& name) {
    if (!name.empty() && is_separator(name[0]))
        return true;
    return name.size() >= 2 && name[1] == ':';
}

// Index of the first character after the last separator of either kind, 0 when there is none: 5
// for "C:\a\b.txt". The text before it is therefore the folder with its trailing separator, or
// empty.
size_t name_offset(const std::string& path) {
    const size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? 0 : last + 1;
}

// Where the extension of path's name starts (after its dot); npos for none.
size_t extension_offset(const std::string& path) {
    const size_t start = name_offset(path);
    const size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder, as in "a.b/c", and a dot at the very end has
    // nothing after it; both count as no extension.
    return dot == std::string::npos || dot < start || dot + 1 == path.size() ? std::string::npos : dot + 1;
}

// The failure value has every bit set, so it must be ruled out first or a missing path would test
// as a folder.
bool is_folder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The one extension of a pattern such as "*.tif"; empty for "*.*", "a*.b?"
// or several patterns.
std::string single_extension(const std::string& patterns) {
    // Something must follow the "*.", so the shortest pattern accepted has three characters.
    // Everything after it is taken: "*.tar.gz" gives "tar.gz".
    if (patterns.size() < 3 || patterns.compare(0, 2, "*.") != 0)
        return {};
    const std::string extension = patterns.substr(2);
    return extension.find_first_of("*?;") == std::string::npos ? extension : std::string();
}

// Empty parts are dropped, so "*.a;;*.b;" gives two patterns. Spaces around a part are kept.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            out.push_back(part);
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

std::string text_of(LPCSTR text) { return text != nullptr ? text : ""; }

std::string current_folder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

// Cuts the text to size - 1 characters and ends it with a NUL: "abcdef" in a buffer of 4 becomes
// "abc". A null buffer or a size of 0 is left alone, which lets fill_record pass an optional title
// buffer straight in.
void copy_out(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0)
        return;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The CDM_GET* answer: the size with its NUL; a short buffer gets nothing.
LRESULT answer_text(const std::string& text, WPARAM size, LPARAM buffer) {
    // The size is returned whether or not anything was copied, so a sender can ask with no buffer
    // first: "a.txt" answers 6.
    const LRESULT needed = static_cast<LRESULT>(text.size() + 1);
    if (buffer != 0 && static_cast<LRESULT>(size) >= needed)
        std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return needed;
}

}  // namespace

FileDialogFrame::FileDialogFrame(Kind kind, OPENFILENAMEA& ofn) : m_kind(kind), m_ofn(ofn) {
    // Reads two texts per turn, moving past each one's NUL, until the empty text that closes the
    // list. A null filter skips the loop and leaves no types.
    for (LPCSTR p = ofn.lpstrFilter; p != nullptr && *p != '\0';) {
        const std::string description = p;
        p += description.size() + 1;
        const std::string patterns = p;
        if (patterns.empty())
            break;  // a description without patterns ends the list
        p += patterns.size() + 1;
        m_filters.emplace_back(description, patterns);
    }
    m_default_extension = text_of(ofn.lpstrDefExt);
    // "*.HTM" and ".HTM" name the extension as well as "HTM".
    while (!m_default_extension.empty() && (m_default_extension[0] == '*' || m_default_extension[0] == '.'))
        m_default_extension.erase(0, 1);
    const std::string initial = ofn.lpstrFile != nullptr ? ofn.lpstrFile : "";
    // The starting folder is lpstrInitialDir, else the folder part of the initial name, else the
    // working directory. The part cut from the name keeps its trailing separator, which path_of
    // allows for.
    m_folder = text_of(ofn.lpstrInitialDir);
    if (m_folder.empty() && name_offset(initial) > 0)
        m_folder = initial.substr(0, name_offset(initial));
    if (m_folder.empty())
        m_folder = current_folder();
    // Also the caption of the message boxes in press_ok and of the request sent to the responder.
    m_title = ofn.lpstrTitle != nullptr && *ofn.lpstrTitle != '\0' ? ofn.lpstrTitle
                                                                   : (kind == Kind::Open ? "Open" : "Save As");
}

// The window goes before the font, because its controls still refer to the font they were given.
// After run has finished, the window is normally gone already and just the font is left to delete.
FileDialogFrame::~FileDialogFrame() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (m_font != nullptr)
        DeleteObject(m_font);
}

// For a child window the menu argument of CreateWindowExA carries the control id, which GetDlgItem
// later finds it by. The rect is in client coordinates. m_font must exist before the first call.
void FileDialogFrame::add_control(LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, int id) {
    HWND control = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, GetSafeHwnd(),
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
}

// Builds the window hidden and centred; run shows it. The wanted client size is grown by the frame
// first, so the fixed control positions below fit whatever the caption and borders measure.
BOOL FileDialogFrame::create() {
    RECT frame{0, 0, kWidth, kStandardHeight};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    if (!CreateEx(WS_EX_DLGMODALFRAME, "#32770", m_title.c_str(), style, RECT{x, y, x + w, y + h},
                  CWnd::FromHandle(m_ofn.hwndOwner), 0))
        return FALSE;
    m_font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    const bool open = m_kind == Kind::Open;
    add_control(WC_STATIC, open ? "Look in:" : "Save in:", 0, RECT{8, 11, 70, 27}, stc4);
    add_control(WC_STATIC, m_folder.c_str(), SS_NOPREFIX, RECT{74, 8, 416, 28}, cmb2);
    // The files of the chosen type: a click takes one as the name, a double
    // click opens it.
    add_control(WC_LISTBOX, "", WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY, RECT{8, 36, 416, 140}, lst1);
    add_control(WC_STATIC, "File name:", 0, RECT{8, 152, 88, 170}, stc3);
    // The field gets the name without its folder. That folder was used by the constructor if
    // lpstrInitialDir was empty.
    const std::string initial = m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "";
    add_control(WC_EDIT, initial.substr(name_offset(initial)).c_str(), WS_TABSTOP | ES_AUTOHSCROLL,
                RECT{92, 148, 316, 170}, edt1);
    add_control(WC_STATIC, open ? "Files of type:" : "Save as type:", 0, RECT{8, 180, 88, 198}, stc2);
    // The height past the field's is the dropped list's.
    add_control(WC_COMBOBOX, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{92, 176, 316, 296}, cmb1);
    HWND types = ::platform::GetDlgItem(GetSafeHwnd(), cmb1);
    for (const auto& filter : m_filters)
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.first.c_str()));
    // The clamp needs at least one type, since its upper bound would otherwise lie below its lower
    // one.
    if (!m_filters.empty()) {
        // nFilterIndex counts from 1 and the combo box from 0. With three types, 0 becomes 1 and 9
        // becomes 3. The corrected value is stored back because fill_file_list and press_ok read
        // the type from the record.
        const DWORD index = std::clamp<DWORD>(m_ofn.nFilterIndex, 1, static_cast<DWORD>(m_filters.size()));
        m_ofn.nFilterIndex = index;
        SendMessageA(types, CB_SETCURSEL, index - 1, 0);
    }
    add_control(WC_BUTTON, open ? "&Open" : "&Save", WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{328, 148, 416, 171}, IDOK);
    add_control(WC_BUTTON, "Cancel", WS_TABSTOP, RECT{328, 176, 416, 199}, IDCANCEL);
    add_control(WC_BUTTON, "Open as &read-only", WS_TABSTOP | BS_AUTOCHECKBOX, RECT{92, 204, 316, 222}, chx1);
    // The box is hidden rather than left out, as fill_record reads its state in either case. A
    // hidden box stays unchecked here even when OFN_READONLY came in.
    if (!open || (m_ofn.Flags & OFN_HIDEREADONLY))
        ::platform::ShowWindow(::platform::GetDlgItem(GetSafeHwnd(), chx1), SW_HIDE);
    else if (m_ofn.Flags & OFN_READONLY)
        SendMessageA(::platform::GetDlgItem(GetSafeHwnd(), chx1), BM_SETCHECK, BST_CHECKED, 0);
    // Comes last: it needs both the list box and the corrected filter index.
    fill_file_list();
    return TRUE;
}

// Puts the child template under the standard controls at its own size, then enlarges and recentres
// the dialog around it. A child of 500 by 100 makes the client area 500 by 332; a narrower one
// keeps the standard width.
void FileDialogFrame::adopt_child(HWND child) {
    m_child = child;
    if (child == nullptr)
        return;
    // The rectangle is in screen coordinates, so just its width and height are used.
    RECT r{};
    ::platform::GetWindowRect(child, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::platform::MoveWindow(child, 0, kStandardHeight, w, h, TRUE);
    ::platform::ShowWindow(child, SW_SHOW);
    RECT frame{0, 0, std::max(kWidth, w), kStandardHeight + h};
    AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    MoveWindow((GetSystemMetrics(SM_CXSCREEN) - fw) / 2, (GetSystemMetrics(SM_CYSCREEN) - fh) / 2, fw, fh, TRUE);
}

// Strips spaces at both ends, and spaces alone count as no name. Other characters, inner spaces
// included, stay.
std::string FileDialogFrame::typed_name() const {
    std::string name = ui_detail::window_text(::platform::GetDlgItem(GetSafeHwnd(), edt1));
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

// Joins a relative name to the current folder, using the separator the folder already uses:
// "C:\docs" gets a backslash, while "/home/a", a mix of both or a folder with neither gets a
// slash. Patterns go through here too, from fill_file_list.
std::string FileDialogFrame::path_of(const std::string& name) const {
    if (is_absolute(name) || m_folder.empty())
        return name;
    if (is_separator(m_folder.back()))
        return m_folder + name;
    const bool backslashes = m_folder.find('\\') != std::string::npos && m_folder.find('/') == std::string::npos;
    return m_folder + (backslashes ? "\\" : "/") + name;
}

// Lists the files of m_folder that match the chosen type, so it has to run again whenever the
// folder or the type changes. Without a valid type the list is simply emptied.
void FileDialogFrame::fill_file_list() {
    // With a type such as "*.txt;a*.*", a file that matches both patterns is listed once.
    std::set<std::string> names;  // sorted, each once
    const DWORD index = m_ofn.nFilterIndex;
    if (index >= 1 && index <= m_filters.size()) {
        for (const std::string& pattern : split(m_filters[index - 1].second, ';')) {
            WIN32_FIND_DATAA found{};
            // A pattern that matches nothing is skipped, and the remaining ones are still
            // searched.
            HANDLE find = FindFirstFileA(path_of(pattern).c_str(), &found);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.insert(found.cFileName);
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
    }
    HWND files = ::platform::GetDlgItem(GetSafeHwnd(), lst1);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : names)
        SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// Sends synchronously, so the notice may live on the stack. With no child the answer is 0, which
// press_ok takes as consent to CDN_FILEOK.
LRESULT FileDialogFrame::notify_child(UINT code) {
    if (m_child == nullptr)
        return 0;
    OFNOTIFYA notice{};
    notice.hdr.hwndFrom = GetSafeHwnd();
    notice.hdr.idFrom = 0;
    notice.hdr.code = code;
    notice.lpOFN = &m_ofn;
    return SendMessageA(m_child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

void FileDialogFrame::file_picked(bool open) {
    const HWND self = GetSafeHwnd();
    HWND files = ::platform::GetDlgItem(self, lst1);
    const LRESULT index = SendMessageA(files, LB_GETCURSEL, 0, 0);
    // A negative index means nothing is selected; the typed name then stays as it is.
    if (index < 0)
        return;
    const LRESULT length = SendMessageA(files, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // LB_GETTEXT writes a closing NUL, so the buffer is one longer than the text: 6 for a name of
    // 5. A length of LB_ERR is raised to 0 first. The resize below drops the NUL again.
    std::string name(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&name[0]));
    name.resize(std::strlen(name.c_str()));
    // The name goes through the edit field because press_ok reads it from there.
    SetWindowTextA(::platform::GetDlgItem(self, edt1), name.c_str());
    if (open)
        press_ok();
}

// The record and the file list are brought up to date before the child and the m_on_type_change
// callback hear of the change, so both see the new type.
void FileDialogFrame::type_changed() {
    const LRESULT selected = SendMessageA(::platform::GetDlgItem(GetSafeHwnd(), cmb1), CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return;
    m_ofn.nFilterIndex = static_cast<DWORD>(selected) + 1;
    fill_file_list();
    notify_child(CDN_TYPECHANGE);
    if (m_on_type_change)
        m_on_type_change();
}

// Writes the result into the record. False means lpstrFile is null or too short, and then nothing
// in the record has changed.
bool FileDialogFrame::fill_record(const std::string& path) {
    // The closing NUL needs room as well: a path of 10 characters takes an nMaxFile of at least
    // 11.
    if (m_ofn.lpstrFile == nullptr || m_ofn.nMaxFile <= path.size())
        return false;
    copy_out(path, m_ofn.lpstrFile, m_ofn.nMaxFile);
    const size_t name_at = name_offset(path);
    const size_t extension_at = extension_offset(path);
    // Both offsets count from the start of the whole path: "/tmp/a.txt" gives 5 for the name and 7
    // for the extension.
    m_ofn.nFileOffset = static_cast<WORD>(name_at);
    m_ofn.nFileExtension = static_cast<WORD>(extension_at == std::string::npos ? 0 : extension_at);
    copy_out(path.substr(name_at), m_ofn.lpstrFileTitle, m_ofn.nMaxFileTitle);
    const std::string extension = extension_at == std::string::npos ? std::string() : path.substr(extension_at);
    // Both flags are answers on the way out, so what the caller passed in is cleared before they
    // are set anew.
    m_ofn.Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT | OFN_READONLY);
    // Case does not matter: "TXT" matches "txt". With "txt" as default, a file saved as "a.csv"
    // sets the flag.
    if (!m_default_extension.empty() && !ui_detail::equal_ignoring_case(extension, m_default_extension.c_str()))
        m_ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    if (SendMessageA(::platform::GetDlgItem(GetSafeHwnd(), chx1), BM_GETCHECK, 0, 0) == BST_CHECKED)
        m_ofn.Flags |= OFN_READONLY;
    return true;
}

// Handles OK from the button, the Return key, a double click and the responder alike. True means
// the dialog has ended; false means it stays open, because the name was empty, opened a folder or
// was turned down.
bool FileDialogFrame::press_ok() {
    const HWND self = GetSafeHwnd();
    const std::string name = typed_name();
    if (name.empty())
        return false;
    std::string path = path_of(name);
    // Must come before the extension is added, or a folder typed as "docs" would be looked for as
    // "docs.txt".
    if (is_folder(path)) {
        // A folder typed as the name opens it.
        m_folder = path;
        SetWindowTextA(::platform::GetDlgItem(self, cmb2), m_folder.c_str());
        SetWindowTextA(::platform::GetDlgItem(self, edt1), "");
        fill_file_list();
        notify_child(CDN_FOLDERCHANGE);
        return false;
    }
    // The chosen type's extension wins over the default. With default "txt", "report" becomes
    // "report.csv" under "*.csv" and "report.txt" under "*.*". An empty default means no extension
    // is added, whatever the type.
    if (extension_offset(path) == std::string::npos && !m_default_extension.empty()) {
        const DWORD index = m_ofn.nFilterIndex;
        std::string extension = index >= 1 && index <= m_filters.size() ? single_extension(m_filters[index - 1].second)
                                                                          : std::string();
        path += "." + (extension.empty() ? m_default_extension : extension);
    }
    // Taken after the extension was added, so the messages name the file that would really be
    // used.
    const std::string shown = path.substr(name_offset(path));
    const std::string folder = path.substr(0, name_offset(path));
    const bool present = exists(path);
    if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !folder.empty() && !is_folder(folder)) {
        MessageBoxA(self, (path + "\nThe path does not exist.\nCheck the path and try again.").c_str(),
                    m_title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (m_kind == Kind::Open && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !present) {
        MessageBoxA(self, (shown + "\nFile not found.\nCheck the file name and try again.").c_str(),
                    m_title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (m_kind == Kind::Save && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && present &&
        MessageBoxA(self, (shown + " already exists.\nDo you want to replace it?").c_str(), m_title.c_str(),
                    MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    // When opening with OFN_FILEMUSTEXIST, a missing file has already been turned down above, so
    // this question is not asked then.
    if ((m_ofn.Flags & OFN_CREATEPROMPT) && !present &&
        MessageBoxA(self, (shown + "\nThis file does not exist.\nDo you want to create it?").c_str(),
                    m_title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The callback and then the child are asked after the built-in checks, and either can keep the
    // dialog open. The record is filled afterwards, so lpstrFile does not hold the new path while
    // they decide.
    if (m_refuse && m_refuse())
        return false;
    if (notify_child(CDN_FILEOK) != 0)
        return false;
    // The dialog ends even if the record cannot hold the path; m_chosen is then false and run
    // returns FALSE.
    m_chosen = fill_record(path);
    m_ended = true;
    return true;
}

// Looks at key presses meant for the dialog or a window inside it. True marks the message as
// handled.
bool FileDialogFrame::keys(MSG* msg) {
    const HWND self = GetSafeHwnd();
    if (msg->message != WM_KEYDOWN || (msg->hwnd != self && !IsChild(self, msg->hwnd)))
        return false;
    if (msg->wParam == VK_ESCAPE) {
        m_ended = true;
        return true;
    }
    if (msg->wParam != VK_RETURN)
        return false;
    // The key counts as handled even when press_ok keeps the dialog open.
    press_ok();
    return true;
}

LRESULT FileDialogFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND self = GetSafeHwnd();
    switch (msg) {
    case WM_COMMAND: {
        const HWND from = reinterpret_cast<HWND>(lParam);
        // The child's own commands climb here, and so do the ones handed to
        // it: neither is the dialog's.
        if (m_forwarding || (m_child != nullptr && (from == m_child || IsChild(m_child, from))))
            return 0;
        const int id = LOWORD(wParam);
        // OK and Cancel end here and are not passed to the child. Commands from the type list and
        // file list are acted on first and then forwarded below, so the child finds the dialog
        // already updated.
        if (id == IDOK && HIWORD(wParam) == BN_CLICKED) {
            press_ok();
            return 0;
        }
        if (id == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
            m_ended = true;
            return 0;
        }
        if (id == cmb1 && HIWORD(wParam) == CBN_SELCHANGE)
            type_changed();
        if (id == lst1 && (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK))
            file_picked(HIWORD(wParam) == LBN_DBLCLK);
        // A child template may watch the standard controls too.
        if (m_child != nullptr) {
            // If the child passes the command back up to its parent, this procedure is entered
            // again during the send; the flag makes that inner call return at once instead of
            // forwarding without end.
            m_forwarding = true;
            SendMessageA(m_child, WM_COMMAND, wParam, lParam);
            m_forwarding = false;
        }
        return 0;
    }
    case WM_CLOSE:
        // Marks the end and leaves the window standing; run destroys it once its loop has stopped.
        m_ended = true;
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case CDM_HIDECONTROL:
        ::platform::ShowWindow(::platform::GetDlgItem(self, static_cast<int>(wParam)), SW_HIDE);
        return 0;
    case CDM_SETCONTROLTEXT:
        SetWindowTextA(::platform::GetDlgItem(self, static_cast<int>(wParam)), reinterpret_cast<LPCSTR>(lParam));
        return 0;
    case CDM_GETSPEC:
        return answer_text(typed_name(), wParam, lParam);
    case CDM_GETFILEPATH:
        // This is the path as typed, before press_ok adds an extension. With an empty name it is
        // the folder with a separator: "/tmp/" for "/tmp".
        return answer_text(path_of(typed_name()), wParam, lParam);
    case CDM_GETFOLDERPATH:
        return answer_text(m_folder, wParam, lParam);
    case CDM_SETDEFEXT:
        // Null empties the default, and press_ok then adds no extension at all.
        m_default_extension = text_of(reinterpret_cast<LPCSTR>(lParam));
        return 0;
    default:
        return CWnd::WindowProc(msg, wParam, lParam);
    }
}

// Needs a successful create first, and returns FALSE at once without a window. The window is
// destroyed at the end, so another run needs another create.
BOOL FileDialogFrame::run() {
    const HWND self = GetSafeHwnd();
    if (self == nullptr)
        return FALSE;
    m_ended = false;
    m_chosen = false;
    {
        ModalLoop loop(m_ofn.hwndOwner, [this](MSG* msg) { return keys(msg); });
        ShowWindow(SW_SHOW);
        ::platform::SetFocus(::platform::GetDlgItem(self, edt1));
        // Sent before the loop starts, so the child can hide or rename controls before any key or
        // responder answer is handled.
        notify_child(CDN_INITDONE);
        ModalAnswer answer(
            responder_kind::kFileDialog,
            [this] {
                Request request;
                // The request describes the record as it stands when asked, with the filter turned
                // back into bars and the default extension as the caller gave it, not as the
                // constructor trimmed it.
                request.text = filter_to_bars(m_ofn.lpstrFilter);
                request.caption = m_title;
                request.style = m_ofn.Flags;
                request.owner = m_ofn.hwndOwner;
                request.detail = text_of(m_ofn.lpstrDefExt);
                request.default_answer = IDCANCEL;
                return request;
            },
            IDCANCEL,
            [this](int chosen) {
                if (chosen != IDOK) {
                    m_ended = true;
                    return;
                }
                // A queued path is put in the name field and confirmed like a typed one, so it
                // passes the same checks and prompts. With none queued, the name already in the
                // field is confirmed.
                std::string path;
                if (file_dialog_take_path(&path))
                    SetWindowTextA(::platform::GetDlgItem(GetSafeHwnd(), edt1), path.c_str());
                press_ok();
            },
            [this](int) { m_ended = true; });
        // The window may be destroyed from inside the loop, so its handle is tested too, and again
        // before DestroyWindow below.
        loop.run([&] { return m_ended || !IsWindow(self); }, [&] { return answer.turn(loop, self); });
    }
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    return m_chosen ? TRUE : FALSE;
}

}  // namespace platform
