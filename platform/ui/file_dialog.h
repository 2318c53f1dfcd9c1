// The file dialogs, open and save, answered by the responder (kind
// "FileDialog": the filter as text, the flags as style, the default
// extension as detail). A test or script queues the file a confirmed dialog
// picks, or acts inside its loop; a non-interactive run cancels.
// GetOpenFileNameA and GetSaveFileNameA run the dialog window of
// file_dialog_frame.h; CFileDialog (cfile_dialog.h) is the class layer's.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/win/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_EXPLORER 0x00080000
#define OFN_LONGNAMES 0x00200000

// Messages a child template sends to the dialog it sits in.
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

// Notifications (WM_NOTIFY with an OFNOTIFYA) the child template receives.
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)

// The standard controls of the dialog, by the ids child templates use.
#define chx1 0x0410
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460
#define cmb1 0x0470
#define cmb2 0x0471
#define edt1 0x0480

namespace platform {

namespace responder_kind {
inline constexpr char kFileDialog[] = "FileDialog";
// A choice a dialog offers beside its file (load over or append): the
// choices' texts joined by '|', the file as detail, answered with a text id.
inline constexpr char kFileDialogChoice[] = "FileDialogChoice";
}

// Queues the path the next confirmed (IDOK) file dialog returns: it is
// typed into the file name as a person would, then OK is pressed.
void file_dialog_script_path(std::string path);
void file_dialog_clear_paths();
// Takes the next queued path; false when none waits.
bool file_dialog_take_path(std::string* path);

struct OPENFILENAMEA;
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The dialog's record, in and out.
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;       // holds lpTemplateName
    LPCSTR lpstrFilter;        // description and pattern pairs, each NUL-ended, then an empty text
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;        // 1 for the first pair; in: shown at the start, out: the one chosen
    LPSTR lpstrFile;           // in: the initial name; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;      // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;         // null: "Open" or "Save As"
    DWORD Flags;
    WORD nFileOffset;          // out: where the name starts in lpstrFile
    WORD nFileExtension;       // out: where its extension starts, 0 for none
    LPCSTR lpstrDefExt;        // added to a name typed without an extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;     // the child template, with OFN_ENABLETEMPLATE
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN;
    LPSTR pszFile;
};

// Modal on the owner's thread. TRUE when a file was chosen; the record then
// holds its path, name offsets and filter index.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

// "Text|*.ext|Other|*.o||" (the class layer's form) as the record's
// NUL-separated pairs, and back, for the responder's log.
std::string filter_from_bars(const std::string& bars);
std::string filter_to_bars(LPCSTR pairs);

// True with *path set when the dialog was confirmed with a file; false when
// it was cancelled (or confirmed with no file queued).
bool ask_open_file_name(HWND owner, const std::string& filter, const std::string& default_extension,
                        DWORD flags, std::string* path);

}  // namespace platform
