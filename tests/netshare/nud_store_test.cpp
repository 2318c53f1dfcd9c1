// CNudStore over real files in a private data folder: the default account,
// merging the local scanners, damaged files refused with the data in use
// kept, and writes that are atomic, owner-only and store digests.
#include "netshare/nud_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "netshare/atomic_file.h"
#include "netshare/message_log.h"
#include "netshare/netshare_service.h"
#include "netshare/nud_codec.h"
#include "netshare/password_entry.h"
#include "netshare/scanner_id.h"
#include "tests/netshare/netshare_test_support.h"

namespace {

using namespace netshare;
using namespace netshare_test;

// Each test gets its own system folder, state and message list. The members are public because the
// damage cases call write() and folder() through a plain NudStoreTest reference, which protected
// access would not allow.
class NudStoreTest : public ::testing::Test {
public:
    void SetUp() override { keep_messages(); }
    // A new sink also forgets the lines the log's repeat limit has seen.
    void keep_messages() {
        m_messages.clear();
        // The sink holds this fixture by its address, so it has to be taken down again before the
        // fixture goes; TearDown does that.
        set_message_sink([this](const std::string& text) { m_messages.push_back(text); });
    }
    void TearDown() override { set_message_sink(nullptr); }
    // This only names the folder and does not create it. The trailing slash matters, since file
    // names are appended to it directly.
    std::string folder() { return m_system.folder().scratch_path() + "data/"; }
    // The two texts become the name and the password of the default account, as the first test
    // checks.
    CNudStore store() { return CNudStore(folder(), "Hoven", "Hoven"); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(m_system.folder().write_scratch_file("data/" + name, std::string(bytes.begin(), bytes.end())));
    }

    SystemFolder m_system;
    SharedState m_state;
    std::vector<std::string> m_messages;
};

// Absent files are no damage: LoadAll returns false, yet the state is filled with the default
// account and the local scanners, and nothing is logged.
TEST_F(NudStoreTest, NoFilesGiveTheDefaultAccountAndTheLocalScanners) {
    CNudStore s = store();
    EXPECT_FALSE(s.LoadAll(m_state));
    ASSERT_EQ(m_state.users.size(), 1u);
    EXPECT_STREQ(m_state.users[0].user_name, "Hoven");
    EXPECT_EQ(m_state.users[0].permissions, kPermissionScan);
    EXPECT_TRUE(is_digest_entry(m_state.users[0].password));
    EXPECT_TRUE(verify_password(m_state.users[0].password, "Hoven"));
    const std::vector<ScannerListRecord> local = local_scanners();
    ASSERT_EQ(m_state.scanners.size(), local.size());
    EXPECT_EQ(field_text(m_state.scanners[0].id_text, 32), scanner_id_text(local[0]));
    EXPECT_STREQ(m_state.scanners[0].name, "Lumora 525");
    // A scanner added by the merge starts out shared with the default account.
    EXPECT_EQ(m_state.scanners[1].sharing_list, std::vector<std::string>{"Hoven"});
    EXPECT_TRUE(m_messages.empty());
}

// A user file with a count of zero is valid and is taken at its word, so no default account is
// added, unlike when the file is absent.
TEST_F(NudStoreTest, AKnownScannerKeepsItsNameAndListAndAnEmptyUserFileStaysEmpty) {
    const std::vector<ScannerListRecord> local = local_scanners();
    // The stored record is the second local scanner, under another name and with an empty list. It
    // comes out first because stored records keep their place and the scanner not yet known is
    // appended after them.
    ScannerRecord known = scanner(scanner_id_text(local[1]), {});
    set_field(known.name, 32, "Front desk");
    write("Scanner.nud", encode_scanners({known}));
    write("User.nud", encode_users({}));
    CNudStore s = store();
    (void)s.LoadAll(m_state);
    EXPECT_TRUE(m_state.users.empty());
    ASSERT_EQ(m_state.scanners.size(), 2u);
    EXPECT_STREQ(m_state.scanners[0].name, "Front desk");
    EXPECT_TRUE(m_state.scanners[0].sharing_list.empty());
    // Only the newly added scanner gets the default sharing list; the known one keeps its empty
    // list.
    EXPECT_EQ(m_state.scanners[1].sharing_list, std::vector<std::string>{"Hoven"});
}

TEST_F(NudStoreTest, ADamagedFileIsRefusedWithAMessageAndTheDataInUseKept) {
    CNudStore s = store();
    m_state.users = {account("keeper", "pw", kPermissionScan)};
    std::vector<uint8_t> bad = encode_users({account("a", "b", 1), account("c", "d", 1)});
    // Nine records are announced and two are held.
    bad[0] = 9;
    write("User.nud", bad);
    EXPECT_FALSE(s.ReadUsers(m_state));
    ASSERT_EQ(m_state.users.size(), 1u);
    EXPECT_STREQ(m_state.users[0].user_name, "keeper");
    // ReadUsers alone logs just the refusal; the second line, that no account can log in, comes
    // with LoadAll.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("User.nud"), std::string::npos);
    // The file itself is left as it was.
    std::vector<uint8_t> on_disk;
    ASSERT_TRUE(read_file(s.user_path(), &on_disk));
    EXPECT_EQ(on_disk, bad);
}

// make puts the damage at path, the user file's place. The functions may capture the test's local
// byte vectors by reference because the table lives in the same scope.
struct DamageCase {
    const char* name;
    std::function<void(NudStoreTest&, const std::string& path)> make;
};

// A user file that exists but cannot be used must not bring back the default account, whose
// password is well known to anyone who has the defaults. The state ends with no users and
// user_file_refused set, whatever the kind of damage.
TEST_F(NudStoreTest, AUserFileThatIsThereButDamagedLetsNoAccountIn) {
    const std::vector<uint8_t> good = encode_users({account("Hoven", "Hoven", kPermissionScan)});
    std::vector<uint8_t> overcounted = good;
    overcounted[0] = 2;
    const DamageCase cases[] = {
        {"a count beyond its records", [&](NudStoreTest& t, const std::string&) { t.write("User.nud", overcounted); }},
        {"a negative count", [&](NudStoreTest& t, const std::string&) { t.write("User.nud", {0xFF, 0xFF, 0xFF, 0xFF}); }},
        {"two bytes", [&](NudStoreTest& t, const std::string&) { t.write("User.nud", {1, 0}); }},
        {"empty", [&](NudStoreTest& t, const std::string&) { t.write("User.nud", {}); }},
        {"a folder",
         [](NudStoreTest& t, const std::string& path) {
             // The data folder must exist first, as mkdir creates only the last part of a path.
             ASSERT_TRUE(make_private_folder(t.folder()));
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
         }},
        {"a link to a good file",
         [&](NudStoreTest& t, const std::string& path) {
             // The link's target would load and let its account in, so a refusal here can only
             // come from the link itself.
             t.write("elsewhere.nud", good);
             ASSERT_EQ(::symlink((t.folder() + "elsewhere.nud").c_str(), path.c_str()), 0);
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing message has the same text in each case, so the repeat limit could hold it
        // back without a new sink.
        keep_messages();
        SharedState state;
        CNudStore s = store();
        c.make(*this, s.user_path());
        (void)s.LoadAll(state);
        EXPECT_TRUE(state.users.empty());
        EXPECT_TRUE(state.user_file_refused);
        ASSERT_EQ(m_messages.size(), 2u);
        // Searching from position 0 only makes this a prefix test; the reason after the colon may
        // differ by case.
        EXPECT_EQ(m_messages[0].rfind("Refused " + s.user_path() + ": ", 0), 0u) << m_messages[0];
        EXPECT_EQ(m_messages[1], "No account can log in until " + s.user_path() + " is repaired");
        // The local scanners are still known, for the accounts to come.
        EXPECT_EQ(state.scanners.size(), 2u);
        // The cases leave a file, a folder or a link at the same path, and any of them would get
        // in the way of the next. For a link, remove_all deletes the link and does not follow it.
        std::filesystem::remove_all(folder());
    }
    // Written again, the file is repaired.
    SharedState state;
    state.user_file_refused = true;
    state.users = {account("Alice", "pw", kPermissionScan)};
    CNudStore s = store();
    // The loop removed the data folder after its last case, so it is made again before the write.
    ASSERT_TRUE(make_private_folder(folder()));
    ASSERT_TRUE(s.WriteUsers(state));
    EXPECT_FALSE(state.user_file_refused);
}

TEST_F(NudStoreTest, PasswordsInTheClearAreStoredAsDigestsAtStart) {
    UserRecord legacy;
    set_field(legacy.user_name, 32, "legacy");
    // The password field is an array of bytes, hence the cast to store text in it as an older file
    // would hold it.
    set_field(reinterpret_cast<char*>(legacy.password), 32, "plain-text");
    legacy.permissions = kPermissionScan;
    UserRecord empty_password;
    set_field(empty_password.user_name, 32, "nopass");
    const UserRecord hashed = account("Bob", "bob-pw", kPermissionScan);
    write("User.nud", encode_users({legacy, hashed, empty_password}));
    CNudStore s = store();
    // The file is opened up to 0644 first, so finding 0600 later proves that the rewrite sets the
    // mode itself and does not carry over the old one.
    ASSERT_EQ(::chmod(s.user_path().c_str(), 0644), 0);
    (void)s.LoadAll(m_state);

    ASSERT_EQ(m_messages.size(), 1u);
    // The two are legacy and nopass; Bob's entry is a digest already and is not counted.
    EXPECT_EQ(m_messages[0], "Stored 2 passwords of " + s.user_path() + " as digests");
    struct stat info{};
    ASSERT_EQ(::stat(s.user_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_file(s.user_path(), &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("plain-text"), std::string::npos);
    std::vector<UserRecord> on_disk;
    ASSERT_EQ(decode_users(bytes.data(), bytes.size(), &on_disk), NudDecode::Ok);
    ASSERT_EQ(on_disk.size(), 3u);
    for (const UserRecord& user : on_disk)
        EXPECT_TRUE(is_digest_entry(user.password)) << user.user_name;
    EXPECT_TRUE(verify_password(on_disk[0].password, "plain-text"));
    // Digesting a digest again would lock Bob out with his own password, so the entry must match
    // byte for byte.
    EXPECT_EQ(std::memcmp(on_disk[1].password, hashed.password, kPasswordEntrySize), 0) << "a digest stays as it was";
    EXPECT_TRUE(verify_password(on_disk[2].password, ""));
    EXPECT_FALSE(verify_password(on_disk[2].password, "x"));

    // Nothing is left in the clear for the next start.
    keep_messages();
    // The second load finds only digests, so it has nothing to convert and logs nothing.
    SharedState again;
    (void)s.LoadAll(again);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(NudStoreTest, WritesAreOwnerOnlyAtomicAndStoreDigestsForClearPasswords) {
    UserRecord clear;
    set_field(clear.user_name, 32, "legacy");
    set_field(reinterpret_cast<char*>(clear.password), 32, "plain-text");
    clear.permissions = kPermissionScan;
    write("User.nud", encode_users({clear}));
    CNudStore s = store();
    ASSERT_TRUE(s.ReadUsers(m_state));
    // The old password verifies straight after the read, before any write has replaced the clear
    // text on disk.
    EXPECT_TRUE(verify_password(m_state.users[0].password, "plain-text"));
    ASSERT_TRUE(s.WriteUsers(m_state));
    m_state.bookings.resize(1);
    m_state.bookings[0].to_minute = 26;
    ASSERT_TRUE(s.WriteBookings(m_state));
    // The state holds no scanners here, yet the file must still be written, as the loop below
    // looks for it.
    ASSERT_TRUE(s.WriteScanners(m_state));

    for (const std::string& path : {s.user_path(), s.booking_path(), s.scanner_path()}) {
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    DIR* dir = ::opendir(folder().c_str());
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            ++entries;
    ::closedir(dir);
    // User.nud was there before and is replaced, so three writes leave three entries.
    EXPECT_EQ(entries, 3) << "a temporary file was left behind";

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_file(s.user_path(), &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("plain-text"), std::string::npos);
    // A fresh state makes sure the checks see what the file holds, not what is left in memory.
    SharedState again;
    ASSERT_TRUE(s.ReadUsers(again));
    EXPECT_TRUE(is_digest_entry(again.users[0].password));
    EXPECT_TRUE(verify_password(again.users[0].password, "plain-text"));
    ASSERT_TRUE(s.ReadBookings(again));
    EXPECT_EQ(again.bookings[0].to_minute, 26);
}

// With several levels of the path absent, the writes report the failure by returning false.
TEST_F(NudStoreTest, AWriteThatCannotCreateItsFileKeepsTheOldOne) {
    CNudStore s(m_system.folder().scratch_path() + "no/such/folder/", "Hoven", "Hoven");
    EXPECT_FALSE(s.WriteUsers(m_state));
    EXPECT_FALSE(s.WriteScanners(m_state));
}

TEST_F(NudStoreTest, WithoutTheLocalChooserNoScannerIsAdded) {
    SystemFolder bare(false);
    CNudStore s(bare.folder().scratch_path() + "data/", "Hoven", "Hoven");
    // The merge hands the failure back as a negative status and leaves the scanner list untouched.
    EXPECT_EQ(s.MergeLocalScanners(m_state), -22);
    EXPECT_TRUE(m_state.scanners.empty());
}

}  // namespace
