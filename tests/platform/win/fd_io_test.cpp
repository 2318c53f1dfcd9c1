#include "platform/win/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/win/temp_system_folder.h"
#include "platform/win/unique_handle.h"

namespace {

// A write call that answers from a script, one step per call: a positive
// number writes at most that many bytes, 0 writes nothing, and a negative
// number fails with that errno.
std::vector<int> g_script;
size_t g_step = 0;
std::string g_sink;

ssize_t scripted_write(int, const void* data, size_t bytes) {
    const int step = g_step < g_script.size() ? g_script[g_step++] : 1 << 20;
    if (step < 0) {
        errno = -step;
        return -1;
    }
    const size_t n = std::min(bytes, static_cast<size_t>(step));
    g_sink.append(static_cast<const char*>(data), n);
    return static_cast<ssize_t>(n);
}

struct WriteCase {
    const char* what;
    std::vector<int> script;
    size_t done;
    int error;
    const char* written;
};

TEST(WriteFully, CarriesOnAfterPartsAndSignalsAndStopsOnFailure) {
    const WriteCase cases[] = {
        {"one write", {}, 9, 0, "abcdefghi"},
        {"partial counts", {2, 3, 1}, 9, 0, "abcdefghi"},
        {"interrupted, then the rest", {-EINTR, 4, -EINTR}, 9, 0, "abcdefghi"},
        {"no progress is a full disk", {5, 0}, 5, ENOSPC, "abcde"},
        {"a failure keeps its errno", {3, -EIO}, 3, EIO, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_script = c.script;
        g_step = 0;
        g_sink.clear();
        const platform::FdTransfer result = platform::write_fully(scripted_write, 99, "abcdefghi", 9);
        EXPECT_EQ(result.done, c.done);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(g_sink, c.written);
    }
}

platform::UniqueFd open_in(const platform::TempSystemFolder& folder, const char* name, int flags) {
    return platform::UniqueFd(::open((folder.scratch_path() + name).c_str(), flags | O_CLOEXEC, 0644));
}

// Longer than one piece of the read loop and not a multiple of it, with no
// period that divides the piece size.
std::string pattern_text(size_t size, char first, int period) {
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text += static_cast<char>(first + static_cast<int>(i % period));
    return text;
}

// A new file holding text, open for reading at position.
platform::UniqueFd file_at(platform::TempSystemFolder& folder, const char* name, const std::string& text,
                           off_t position) {
    if (!folder.write_scratch_file(name, text))
        return {};
    platform::UniqueFd fd = open_in(folder, name, O_RDONLY);
    if (::lseek(fd.get(), position, SEEK_SET) != position)
        return {};
    return fd;
}

struct Pipe {
    platform::UniqueFd read_end;
    platform::UniqueFd write_end;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
            read_end.reset(fds[0]);
            write_end.reset(fds[1]);
        }
    }
};

TEST(ReadFully, GathersPiecesUntilTheEndOfTheFile) {
    Pipe pipe;
    ASSERT_TRUE(pipe.read_end.valid());
    // Two writes arrive as two reads; the closed end then reads as the end.
    ASSERT_EQ(platform::write_fully(pipe.write_end.get(), "head", 4).error, 0);
    ASSERT_EQ(platform::write_fully(pipe.write_end.get(), "-tail", 5).error, 0);
    pipe.write_end.reset();
    char buffer[16] = {};
    const platform::FdTransfer read = platform::read_fully(pipe.read_end.get(), buffer, sizeof buffer);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.done, 9u);
    EXPECT_EQ(std::string(buffer, read.done), "head-tail");
}

TEST(ReadFully, ReportsTheErrnoOfAFailedRead) {
    Pipe pipe;
    ASSERT_TRUE(pipe.write_end.valid());
    char buffer[4];
    const platform::FdTransfer read = platform::read_fully(pipe.write_end.get(), buffer, sizeof buffer);
    EXPECT_EQ(read.error, EBADF);
    EXPECT_EQ(read.done, 0u);
}

TEST(ReadFully, ReadsAtAnOffsetWithoutMovingThePosition) {
    platform::TempSystemFolder folder;
    platform::UniqueFd fd = file_at(folder, "lines.bin", "0123456789", 0);
    ASSERT_TRUE(fd.valid());
    char buffer[8] = {};
    platform::FdTransfer read = platform::read_fully_at(fd.get(), buffer, 3, 6);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(std::string(buffer, read.done), "678");
    read = platform::read_fully_at(fd.get(), buffer, sizeof buffer, 7);  // past the end: short
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(std::string(buffer, read.done), "789");
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 0);
}

TEST(ReadToEnd, AppendsTheRestOfTheFileToWhatIsThere) {
    platform::TempSystemFolder folder;
    const std::string text = pattern_text(70001, 'a', 23);
    platform::UniqueFd fd = file_at(folder, "big.txt", text, 5);
    ASSERT_TRUE(fd.valid());
    std::string contents = "kept:";
    ASSERT_TRUE(platform::read_to_end(fd.get(), contents));
    EXPECT_EQ(contents, "kept:" + text.substr(5));

    ASSERT_EQ(::lseek(fd.get(), 69999, SEEK_SET), 69999);
    std::vector<uint8_t> bytes{7};
    ASSERT_TRUE(platform::read_to_end(fd.get(), bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, uint8_t(text[69999]), uint8_t(text[70000])}));

    Pipe pipe;
    std::string none;
    EXPECT_FALSE(platform::read_to_end(pipe.write_end.get(), none));
    EXPECT_EQ(errno, EBADF);
}

TEST(CopyToEnd, CopiesFromThePositionAndReportsAFailedWrite) {
    platform::TempSystemFolder folder;
    const std::string text = pattern_text(100003, 'A', 19);
    platform::UniqueFd in = file_at(folder, "from.bin", text, 3);
    ASSERT_TRUE(in.valid());
    platform::UniqueFd out = open_in(folder, "to.bin", O_WRONLY | O_CREAT);
    ASSERT_TRUE(out.valid());
    ASSERT_TRUE(platform::copy_to_end(in.get(), out.get()));
    platform::UniqueFd back = open_in(folder, "to.bin", O_RDONLY);
    std::string copied;
    ASSERT_TRUE(platform::read_to_end(back.get(), copied));
    EXPECT_EQ(copied, text.substr(3));

    // Writing to the read end of a pipe fails.
    Pipe pipe;
    ASSERT_EQ(::lseek(in.get(), 0, SEEK_SET), 0);
    EXPECT_FALSE(platform::copy_to_end(in.get(), pipe.read_end.get()));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
