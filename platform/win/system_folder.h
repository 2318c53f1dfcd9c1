// The two folders that play the part of the Windows directory. The system
// folder holds what is shipped (libraries, module tables, localisation
// files, colour profiles) and is only read. The user folder holds
// everything the suite writes for the user it runs as (preferences, win.ini,
// the registry store, work and preview files, logs); a file shipped in the
// system folder seeds a user who has no copy of their own yet.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace platform {

// The system folder with a trailing '/': the test override when set, else
// $VENTORA_HOME, else the folder holding the module that carries this code.
std::string GetWindowsDirectory();

// Win32 return rules: the length copied (without the NUL) when it fits,
// else the size needed including the NUL, with nothing copied.
UINT GetWindowsDirectoryA(char* buffer, UINT size);
UINT GetSystemDirectoryA(char* buffer, UINT size);

// <system>/color/
std::string GetColorDirectory();

// The documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents, else the
// current folder; with a trailing '/'.
std::string documents_folder();

// Points GetWindowsDirectory at path (a trailing separator is added when
// missing); an empty path clears the override.
void set_system_folder_override(const std::string& path);

// True when path ends in '/' or '\\'.
bool has_trailing_separator(const std::string& path);

// --- The user folder

// With a trailing '/': the test override, else $VENTORA_USER_HOME, else
// $XDG_CONFIG_HOME/ventora, else $HOME/.config/ventora, with the account's
// home folder when HOME is unset. Empty only when there is no home at all.
// Nothing is made.
std::string user_folder_path();

// Makes the user folder, and any missing folder above it, with mode 0700
// (a folder that exists keeps its mode). 0 when it is there as a folder;
// else the errno of the step that failed.
[[nodiscard]] int make_user_folder();

// user_folder_path(), made first when missing. When it cannot be made the
// path still names it, so a write there fails rather than landing in
// another folder; callers that must tell the user ask make_user_folder.
std::string user_folder();

// Points user_folder_path at path (a trailing '/' is added when missing);
// an empty path clears the override.
void set_user_folder_override(const std::string& path);

// The user folder's counterpart of a path inside the system folder (the
// same name below it); any other path comes back as given.
std::string user_side_of(const std::string& path);

// Where a file named by path is written: its user side, with the user
// folder and any sub-folder on the way made first; empty when they cannot
// be made. A path outside the system folder comes back as given.
std::string write_side_of(const std::string& path);

// Where a file named by path is read: its user side when that exists,
// else path itself, so a shipped file serves until the user writes one.
std::string read_side_of(const std::string& path);

// --- The lock folder, shared by every user of the machine

// The test override when set, else $VENTORA_LOCK_DIR, else
// /run/lock/ventora/; with a trailing '/'.
std::string lock_folder();
// An empty path clears the override.
void set_lock_folder_override(const std::string& path);

// The folder private temporary folders are made in (mkdtemp): the user
// folder when it can be made, else $TMPDIR, else /tmp. Trailing '/'.
std::string temp_parent_folder();

}  // namespace platform
