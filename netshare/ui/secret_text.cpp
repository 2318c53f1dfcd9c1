#include "netshare/ui/secret_text.h"

namespace netshare {

void SecretText::take(std::string& text) { m_text.swap(text); }
void SecretText::wipe() { m_text.clear(); }
void wipe_string(std::string& text) { text.clear(); }
void wipe_bytes(void*, size_t) {}
void take_secret_edit(HWND, SecretText&) {}

}  // namespace netshare
