// The open-file dialog, answered by the responder (kind "FileDialog": the
// filter as text, the default extension as detail). A test or script queues
// the file a confirmed dialog picks; a non-interactive run cancels.
#pragma once

#include <string>

#include "platform/win/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

namespace platform {

namespace responder_kind {
inline constexpr char kFileDialog[] = "FileDialog";
// A choice a dialog offers beside its file (load over or append): the
// choices' texts joined by '|', the file as detail, answered with a text id.
inline constexpr char kFileDialogChoice[] = "FileDialogChoice";
}

// Queues the path the next confirmed (IDOK) open-file dialog returns.
void file_dialog_script_path(std::string path);
void file_dialog_clear_paths();

// True with *path set when the dialog was confirmed with a file; false when
// it was cancelled (or confirmed with no file queued).
bool ask_open_file_name(HWND owner, const std::string& filter, const std::string& default_extension,
                        DWORD flags, std::string* path);

}  // namespace platform
