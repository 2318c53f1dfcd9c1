// Staged images and files in progress side by side.
#include "support/fileformat/writer_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "support/fileformat/file_io.h"
#include "support/fileformat/session_table.h"
#include "tests/support/fileformat/writer_fixture.h"

namespace fileformat::fixture {
namespace {

off_t size_of(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return st.st_size;
}

TEST(WriterSession, AStagedImageReachesTheFileOnlyAtTheEnd) {
    WriterTest test;
    const std::string path = test.file("staged.bmp");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const TestImage image = make_image(FILEFORMAT_RGB, 24, 8, 37, 23);
    FileFormatRecord record = make_record(FILEFORMAT_BMP, image, 2);
    ASSERT_EQ(file_format_command(FILEFORMAT_BEGIN, fd, &record), 0);
    ASSERT_EQ(write_bands(fd, image, BandPlan::StagedAtLine), 0);
    EXPECT_EQ(size_of(fd), 0);
    // The staging file sits in a private folder of the user folder.
    const std::string folder = staging_folder_of(fd);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.rfind(test.user_folder(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(file_format_command(FILEFORMAT_END, fd, &record), 0);
    EXPECT_EQ(size_of(fd), 54 + 112 * 23);
    ::close(fd);
    EXPECT_NE(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(test.leftovers({"staged.bmp"}).empty());
}

std::atomic<int> g_failing_fd{-1};

ssize_t fail_on_one_file(int fd, const void* data, size_t bytes) {
    if (fd == g_failing_fd.load()) {
        errno = EIO;
        return -1;
    }
    return ::write(fd, data, bytes);
}

TEST(WriterSession, TheStagingFileGoesAlsoWhenTheCopyFails) {
    WriterTest test;
    const std::string path = test.file("lost.tif");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const TestImage image = make_image(FILEFORMAT_GREY, 8, 8, 37, 23);
    FileFormatRecord record = make_record(FILEFORMAT_TIFF, image, 2);
    ASSERT_EQ(file_format_command(FILEFORMAT_BEGIN, fd, &record), 0);
    ASSERT_EQ(write_bands(fd, image, BandPlan::StagedStripes), 0);
    g_failing_fd = fd;
    set_write_function(fail_on_one_file);
    EXPECT_EQ(file_format_command(FILEFORMAT_END, fd, &record), QV_FILEFORMAT_CREATE_FAILED);
    set_write_function(nullptr);
    g_failing_fd = -1;
    ::close(fd);
    EXPECT_TRUE(test.leftovers({"lost.tif"}).empty());
}

TEST(WriterSession, TagBlocksGivenBeforeAStagedBeginDoNotReachTheFile) {
    WriterTest test;
    const uint8_t block[] = {5, 0, 'a', 'b', 'c', 'd', 'e'};
    ASSERT_EQ(file_format_command(21, -1, const_cast<uint8_t*>(block)), 0);
    const TestImage image = make_image(FILEFORMAT_GREY, 8, 8, 37, 23);
    const std::string path = test.file("staged.tif");
    ASSERT_EQ(write_file(path, make_record(FILEFORMAT_TIFF, image, 2), image,
                         BandPlan::StagedAtLine).status, 0);
    const std::vector<uint8_t> b = read_file(path);
    const size_t entry = 10 + 12 * (le16(b, 8) - 3);  // 37459
    EXPECT_EQ(le16(b, entry), 37459);
    EXPECT_EQ(le32(b, entry + 4), 2u);
    EXPECT_EQ(le32(b, entry + 8), 0u);
}

TEST(WriterSession, ANewBeginOnAHandleDropsItsStagedImage) {
    WriterTest test;
    const std::string path = test.file("again.tga");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const TestImage image = make_image(FILEFORMAT_GREY, 8, 8, 37, 23);
    FileFormatRecord staged = make_record(FILEFORMAT_TGA, image, 2);
    ASSERT_EQ(file_format_command(FILEFORMAT_BEGIN, fd, &staged), 0);
    const std::string folder = staging_folder_of(fd);
    FileFormatRecord straight = make_record(FILEFORMAT_TGA, image, 0);
    ASSERT_EQ(file_format_command(FILEFORMAT_BEGIN, fd, &straight), 0);
    struct stat st {};
    EXPECT_NE(::stat(folder.c_str(), &st), 0);
    ASSERT_EQ(write_bands(fd, image, BandPlan::Straight), 0);
    ASSERT_EQ(file_format_command(FILEFORMAT_END, fd, &straight), 0);
    ::close(fd);
    EXPECT_EQ(read_file(path).size(), 18u + 37 * 23);
}

TEST(WriterSession, TwoFilesCanBeWrittenInTurn) {
    // The separation mode: the engine's file and the hand-off file, their
    // commands given in turn.
    WriterTest test;
    const std::string engine_path = test.file("engine.bmp");
    const std::string handoff_path = test.file("handoff.tif");
    const int engine = ::open(engine_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const int handoff = ::open(handoff_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const TestImage rgb = make_image(FILEFORMAT_RGB, 24, 8, 37, 23);
    const TestImage cmy = make_image(FILEFORMAT_CMYK, 24, 8, 37, 23);
    FileFormatRecord engine_record = make_record(FILEFORMAT_BMP, rgb);
    FileFormatRecord handoff_record = make_record(FILEFORMAT_TIFF, cmy);
    ASSERT_EQ(file_format_command(FILEFORMAT_BEGIN, engine, &engine_record), 0);
    ASSERT_EQ(file_format_command(FILEFORMAT_BEGIN, handoff, &handoff_record), 0);
    for (uint32_t line = 0; line < 23; line += 5) {
        const uint32_t n = std::min(5u, 23 - line);
        std::vector<uint8_t> a(rgb.data.begin() + line * 111, rgb.data.begin() + (line + n) * 111);
        std::vector<uint8_t> b(cmy.data.begin() + line * 111, cmy.data.begin() + (line + n) * 111);
        FileFormatBand hb{0, static_cast<int32_t>(line), n * 111, 111, 0, b.data()};
        FileFormatBand eb{0, static_cast<int32_t>(line), n * 111, 111, 0, a.data()};
        ASSERT_EQ(file_format_command(FILEFORMAT_WRITE_BAND, handoff, &hb), 0);
        ASSERT_EQ(file_format_command(FILEFORMAT_WRITE_BAND, engine, &eb), 0);
    }
    ASSERT_EQ(file_format_command(FILEFORMAT_END, engine, &engine_record), 0);
    ASSERT_EQ(file_format_command(FILEFORMAT_END, handoff, &handoff_record), 0);
    ::close(engine);
    ::close(handoff);
    const std::vector<uint8_t> bmp = read_file(engine_path);
    ASSERT_EQ(bmp.size(), 54u + 112 * 23);
    EXPECT_EQ(bmp[54 + 112 * 22], rgb.data[2]);  // top line, stored last, blue first
    const std::vector<uint8_t> tif = read_file(handoff_path);
    ASSERT_EQ(tif.size(), 467u + 111 * 23);
    EXPECT_TRUE(std::equal(cmy.data.begin(), cmy.data.end(), tif.begin() + 467));
}

}  // namespace
}  // namespace fileformat::fixture
