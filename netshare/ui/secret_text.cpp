/*
 * Moves typed passwords between buffers and overwrites each buffer it leaves behind.
 * take_secret_edit reads the edit into a vector, copies that to a string and hands it to the
 * caller's SecretText, wiping as it goes.
 */
#include "netshare/ui/secret_text.h"

#include <openssl/crypto.h>

#include <vector>

#include "platform/ui/window.h"

namespace netshare {

void wipe_bytes(void* data, size_t size) {
    if (data != nullptr && size != 0)
        OPENSSL_cleanse(data, size);
}

void wipe_string(std::string& text) {
    // The whole capacity: an earlier, longer text may have left bytes
    // beyond the current end.
    text.resize(text.capacity());
    wipe_bytes(&text[0], text.size());
    text.clear();
}

void SecretText::take(std::string& text) {
    wipe();
    m_text.swap(text);
    // A short text may be stored inside the string object itself, where a swap can leave its bytes
    // behind.
    wipe_string(text);
}

void SecretText::wipe() {
    wipe_string(m_text);
}

void take_secret_edit(HWND edit, SecretText& out) {
    const int length = platform::GetWindowTextLengthA(edit);
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    platform::GetWindowTextA(edit, buffer.data(), static_cast<int>(buffer.size()));
    std::string text;
    text.reserve(buffer.size());
    text.assign(buffer.data());
    wipe_bytes(buffer.data(), buffer.size());
    out.take(text);
    platform::SetWindowTextA(edit, "");
}

}  // namespace netshare
