// Test helpers for running a program as another, unprivileged user
// (setpriv), the way a shared install is used. Only root can switch users;
// callers skip with why_not()'s reason otherwise.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace other_users {

inline constexpr char kSetpriv[] = "/usr/bin/setpriv";

struct User {
    uid_t uid;
    gid_t gid;
};

// "nobody", and a second account with no name of its own.
inline User nobody() {
    const passwd* account = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    return {account ? account->pw_uid : 65534, nogroup ? nogroup->gr_gid : 65534};
}
inline constexpr User kSecondUser{64999, 64999};

// Empty when programs can be run as other users here; else why not.
inline std::string why_not() {
    if (::geteuid() != 0)
        return "running as another user needs root (setpriv); these tests run as uid " + std::to_string(::geteuid());
    if (::access(kSetpriv, X_OK) != 0)
        return std::string(kSetpriv) + " is missing";
    return {};
}

// argv that runs program as user with no supplementary groups.
inline std::vector<std::string> as_user(const User& user, std::vector<std::string> argv) {
    std::vector<std::string> out = {kSetpriv, "--reuid=" + std::to_string(user.uid),
                                    "--regid=" + std::to_string(user.gid), "--clear-groups", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// Makes folder (mode) and hands it to user; false on failure.
inline bool make_owned_folder(const std::string& folder, const User& user, mode_t mode = 0755) {
    return (::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST) && ::chmod(folder.c_str(), mode) == 0 &&
           ::chown(folder.c_str(), user.uid, user.gid) == 0;
}

}  // namespace other_users
