// SecretText: a typed password held for as long as a dialog needs it, in a
// buffer that is wiped when it is cleared or destroyed, so no copy of the
// text outlives its use.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/types.h"

namespace netshare {

class SecretText {
public:
    SecretText() = default;
    ~SecretText() { wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Takes text and wipes the caller's copy.
    void take(std::string& text);
    void wipe();
    void swap(SecretText& other) { m_text.swap(other.m_text); }
    const std::string& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }

private:
    std::string m_text;
};

// Overwrites every byte of text, then empties it.
void wipe_string(std::string& text);
// Overwrites size bytes at data in a way the compiler keeps.
void wipe_bytes(void* data, size_t size);

// The text of a password edit, into out (wiped first); the read buffer is
// wiped. Then the edit is emptied.
void take_secret_edit(HWND edit, SecretText& out);

}  // namespace netshare
