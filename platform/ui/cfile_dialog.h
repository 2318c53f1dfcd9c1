// CFileDialog: the class layer's file dialog, open or save, over the
// dialog window of file_dialog_frame.h. With OFN_ENABLETEMPLATE the object
// is the child template placed under the standard controls: its
// OnInitDialog runs there, GetParent() is the dialog around it, and it
// hears of type changes (OnTypeChange) and of the name chosen
// (OnFileNameOK) while the dialog runs.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"

namespace platform {

class FileDialogFrame;

class CFileDialog : public CDialog {
public:
    // filter in the "Text|*.ext|...||" form; fileName the initial name.
    CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);
    ~CFileDialog() override;

    // IDOK with a file chosen, else IDCANCEL.
    INT_PTR DoModal();

    std::string GetPathName() const;   // folder and name
    std::string GetFileName() const;   // the name with its extension
    std::string GetFileExt() const;    // without the dot
    std::string GetFileTitle() const;  // the name without its extension
    // While the dialog runs (a child's handlers).
    std::string GetFolderPath() const;
    void HideControl(int id);
    void SetControlText(int id, LPCSTR text);
    void SetDefExt(LPCSTR extension);

    // The record as the dialog runs with it: callers adjust the flags,
    // the filter index, the initial folder, the title and the template.
    OPENFILENAMEA m_ofn;

protected:
    virtual void OnTypeChange();
    virtual BOOL OnFileNameOK();  // TRUE keeps the dialog open

private:
    bool m_open;
    std::string m_filter;  // NUL-separated pairs, as m_ofn points at
    std::string m_default_extension;
    char m_file[4096];
    char m_file_title[260];
    FileDialogFrame* m_frame = nullptr;  // while DoModal runs
};

}  // namespace platform
