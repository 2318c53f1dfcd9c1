#include "source/control/chooser_credentials.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/system_info.h"
#include "source/twain/files/ini_values.h"

namespace {

CredentialAttachment::ReleaseObserver& observer() {
    static CredentialAttachment::ReleaseObserver instance;
    return instance;
}

template <size_t N>
void put_text(char (&field)[N], const std::string& text) {
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Group or other may read the file: a password in it is no secret.
bool readable_by_others(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

}  // namespace

ChooserDefaultAccount& DefaultChooserAccount() {
    static ChooserDefaultAccount account;
    return account;
}

void WipeText(std::string& text) {
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

CredentialAttachment::CredentialAttachment(ScannerListRecord& record, const std::string& user,
                                           const std::string& password)
    : m_record(record), m_block(static_cast<CredentialBlock*>(std::calloc(1, sizeof(CredentialBlock)))) {
    if (m_block != nullptr) {
        put_text(m_block->UserName, user);
        put_text(m_block->Password, password);
    }
    m_record.Credentials = m_block;
}

CredentialAttachment::~CredentialAttachment() {
    m_record.Credentials = nullptr;
    if (m_block == nullptr)
        return;
    OPENSSL_cleanse(m_block, sizeof(CredentialBlock));
    if (observer())
        observer()(*m_block);
    std::free(m_block);
}

void CredentialAttachment::set_release_observer(ReleaseObserver release_observer) {
    observer() = std::move(release_observer);
}

namespace {

// A password stored under key, or empty: one in a file that other users can
// read is not taken, and standard error and the debug sink say why (never
// what it was).
std::string read_stored_password(const std::string& ini_path, const std::string& section, const char* key) {
    std::string stored;
    IniReadString(&stored, ini_path.c_str(), section.c_str(), key);
    if (!stored.empty() && readable_by_others(ini_path)) {
        WipeText(stored);
        const std::string why =
            std::string(key) + " in " + ini_path + " not used: other users can read the file\n";
        std::fputs(why.c_str(), stderr);
        platform::OutputDebugStringA(why.c_str());
    }
    return stored;
}

}  // namespace

void ReadChooserAccount(const std::string& ini_path, const std::string& section, std::string& user,
                        std::string& password) {
    WipeText(user);
    WipeText(password);
    IniReadString(&user, ini_path.c_str(), section.c_str(), "ChooserUser");
    std::string stored = read_stored_password(ini_path, section, "ChooserPassword");
    password.swap(stored);
    WipeText(stored);
    if (!user.empty())
        return;
    // No user of its own: the site's default network account when the
    // preferences set one, else the built-in one.
    WipeText(password);
    IniReadString(&user, ini_path.c_str(), section.c_str(), "DefaultNetworkUser");
    if (user.empty()) {
        user = DefaultChooserAccount().user;
        password = DefaultChooserAccount().password;
        return;
    }
    stored = read_stored_password(ini_path, section, "DefaultNetworkPassword");
    password.swap(stored);
    WipeText(stored);
}
