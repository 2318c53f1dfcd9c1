// The log-in the chooser gives a network scanner while it is opened, and the
// account its user page starts from.
#pragma once

#include <functional>
#include <string>

#include "interfaces/device_module.h"
#include "interfaces/scanner_list.h"

// The account a sharing server knows from its own start: both edits show it
// when the preferences hold no user name. A setting of the data source, so
// a site may change it; its default matches the sharing program's.
struct ChooserDefaultAccount {
    std::string user = "Hoven";
    std::string password = "Hoven";
};
ChooserDefaultAccount& DefaultChooserAccount();

// A credential block attached to record for as long as this object lives:
// the user name and password each cut to 31 characters and terminated. At
// the end the record's pointer is cleared and the block wiped before it is
// freed, whether the open worked or not.
class CredentialAttachment {
public:
    CredentialAttachment(ScannerListRecord& record, const std::string& user, const std::string& password);
    ~CredentialAttachment();
    CredentialAttachment(const CredentialAttachment&) = delete;
    CredentialAttachment& operator=(const CredentialAttachment&) = delete;

    // Tests see each block just before it is freed (null: nobody looks).
    using ReleaseObserver = std::function<void(const CredentialBlock&)>;
    static void set_release_observer(ReleaseObserver observer);

private:
    ScannerListRecord& m_record;
    CredentialBlock* m_block;
};

// The user page's starting account from the preferences file: keys
// ChooserUser and ChooserPassword of section. A stored password is taken
// only from a file that no other user can read; otherwise the password stays
// empty and standard error and the debug sink say why. No user name stored:
// the default account, which a site sets with DefaultNetworkUser and
// DefaultNetworkPassword (the password under the same rule), else the
// built-in one.
void ReadChooserAccount(const std::string& ini_path, const std::string& section, std::string& user,
                        std::string& password);

// Overwrites every byte of text, then empties it.
void WipeText(std::string& text);
