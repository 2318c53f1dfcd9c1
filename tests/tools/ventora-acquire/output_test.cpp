// What ventora-acquire leaves on disk when things go wrong: an existing
// output survives a full disk and an interrupt, a target that is no regular
// file is refused before the scan, and no temporary is ever left behind.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "real_scan_fixture.h"

namespace {

namespace fs = std::filesystem;
using acquire_test::ProgramRun;

// Bytes that no scan produces, so a partial overwrite shows.
const std::string kOldOutput = "old output, kept whole: " + std::string(20000, 'k');

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The names in folder that a host's temporary for name would have.
std::vector<std::string> temporaries_of(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("." + name + ".", 0) == 0)
            found.push_back(file);
    }
    return found;
}

class AcquireOutput : public acquire_test::RealScan {};

TEST_F(AcquireOutput, TargetThatIsNoRegularFileIsRefusedBeforeTheScanAndLeftInPlace) {
    // A copy of /dev/full needs the right to make device nodes; the other
    // kinds are made by anyone.
    const bool device = ::mknod((m_folder + "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    ASSERT_EQ(::mkfifo((m_folder + "pipe").c_str(), 0600), 0);
    fs::create_directory(m_folder + "folder");
    write_file(m_folder + "kept.tiff", kOldOutput);
    fs::create_symlink(m_folder + "kept.tiff", m_folder + "link.tiff");
    struct Case {
        const char* name;
        fs::file_type type;
    };
    std::vector<Case> cases = {{"pipe", fs::file_type::fifo},
                               {"folder", fs::file_type::directory},
                               {"link.tiff", fs::file_type::symlink}};
    if (device)
        cases.push_back({"full", fs::file_type::character});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = acquire({"--transfer", "memory", "--size", "20x20", "--resolution", "75", "--out", c.name});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("pixels"), std::string::npos) << r.out;
        EXPECT_EQ(fs::symlink_status(m_folder + c.name).type(), c.type);
        EXPECT_TRUE(temporaries_of(m_folder, c.name).empty());
    }
    EXPECT_EQ(acquire_test::read_all(m_folder + "kept.tiff"), kOldOutput);
}

// The output's folder is a tmpfs too small for the image, mounted in a
// mount namespace of the program's own; the folder is copied out afterwards.
TEST_F(AcquireOutput, FullDiskKeepsTheExistingOutputWhole) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespace for a small tmpfs";
    write_file(m_folder + "old.tiff", kOldOutput);
    fs::create_directory(m_folder + "disk");
    fs::create_directory(m_folder + "after");
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs disk && cp old.tiff disk/scan.tiff && '" + m_system +
        "ventora-acquire' --transfer memory --size 61x37 --resolution 150 --out disk/scan.tiff; status=$?; "
        "cp -a disk/. after/; exit $status";
    const ProgramRun r =
        acquire_test::run_program("/usr/bin/unshare", {"-rm", "/bin/sh", "-c", script}, m_folder, m_system, 240);
    EXPECT_EQ(r.status, 1) << r.err << r.out;
    EXPECT_EQ(acquire_test::read_all(m_folder + "after/scan.tiff"), kOldOutput);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_folder + "after"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"scan.tiff"});
}

TEST_F(AcquireOutput, InterruptWhileTheFileIsWrittenLeavesTheOldFileAndNoTemporary) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        write_file(m_folder + "scan.tiff", kOldOutput);
        const int pid = acquire_test::start_program(
            m_system + "ventora-acquire", {"--transfer", "memory", "--size", "a4", "--resolution", "300", "--out", "scan.tiff"},
            m_folder, m_system);
        ASSERT_GT(pid, 0);
        // The writer sizes the temporary before its first band, so a size
        // means the file is being written.
        bool signalled = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        while (!signalled && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : temporaries_of(m_folder, "scan.tiff")) {
                std::error_code ignored;
                if (fs::file_size(m_folder + name, ignored) > 0 && !ignored) {
                    ::kill(pid, signal_number);
                    signalled = true;
                    break;
                }
            }
            // An early end is reaped here; the assertion below reports it.
            if (!signalled && ::waitpid(pid, nullptr, WNOHANG) != 0)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_TRUE(signalled) << "the program ended before its output was written";
        const ProgramRun r = acquire_test::finish_program(pid, "ventora-acquire", m_folder, 60);
        EXPECT_EQ(r.status, 130) << r.err;
        EXPECT_EQ(acquire_test::read_all(m_folder + "scan.tiff"), kOldOutput);
        EXPECT_TRUE(temporaries_of(m_folder, "scan.tiff").empty());
    }
}

}  // namespace
