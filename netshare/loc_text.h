// CLocText: the sharing program's handle on the process's one text table,
// filled from RurOrer.loc in the system folder by the program's text ids.
#pragma once

#include <string>

#include "source/twain/text/localizer.h"

namespace netshare {

// Registers the program's string table (the key names under the text ids)
// for the process; the loader looks the key names up there.
void register_program_strings();

class CLocText {
public:
    CLocText() = default;
    virtual ~CLocText() = default;

    // Loads RurOrer.loc of the system folder; 1 when it was opened.
    int Load();
    // At most 259 characters and a terminator; an id without a text gives
    // an empty text. Returns buffer.
    char* GetText(int id, char* buffer) const;
    std::string text(int id) const;

private:
    CLocalizer m_localizer;
};

}  // namespace netshare
