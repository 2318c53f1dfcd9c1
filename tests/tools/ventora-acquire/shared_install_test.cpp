// A shared install, used as its users use it: `make install-files` into a
// temporary prefix, owned by root and only read, then ventora-acquire run
// as unprivileged users. Their files land in their own user folders; the
// install and the other user's folder are never written; one scanner is
// driven by one user at a time.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "tests/other_users.h"

namespace {

namespace fs = std::filesystem;
using other_users::User;

constexpr int kTimeoutSeconds = 240;

// Every path under root with its size and modification time, so a write
// anywhere below it shows.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        files[entry.path().string()] = std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                                       std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_mode);
    }
    return files;
}

// Size and pixel digest of an image, from Pillow.
std::string pixels_of(const std::string& path) {
    return acquire_test::run_capture(
        "/usr/bin/python3 -c \"import sys, hashlib; from PIL import Image; im = Image.open(sys.argv[1]); "
                   "print(im.size, im.mode, hashlib.md5(im.convert('RGB').tobytes()).hexdigest())\" '" +
                   path + "' 2>&1");
}

class SharedInstall : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = other_users::why_not();
        if (!why.empty())
            GTEST_SKIP() << why;
        std::string pattern = "/tmp/shared_install_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern + "/";
        ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);  // every user walks through it
        const std::string command = "make -s -C '" + std::string(VENTORA_SOURCE_DIR) + "' install-files SYSTEM='" +
                                    std::string(VENTORA_SYSTEM_DIR) + "' DESTDIR='" + m_root + "dest' 2>&1";
        const std::string made = acquire_test::run_capture(command + "; echo status=$?");
        ASSERT_NE(made.find("status=0"), std::string::npos) << made;
        m_install = m_root + "dest/usr/local/lib/twain/ventora/";
        // Owned by root and read-only for everyone else.
        ASSERT_EQ(acquire_test::run_capture("chown -R root:root '" + m_root + "dest' && echo ok"), "ok\n");
        m_locks = m_root + "locks/";
        ASSERT_EQ(::mkdir(m_locks.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(m_locks.c_str(), 01777), 0);
        for (const User& user : {other_users::nobody(), other_users::kSecondUser})
            ASSERT_TRUE(make_user(user));
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_root.empty())
            fs::remove_all(m_root, ignored);
    }

    bool make_user(const User& user) {
        const std::string home = home_of(user);
        return other_users::make_owned_folder(home, user) && other_users::make_owned_folder(home + "out", user);
    }
    std::string home_of(const User& user) const { return m_root + "home-" + std::to_string(user.uid) + "/"; }
    std::string user_folder_of(const User& user) const { return home_of(user) + ".config/ventora/"; }

    // The user's own environment: a home, the machine's lock folder, and
    // nothing that names the suite's folders.
    std::vector<std::string> environment_of(const User& user, const std::string& locks) const {
        return {"PATH=/usr/bin:/bin", "HOME=" + home_of(user), "VENTORA_LOCK_DIR=" + locks};
    }
    pid_t start(const User& user, const std::vector<std::string>& args, const std::string& name,
                const std::string& locks = {}) {
        std::vector<std::string> argv = {m_install + "ventora-acquire"};
        argv.insert(argv.end(), args.begin(), args.end());
        return acquire_test::spawn_program(other_users::as_user(user, argv),
                                           environment_of(user, locks.empty() ? m_locks : locks), m_root, name);
    }
    acquire_test::ProgramRun finish(pid_t pid, const std::string& name) {
        EXPECT_GT(pid, 0);
        return acquire_test::collect_program(pid, m_root, name, kTimeoutSeconds);
    }
    acquire_test::ProgramRun acquire(const User& user, const std::vector<std::string>& args,
                                     const std::string& locks = {}) {
        return finish(start(user, args, "run.", locks), "run.");
    }
    std::string out(const User& user, const std::string& name) const { return home_of(user) + "out/" + name; }

    std::string m_root;
    std::string m_install;
    std::string m_locks;
};

TEST_F(SharedInstall, InstallsTheSystemFolderReadOnlyWithTheSourceOnce) {
    std::vector<std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(m_install)) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        SCOPED_TRACE(entry.path().string());
        EXPECT_FALSE(S_ISLNK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0022, 0u);  // nobody but root may write
        const std::string name = entry.path().filename().string();
        if (name.find(".ds") != std::string::npos)
            sources.push_back(name);
        if (S_ISDIR(st.st_mode))
            EXPECT_EQ(st.st_mode & 0777, 0755u);
        else if (name == "ventora-acquire" || name == "qvnetworkui" || name == "qvd-probe" || name == "ui-snapshot")
            EXPECT_EQ(st.st_mode & 0777, 0755u);
        else
            EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    EXPECT_EQ(sources, std::vector<std::string>{"Ventora.ds"});
    EXPECT_FALSE(fs::exists(m_install + "Tessaro50.ini"));

    // Uninstalling takes exactly what was installed: a file an
    // administrator put in the folder stays, with the folder it needs.
    ASSERT_TRUE(std::ofstream(m_install + "Tessaro50.ini") << "[Setting]\n");
    const std::string uninstall =
        "make -s -C '" + std::string(VENTORA_SOURCE_DIR) + "' uninstall DESTDIR='" + m_root + "dest' 2>&1";
    const std::string removed = acquire_test::run_capture(uninstall + "; echo status=$?");
    ASSERT_NE(removed.find("status=0"), std::string::npos) << removed;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(m_install))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Tessaro50.ini"});
}

TEST_F(SharedInstall, AnUnprivilegedUserScansByMemoryAndFileAndWritesOnlyTheirOwnFolder) {
    const User user = other_users::nobody();
    const auto before = snapshot(m_root + "dest");
    std::vector<std::string> images;
    for (const char* mechanism : {"memory", "file"}) {
        SCOPED_TRACE(mechanism);
        const std::string image = out(user, std::string("page-") + mechanism + ".tiff");
        const auto r = acquire(user, {"--transfer", mechanism, "--mode", "color", "--size", "a4", "--resolution", "300",
                                      "--out", image});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        std::smatch size;
        ASSERT_TRUE(std::regex_search(r.out, size, std::regex("([0-9]+) x ([0-9]+) pixels, 300 x 300 dpi, color")))
            << r.out;
        EXPECT_NEAR(std::stoi(size[1]), 2480, 8);
        EXPECT_NEAR(std::stoi(size[2]), 3508, 4);
        images.push_back(pixels_of(image));
    }
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(snapshot(m_root + "dest"), before);

    // The preferences and the transfer file are the user's, in a folder only
    // they may enter.
    const std::string folder = user_folder_of(user);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, user.uid);
    std::ifstream preferences(folder + "Tessaro50.ini");
    std::string first_line;
    std::getline(preferences, first_line);
    EXPECT_EQ(first_line, "[Setting]");
    ASSERT_EQ(::stat((folder + "NeloScan.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user.uid);
}

// A Tessaro50.ini placed in the install seeds every user; what one user
// saves only that user sees.
TEST_F(SharedInstall, InstalledPreferencesSeedEachUserAndEachKeepsTheirOwn) {
    const User first = other_users::nobody();
    const User second = other_users::kSecondUser;
    const std::string seed = "[Setting]\nControlVersion=1.000000\nPreviewDpi=123\n";
    ASSERT_TRUE(std::ofstream(m_install + "Tessaro50.ini") << seed);
    ASSERT_EQ(::chmod((m_install + "Tessaro50.ini").c_str(), 0644), 0);
    // The first user already saved a choice of their own.
    ASSERT_TRUE(other_users::make_owned_folder(home_of(first) + ".config", first, 0700));
    ASSERT_TRUE(other_users::make_owned_folder(user_folder_of(first), first, 0700));
    ASSERT_TRUE(std::ofstream(user_folder_of(first) + "Tessaro50.ini")
                << "[Setting]\nControlVersion=1.000000\nPreviewDpi=77\n");
    ASSERT_EQ(::chown((user_folder_of(first) + "Tessaro50.ini").c_str(), first.uid, first.gid), 0);

    for (const User& user : {first, second}) {
        const auto r = acquire(user, {"--transfer", "memory", "--size", "40x30", "--resolution", "100", "--out",
                                      out(user, "small.tiff")});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string first_saved = acquire_test::read_all(user_folder_of(first) + "Tessaro50.ini");
    const std::string second_saved = acquire_test::read_all(user_folder_of(second) + "Tessaro50.ini");
    EXPECT_NE(first_saved.find("PreviewDpi=77\n"), std::string::npos) << first_saved;
    EXPECT_NE(second_saved.find("PreviewDpi=123\n"), std::string::npos) << second_saved;
    EXPECT_EQ(acquire_test::read_all(m_install + "Tessaro50.ini"), seed);
}

// The device lock is the machine's: while one user scans, another gets the
// busy scanner's message and gives up, or (when the first was already done)
// scans after. Either way neither image is damaged, and the second user can
// scan once the first has finished.
TEST_F(SharedInstall, TwoUsersNeverDriveOneScannerAtOnce) {
    const User first = other_users::nobody();
    const User second = other_users::kSecondUser;
    const std::vector<std::string> page = {"--transfer", "memory", "--size", "a4", "--resolution", "300"};
    auto with_out = [&](const User& user, const std::string& name) {
        std::vector<std::string> args = page;
        args.push_back("--out");
        args.push_back(out(user, name));
        return args;
    };
    const pid_t running = start(first, with_out(first, "first.tiff"), "first.");
    ASSERT_GT(running, 0);
    // Start the second once the first holds the lock: /proc/locks shows
    // every flock by the inode of its file, without taking the lock.
    const std::string lock_file = m_locks + "QVFireWire.lock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool held = false;
    while (!held && std::chrono::steady_clock::now() < deadline) {
        struct stat st {};
        if (::stat(lock_file.c_str(), &st) == 0) {
            const std::string inode = ":" + std::to_string(st.st_ino) + " ";
            held = acquire_test::read_all("/proc/locks").find(inode) != std::string::npos;
        }
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(held) << "the first scan never took the device lock";
    const auto racing = finish(start(second, with_out(second, "second.tiff"), "second."), "second.");
    const auto done = finish(running, "first.");
    ASSERT_EQ(done.status, 0) << done.err;
    if (racing.status != 0) {
        EXPECT_NE(racing.err.find("The scanner is busy."), std::string::npos) << racing.err;
        EXPECT_FALSE(fs::exists(out(second, "second.tiff")));
    }
    const auto after = acquire(second, with_out(second, "after.tiff"));
    ASSERT_EQ(after.status, 0) << after.err;
    const std::string reference = pixels_of(out(first, "first.tiff"));
    EXPECT_NE(reference.find("(24"), std::string::npos) << reference;
    EXPECT_EQ(pixels_of(out(second, "after.tiff")), reference);
    if (racing.status == 0)
        EXPECT_EQ(pixels_of(out(second, "second.tiff")), reference);
}

TEST_F(SharedInstall, FoldersAUserCannotWriteAreNamedInTheFailure) {
    const User user = other_users::nobody();
    // A lock folder only root may write: its own message, not "busy".
    const std::string closed = m_root + "closed-locks/";
    ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
    const auto locked_out = acquire(user, {"--transfer", "memory", "--size", "40x30", "--resolution", "100", "--out",
                                           out(user, "locked.tiff")},
                                    closed);
    EXPECT_NE(locked_out.status, 0);
    EXPECT_NE(locked_out.err.find("Device lock: The scanner cannot be locked for your use: " + closed +
                                  " (Permission denied)"),
              std::string::npos)
        << locked_out.err;
    EXPECT_EQ(locked_out.err.find("busy"), std::string::npos) << locked_out.err;

    // A home the user may not write: the open fails and names the folder,
    // and nothing is written anywhere else.
    const User homeless_user = other_users::kSecondUser;
    ASSERT_EQ(::chown(home_of(homeless_user).c_str(), 0, 0), 0);
    auto before = snapshot(m_root);
    const std::string image = m_root + "never-written.tiff";
    const auto homeless = acquire(homeless_user, {"--transfer", "memory", "--out", image});
    EXPECT_NE(homeless.status, 0);
    EXPECT_NE(homeless.err.find(user_folder_of(homeless_user) + " (Permission denied)"), std::string::npos)
        << homeless.err;
    EXPECT_NE(homeless.err.find("the data source did not open"), std::string::npos) << homeless.err;
    // Only the run's own output files, which the test makes, change.
    auto after = snapshot(m_root);
    auto expected = before;
    for (const char* log : {"run.stdout", "run.stderr"}) {
        after.erase(m_root + log);
        expected.erase(m_root + log);
    }
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(fs::exists(image));
}

}  // namespace
