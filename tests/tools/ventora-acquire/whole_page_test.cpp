// Whole pages through ventora-acquire: the 600 dpi page's pixels, pinned so
// that no speed work changes a byte of them, and the settings file, which
// one acquire rewrites at most twice.
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "real_scan_fixture.h"

namespace {

using acquire_test::RealScan;

// The pixels of the A4 colour page at 600 dpi from the simulated scanner,
// through the data source's default job, as Pillow decodes them.
constexpr char kPage600Sha256[] = "62afad5bd3799f561ae26522afdca9b139c5b6244ffd26a314508b87b946b3c2";

TEST_F(RealScan, A4ColourPageAt600DpiKeepsItsPixels) {
    const auto r = acquire({"--transfer", "memory", "--size", "a4", "--resolution", "600", "--out", "page.tiff"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string digest = acquire_test::run_capture(
        "/usr/bin/python3 -c \"import hashlib; from PIL import Image; im = Image.open('" + m_folder +
        "page.tiff'); print(im.size, im.mode, hashlib.sha256(im.tobytes()).hexdigest())\" 2>&1");
    EXPECT_EQ(digest, std::string("(4956, 7014) RGB ") + kPage600Sha256 + "\n");
}

// Renames into the user folder of a file named name while body runs.
template <typename Body>
int renames_of(const std::string& folder, const char* name, Body&& body) {
    struct Watch {
        int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ~Watch() {
            if (fd >= 0)
                ::close(fd);
        }
    } watch;
    if (watch.fd < 0 || inotify_add_watch(watch.fd, folder.c_str(), IN_MOVED_TO) < 0)
        return -1;
    body();
    int count = 0;
    alignas(struct inotify_event) char buffer[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = ::read(watch.fd, buffer, sizeof buffer);
        if (n <= 0)
            return count;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name) == name)
                ++count;
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

TEST_F(RealScan, AnAcquireRewritesTheSettingsAtMostTwice) {
    const std::string user = m_folder + "user/";
    std::filesystem::create_directories(user);
    const char* before = ::getenv("VENTORA_USER_HOME");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("VENTORA_USER_HOME", user.c_str(), 1);
    // The first acquire makes the user's settings, the second changes them.
    for (const char* round : {"without settings", "with settings"}) {
        SCOPED_TRACE(round);
        acquire_test::ProgramRun r;
        const int renames = renames_of(user, "Tessaro50.ini", [&] {
            r = acquire({"--transfer", "memory", "--size", "30x20", "--resolution", "150", "--out", "small.tiff"});
        });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_GE(renames, 1);
        EXPECT_LE(renames, 2);
    }
    EXPECT_TRUE(std::filesystem::exists(user + "Tessaro50.ini"));
    if (before != nullptr)
        ::setenv("VENTORA_USER_HOME", saved.c_str(), 1);
    else
        ::unsetenv("VENTORA_USER_HOME");
}

}  // namespace
