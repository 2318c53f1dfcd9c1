// Online help: the page of a help topic (a string-table entry, its anchor
// dropped) in the help folder of the preferences file, handed to the
// system's browser; when the page is missing the user may point to another
// folder, which is then remembered.
#pragma once

#include <string>

#include "platform/win/types.h"

// 1 when the page was handed on or the user was told it is missing; 0 when
// the topic has no text.
int ShowHelp(UINT topicId);
// "open" on the file, through the system's browser.
void OpenDocument(const char* path);

// The folder a help path starts from when the preferences name none:
// help/ in the system folder.
std::string DefaultHelpFolder();
