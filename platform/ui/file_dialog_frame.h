// The file dialog's window: the folder, the files of the chosen type, the
// file name, the type list, OK and Cancel, and an optional child template
// placed under them. It answers the CDM_* messages of the child, tells the
// child CDN_INITDONE, CDN_TYPECHANGE and CDN_FILEOK, checks the chosen name
// as the OFN_* flags ask, and runs modally (modal_loop.h), answered by the
// responder in tests. GetOpenFileNameA and CFileDialog both run it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/file_dialog.h"

namespace platform {

class FileDialogFrame : public CWnd {
public:
    enum class Kind { Open, Save };
    FileDialogFrame(Kind kind, OPENFILENAMEA& ofn);
    ~FileDialogFrame() override;

    // The window and its standard controls, owned by the record's owner.
    BOOL create();
    // Places the child template's window (already a child of this one)
    // under the standard controls, grows to hold it and sends it its
    // notifications from now on. Null for none.
    void adopt_child(HWND child);
    // Runs modally until OK finds an acceptable name or Cancel. TRUE when a
    // file was chosen; the record then holds it. The window is gone after.
    BOOL run();
    // Asked before a name is accepted; true refuses it (the dialog stays).
    void set_file_ok_check(std::function<bool()> refuse) { m_refuse = std::move(refuse); }
    // Called on each change of type, after the record's filter index moved.
    void set_type_change_handler(std::function<void()> handler) { m_on_type_change = std::move(handler); }

    // What the dialog shows now.
    std::string folder() const { return m_folder; }
    std::string typed_name() const;
    std::string path_of(const std::string& name) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void add_control(LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, int id);
    void fill_file_list();
    void type_changed();
    // A name chosen in the file list goes to the name field; open presses OK.
    void file_picked(bool open);
    LRESULT notify_child(UINT code);
    // OK: the name checked as the flags ask; true when the dialog ends.
    bool press_ok();
    bool keys(MSG* msg);
    bool fill_record(const std::string& path);

    Kind m_kind;
    OPENFILENAMEA& m_ofn;
    std::vector<std::pair<std::string, std::string>> m_filters;  // description, patterns
    std::string m_folder;
    std::string m_default_extension;
    std::string m_title;
    HWND m_child = nullptr;
    HFONT m_font = nullptr;
    std::function<bool()> m_refuse;
    std::function<void()> m_on_type_change;
    bool m_ended = false;
    bool m_chosen = false;
    bool m_forwarding = false;
};

}  // namespace platform
