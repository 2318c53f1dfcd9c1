// CFileDialog and the plain calls GetOpenFileNameA and GetSaveFileNameA:
// each builds the dialog window, places the child template and runs it.
#include "platform/ui/cfile_dialog.h"

#include <cstring>

#include "platform/ui/file_dialog_frame.h"
#include "platform/win/responder.h"

namespace platform {

namespace {

// Runs the open and save dialogs, for plain callers and for the class, over a FileDialogFrame on
// the stack. Both routes create the frame, create a child from the caller's template if one is
// given, hand it to the frame and then run the frame's loop. The class route also connects its
// virtual handlers and keeps m_frame set during the run, which is what lets the control methods
// work. The chosen path is read back from m_file, and the name, extension and title are cut from
// it on demand.
UINT child_template(const OPENFILENAMEA& ofn) {
    if (!(ofn.Flags & OFN_ENABLETEMPLATE) || ofn.lpTemplateName == nullptr)
        return 0;
    // A resource number travels in the pointer itself, as MAKEINTRESOURCE makes it. Anything above
    // 0xFFFF is a real string pointer and gives 0, meaning no child.
    const auto value = reinterpret_cast<uintptr_t>(ofn.lpTemplateName);
    return value <= 0xFFFF ? static_cast<UINT>(value) : 0;  // templates are known by number
}

BOOL run_plain(FileDialogFrame::Kind kind, OPENFILENAMEA* ofn) {
    if (ofn == nullptr)
        return FALSE;
    // Declared before the child so that it is destroyed after it: the child holds a pointer to
    // this frame.
    FileDialogFrame frame(kind, *ofn);
    if (!frame.create())
        return FALSE;
    // FIXME: a hook procedure (OFN_ENABLEHOOK) is not called; the class
    // layer's handlers take its place.
    CDialog child(0, &frame);
    if (const UINT id = child_template(*ofn); id != 0) {
        if (!child.Create(id, &frame))
            return FALSE;
        frame.adopt_child(child.GetSafeHwnd());
    }
    return frame.run();
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    return run_plain(FileDialogFrame::Kind::Open, ofn);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
    return run_plain(FileDialogFrame::Kind::Save, ofn);
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : CDialog(0, parent), m_ofn{}, m_open(openFileDialog != FALSE) {
    m_file[0] = '\0';
    m_file_title[0] = '\0';
    if (fileName != nullptr) {
        // strncpy adds no NUL when the name fills the space, so the last byte is set by hand.
        // Names over 4095 characters are cut.
        std::strncpy(m_file, fileName, sizeof m_file - 1);
        m_file[sizeof m_file - 1] = '\0';
    }
    if (filter != nullptr)
        m_filter = filter_from_bars(filter);
    if (defExt != nullptr)
        m_default_extension = defExt;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    m_ofn.hInstance = AfxGetInstanceHandle();
    // The record points into this object's own strings and buffers, so it is filled after them,
    // and m_filter and m_default_extension must not change later. A missing filter stays null
    // instead of pointing at an empty string.
    m_ofn.lpstrFilter = filter != nullptr ? m_filter.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_file;
    m_ofn.nMaxFile = sizeof m_file;
    m_ofn.lpstrFileTitle = m_file_title;
    m_ofn.nMaxFileTitle = sizeof m_file_title;
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = defExt != nullptr ? m_default_extension.c_str() : nullptr;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    FileDialogFrame frame(m_open ? FileDialogFrame::Kind::Open : FileDialogFrame::Kind::Save, m_ofn);
    if (!frame.create())
        return IDCANCEL;
    // Set before the child is created, because OnInitDialog runs during Create and may already
    // call HideControl or SetControlText. The frame is local, so each later way out clears the
    // pointer again.
    m_frame = &frame;
    frame.set_type_change_handler([this] { OnTypeChange(); });
    frame.set_file_ok_check([this] { return OnFileNameOK() != FALSE; });
    if (const UINT id = child_template(m_ofn); id != 0) {
        if (!Create(id, &frame)) {
            m_frame = nullptr;
            return IDCANCEL;
        }
        frame.adopt_child(GetSafeHwnd());
    }
    const BOOL chosen = frame.run();
    m_frame = nullptr;
    return chosen ? IDOK : IDCANCEL;
}

std::string CFileDialog::GetPathName() const {
    return m_file;
}

std::string CFileDialog::GetFileName() const {
    const std::string path = m_file;
    // Either slash ends the folder part: "docs/a.txt" gives "a.txt", and a path without one is
    // returned whole.
    const size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string CFileDialog::GetFileExt() const {
    const std::string name = GetFileName();
    // The last dot counts: "a.tar.gz" gives "gz", and a name without a dot gives "".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const {
    const std::string name = GetFileName();
    // Without a dot rfind gives npos and substr keeps the whole name; "a.tar.gz" gives "a.tar".
    return name.substr(0, name.rfind('.'));
}

std::string CFileDialog::GetFolderPath() const {
    return m_frame != nullptr ? m_frame->folder() : std::string();
}

void CFileDialog::HideControl(int id) {
    // Outside DoModal there is no dialog to change, so the call does nothing, as with the two
    // setters below.
    if (m_frame != nullptr)
        m_frame->SendMessage(CDM_HIDECONTROL, static_cast<WPARAM>(id), 0);
}

void CFileDialog::SetControlText(int id, LPCSTR text) {
    if (m_frame != nullptr)
        m_frame->SendMessage(CDM_SETCONTROLTEXT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text));
}

void CFileDialog::SetDefExt(LPCSTR extension) {
    if (m_frame != nullptr)
        m_frame->SendMessage(CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(extension));
}

void CFileDialog::OnTypeChange() {}

BOOL CFileDialog::OnFileNameOK() {
    return FALSE;
}

}  // namespace platform
