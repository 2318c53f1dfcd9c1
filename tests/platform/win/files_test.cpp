#include "platform/win/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/temp_system_folder.h"
#include "platform/win/unique_handle.h"

namespace {

std::string contents_of(const std::string& path) {
    platform::UniqueFile file(platform::fopen_path(path, "r"));
    if (!file)
        return "<missing>";
    std::string data;
    int c;
    while ((c = std::fgetc(file.get())) != EOF)
        data += static_cast<char>(c);
    return data;
}

TEST(CreateFile, ExclusiveOpenConflictsAndDoesNotTruncate) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_scratch_file("QIPM.TIF", "partial"));
    const std::string path = folder.scratch_path() + "qipm.tif";
    HANDLE writer = platform::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    HANDLE reader = platform::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    HANDLE exclusive = platform::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             0, nullptr);
    EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(contents_of(path), "partial");
    EXPECT_TRUE(platform::CloseHandle(writer));
    EXPECT_TRUE(platform::CloseHandle(reader));
    exclusive = platform::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(contents_of(path), "");
    EXPECT_TRUE(platform::CloseHandle(exclusive));
    EXPECT_FALSE(platform::CloseHandle(exclusive));
}

TEST(CreateFile, CreationModesReportWin32Errors) {
    platform::TempSystemFolder folder;
    const std::string path = folder.scratch_path() + "new.bin";
    EXPECT_EQ(platform::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const std::string deep = folder.scratch_path() + "nowhere/new.bin";
    EXPECT_EQ(platform::CreateFileA(deep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    HANDLE h = platform::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    platform::CloseHandle(h);
    EXPECT_EQ(platform::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST(CreateFile, ReadWriteSeekAndSize) {
    platform::TempSystemFolder folder;
    const std::string path = folder.scratch_path() + "data.bin";
    HANDLE h = platform::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const char data[] = "\x0A\x1A\x0D\x00\x7F\x01\x02";
    DWORD done = 0;
    ASSERT_TRUE(platform::WriteFile(h, data, 7, &done, nullptr));
    EXPECT_EQ(done, 7u);
    DWORD high = 99;
    EXPECT_EQ(platform::GetFileSize(h, &high), 7u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(platform::SetFilePointer(h, -3, nullptr, FILE_END), 4u);
    char back[8] = {};
    ASSERT_TRUE(platform::ReadFile(h, back, 8, &done, nullptr));
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(std::string(back, 3), std::string("\x7F\x01\x02", 3));
    EXPECT_EQ(platform::SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_TRUE(platform::SetEndOfFile(h));
    EXPECT_EQ(platform::GetFileSize(h, nullptr), 2u);
    platform::CloseHandle(h);
    // Binary: line feeds and 0x1A come back untouched.
    EXPECT_EQ(contents_of(path), std::string("\x0A\x1A", 2));
    EXPECT_FALSE(platform::ReadFile(nullptr, back, 1, &done, nullptr));
}

TEST(FileOperations, MoveRefusesAnExistingTargetAndCopyReplaces) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_scratch_file("a.txt", "alpha"));
    ASSERT_TRUE(folder.write_scratch_file("b.txt", "beta"));
    const std::string a = folder.scratch_path() + "a.txt";
    const std::string b = folder.scratch_path() + "b.txt";
    const std::string c = folder.scratch_path() + "c.txt";
    EXPECT_FALSE(platform::MoveFileA(a.c_str(), b.c_str()));
    EXPECT_EQ(contents_of(b), "beta");
    EXPECT_FALSE(platform::CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_TRUE(platform::CopyFileA(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(contents_of(b), "alpha");
    EXPECT_TRUE(platform::MoveFileA((folder.scratch_path() + "A.TXT").c_str(), c.c_str()));
    EXPECT_EQ(platform::GetFileAttributesA(a.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(contents_of(c), "alpha");
    EXPECT_TRUE(platform::DeleteFileA(c.c_str()));
    EXPECT_FALSE(platform::DeleteFileA(c.c_str()));
    EXPECT_TRUE(platform::CreateDirectoryA((folder.scratch_path() + "Sub").c_str(), nullptr));
    EXPECT_FALSE(platform::CreateDirectoryA((folder.scratch_path() + "Sub").c_str(), nullptr));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(platform::GetFileAttributesA((folder.scratch_path() + "sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FindFile, IcmPatternIgnoresCaseAndTakesIcc) {
    platform::TempSystemFolder folder;
    for (const char* name : {"color/b.ICM", "color/a.icc", "color/c.icm", "color/d.txt", "color/e.icmx"})
        ASSERT_TRUE(folder.write_file(name, "1234567"));
    WIN32_FIND_DATAA data;
    HANDLE find = platform::FindFirstFileA((folder.path() + "Color\\*.icm").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> names{data.cFileName};
    EXPECT_EQ(data.nFileSizeLow, 7u);
    while (platform::FindNextFileA(find, &data))
        names.push_back(data.cFileName);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(platform::FindClose(find));
    EXPECT_EQ(names, (std::vector<std::string>{"a.icc", "b.ICM", "c.icm"}));
    EXPECT_EQ(platform::FindFirstFileA((folder.path() + "color/*.tif").c_str(), &data),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WorkFile, OpensPrivateInTheUserFolderWithoutFollowingLinks) {
    platform::TempSystemFolder folder;
    platform::UniqueFd fd(platform::open_work_file("NeloScan.bmp", O_RDWR | O_CREAT));
    ASSERT_TRUE(fd.valid());
    EXPECT_EQ(::write(fd.get(), "BM", 2), 2);
    EXPECT_EQ(contents_of(folder.user_path() + "NeloScan.bmp"), "BM");
    struct stat st {};
    ASSERT_EQ(::stat((folder.user_path() + "NeloScan.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(::access((folder.path() + "NeloScan.bmp").c_str(), F_OK), 0);
    ASSERT_EQ(::symlink((folder.user_path() + "NeloScan.bmp").c_str(), (folder.user_path() + "QvPreview.tmp").c_str()),
              0);
    EXPECT_EQ(platform::open_work_file("QvPreview.tmp", O_RDWR), -1);
    EXPECT_EQ(errno, ELOOP);
    for (const char* name : {"../x", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::open_work_file(name, O_RDWR | O_CREAT), -1);
        EXPECT_EQ(errno, EINVAL);
    }
}

}  // namespace
