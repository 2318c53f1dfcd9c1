#include "imaging/rotate_scan.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/image_utilities.h"
#include "imaging/library_state.h"
#include "imaging/process_image.h"
#include "imaging/resample.h"
#include "imaging_fixture.h"
#include "raw_files.h"
#include "interfaces/status.h"
#include "platform/win/disk.h"
#include "platform/win/system_info.h"
#include "platform/win/temp_system_folder.h"
#include "rotation_reference.h"

namespace {

using namespace imaging;
using imaging_test::pattern;
using imaging_test::read_file;
using imaging_test::write_file;
using imaging_test::reference_rotation;

// Work folders left in the system folder.
int work_folders(const std::string& folder) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            count += std::strncmp(e->d_name, "qvdsp-", 6) == 0 ? 1 : 0;
        closedir(dir);
    }
    return count;
}

uint64_t no_space(const std::string&) { return 0; }

struct Scan {
    const char* name;
    uint32_t kind;
    int bits;
    uint32_t flags;
    int bytes_per_pixel;  // of the raw file
    int sample_bits;      // of the raw file
    int scan_x = 600;
    int scan_y = 600;
    int out_x = 600;
    int out_y = 600;
    int angle = 17;
};

const uint32_t kDevice = QV_FLAG_ALL_TABLES | QV_FLAG_DEVICE_LAYOUT;

// A frame 28 x 23 units of 1/600 inch with a job for it, and the raw file
// the engine's first pass leaves in the system folder.
class RotateScanTest : public testing::Test {
protected:
    void SetUp() override {
        reset_library_for_tests();
        m_raw_path = m_system.scratch_path() + "RotPre";
        m_path_buffer.assign(m_raw_path.begin(), m_raw_path.end());
        m_path_buffer.push_back('\0');
    }
    void TearDown() override {
        platform::set_free_space_provider(nullptr);
        reset_library_for_tests();
    }

    std::unique_ptr<ScanJob> begin(const Scan& s) {
        auto job = imaging_test::reset_job();
        job->ImageKind = s.kind;
        job->BitsPerSample = static_cast<int16_t>(s.bits);
        job->Flags = s.flags;
        job->RectUnit = 600;
        job->ScanResX = static_cast<uint16_t>(s.scan_x);
        job->ScanResY = static_cast<uint16_t>(s.scan_y);
        job->OutputResX = static_cast<uint16_t>(s.out_x);
        job->OutputResY = static_cast<uint16_t>(s.out_y);
        job->Rect = m_rect;
        job->RotationAngle = static_cast<int16_t>(s.angle);
        job->RawFilePath = m_path_buffer.data();
        job->Gamma[0] = 130;
        job->Shadow[2] = 9;
        EXPECT_EQ(process_image(QV_CMD_BEGIN_SCAN, job.get()), status::kOk);
        m_after_begin = *job;
        ScanInput input;
        EXPECT_TRUE(scan_input(library().scan, &input));
        m_width = input.width;
        m_lines = input.lines;
        // The upright bounds of the turned frame, as the engine scans them.
        const Rect32 b = RotatedBounds(Rect32{m_rect[0], m_rect[1], m_rect[2], m_rect[3]}, s.angle);
        m_source_width = ((b.right * 1200 / 600 - b.left * 1200 / 600) * s.scan_x / 1200) / 4 * 4;
        m_source_height = (b.bottom - b.top) * s.scan_y / 600;
        m_raw = pattern(static_cast<size_t>(m_source_width) * m_source_height * s.bytes_per_pixel, 21);
        if (s.sample_bits == 16)
            for (size_t i = 1; i < m_raw.size(); i += 2)
                m_raw[i] &= 0x3F;  // varied 16-bit values, high bytes kept distinct
        write_file(m_raw_path, m_raw);
        return job;
    }

    platform::TempSystemFolder m_system;
    std::string m_raw_path;
    std::vector<char> m_path_buffer;
    int32_t m_rect[4] = {0, 0, 28, 23};
    ScanJob m_after_begin{};
    int m_width = 0, m_lines = 0;
    int m_source_width = 0, m_source_height = 0;
    std::vector<uint8_t> m_raw;
};

// Square pixels: the file rotation, in each layout the device delivers.
TEST_F(RotateScanTest, SquarePixelsTurnTheRawFileInEveryLayout) {
    const Scan scans[] = {
        {"8-bit grey", QV_IMAGE_GREY, 8, kDevice, 1, 8},
        {"24-bit colour", QV_IMAGE_COLOR, 8, kDevice, 3, 8},
        {"16-bit grey", QV_IMAGE_GREY, 16, kDevice | QV_FLAG_DEVICE_16BIT, 2, 16},
        {"48-bit colour", QV_IMAGE_COLOR, 16, kDevice | QV_FLAG_DEVICE_16BIT, 6, 16},
        {"16-bit colour widened later", QV_IMAGE_COLOR, 16, kDevice, 3, 8},
        {"line art from colour", QV_IMAGE_LINE_ART, 1, QV_FLAG_ALL_TABLES, 3, 8},
        {"grey by -30 degrees", QV_IMAGE_GREY, 8, kDevice, 1, 8, 600, 600, 600, 600, -30},
    };
    for (const auto& s : scans) {
        SCOPED_TRACE(s.name);
        auto job = begin(s);
        platform::clear_debug_output();
        ASSERT_EQ(process_image(QV_CMD_ROTATE_SCAN, job.get()), status::kOk);

        const std::vector<std::string> lines = {
            "Width Before = " + std::to_string(m_source_width) + "\n",
            "Height Before = " + std::to_string(m_source_height) + "\n",
            "Width = " + std::to_string(m_width) + "\n", "Height = " + std::to_string(m_lines)};
        EXPECT_EQ(platform::debug_output(), lines);
        EXPECT_EQ(read_file(m_raw_path), reference_rotation(m_raw, m_source_width, m_source_height, m_width,
                                                            m_lines, s.angle, s.bytes_per_pixel, s.sample_bits));
        // The record describes the file as it now lies.
        EXPECT_EQ(job->Width, static_cast<uint32_t>(m_width));
        EXPECT_EQ(job->Lines, m_lines);
        EXPECT_EQ(job->BytesPerLine, m_width * s.bytes_per_pixel);
        EXPECT_EQ(work_folders(m_system.path()), 0);

        // The next strip restores the frame's own geometry.
        ASSERT_EQ(process_image(QV_CMD_PROCESS_STRIP, job.get()), status::kOk);
        EXPECT_EQ(job->Width, m_after_begin.Width);
        EXPECT_EQ(job->Lines, m_after_begin.Lines);
        EXPECT_EQ(job->BytesPerLine, m_after_begin.BytesPerLine);
        EXPECT_EQ(job->LinesDone, job->StripLines);
        process_image(QV_CMD_END_SCAN, job.get());
    }
}

void resample_x(std::vector<uint8_t>& out, int target, int out_width, const std::vector<uint8_t>& in,
                int source, int in_width, int lines, int bits, int samples) {
    out.assign(static_cast<size_t>(out_width) * lines * samples * (bits / 8), 0);
    if (target > source)
        LinearResampleX(out.data(), target, out_width, in.data(), source, in_width, lines, bits, samples);
    else
        AreaResampleX(out.data(), target, out_width, in.data(), source, in_width, lines, bits, samples);
}

// Non-square pixels: lines resampled to square pixels, turned, and
// resampled back, through the mapped work files.
TEST_F(RotateScanTest, NonSquarePixelsTurnThroughTheMappedFiles) {
    const Scan scans[] = {
        {"colour 300 x 600", QV_IMAGE_COLOR, 8, kDevice, 3, 8, 300, 600, 300, 600},
        {"16-bit grey 600 x 300", QV_IMAGE_GREY, 16, kDevice | QV_FLAG_DEVICE_16BIT, 2, 16, 600, 300, 600, 300},
        {"grey 600 x 200 by 100", QV_IMAGE_GREY, 8, kDevice, 1, 8, 600, 200, 600, 200, 100},
    };
    for (const auto& s : scans) {
        SCOPED_TRACE(s.name);
        auto job = begin(s);
        const int samples = s.bytes_per_pixel / (s.sample_bits / 8);
        const int square_source = m_source_width * s.scan_y / s.scan_x;
        const int square_target = m_width * s.scan_y / s.scan_x;
        std::vector<uint8_t> square, expected;
        resample_x(square, s.scan_y, square_source, m_raw, s.scan_x, m_source_width, m_source_height,
                   s.sample_bits, samples);
        const auto turned = reference_rotation(square, square_source, m_source_height, square_target, m_lines,
                                               s.angle, s.bytes_per_pixel, s.sample_bits, true);
        resample_x(expected, s.scan_x, m_width, turned, s.scan_y, square_target, m_lines, s.sample_bits, samples);

        ASSERT_EQ(process_image(QV_CMD_ROTATE_SCAN, job.get()), status::kOk);
        EXPECT_EQ(read_file(m_raw_path), expected);
        EXPECT_EQ(job->Width, static_cast<uint32_t>(m_width));
        EXPECT_EQ(job->Lines, m_lines);
        EXPECT_EQ(job->BytesPerLine, m_width * s.bytes_per_pixel);
        EXPECT_EQ(work_folders(m_system.path()), 0);
        process_image(QV_CMD_END_SCAN, job.get());
    }
}

// A full disk and a missing raw file, on both paths: the status, the file
// and the record as they were, nothing left behind.
TEST_F(RotateScanTest, FileFailuresAreReportedAndChangeNothing) {
    struct Case {
        const char* name;
        int scan_y;
        bool full;
        int32_t expected;
    };
    const Case cases[] = {
        {"full disk, square pixels", 600, true, status::kNoMemory},
        {"full disk, mapped", 1200, true, status::kNoMemory},
        {"missing raw file, square pixels", 600, false, status::kFileIo},
        {"missing raw file, mapped", 1200, false, status::kFileIo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scan s{"", QV_IMAGE_COLOR, 8, kDevice, 3, 8, 600, c.scan_y, 600, c.scan_y};
        auto job = begin(s);
        if (c.full)
            platform::set_free_space_provider(no_space);
        else
            std::remove(m_raw_path.c_str());
        EXPECT_EQ(process_image(QV_CMD_ROTATE_SCAN, job.get()), c.expected);
        platform::set_free_space_provider(nullptr);
        struct stat info {};
        if (c.full)
            EXPECT_EQ(read_file(m_raw_path), m_raw);
        else
            EXPECT_NE(stat(m_raw_path.c_str(), &info), 0);
        EXPECT_EQ(job->Width, m_after_begin.Width);
        EXPECT_EQ(job->Lines, m_after_begin.Lines);
        EXPECT_EQ(job->BytesPerLine, m_after_begin.BytesPerLine);
        EXPECT_EQ(work_folders(m_system.path()), 0);
        process_image(QV_CMD_END_SCAN, job.get());
    }
}

TEST_F(RotateScanTest, WithoutAScanOrAPathThereIsNothingToTurn) {
    auto job = imaging_test::reset_job();
    job->RawFilePath = m_path_buffer.data();
    job->Rect = m_rect;
    job->RotationAngle = 17;
    EXPECT_EQ(process_image(QV_CMD_ROTATE_SCAN, job.get()), status::kError);
    Scan s{"", QV_IMAGE_GREY, 8, kDevice, 1, 8};
    auto scanning = begin(s);
    scanning->RawFilePath = nullptr;
    EXPECT_EQ(process_image(QV_CMD_ROTATE_SCAN, scanning.get()), status::kError);
}

// 1-bit pixels cannot be blended; such a job is refused before its scan.
TEST_F(RotateScanTest, DeviceLineArtWithAnAngleIsRefusedAtBegin) {
    auto job = imaging_test::reset_job();
    job->ImageKind = QV_IMAGE_LINE_ART;
    job->Flags = kDevice;
    job->RectUnit = 600;
    job->ScanResX = job->ScanResY = job->OutputResX = job->OutputResY = 600;
    job->Rect = m_rect;
    job->RotationAngle = 17;
    EXPECT_EQ(process_image(QV_CMD_BEGIN_SCAN, job.get()), status::kUnsupportedMode);
    job->RotationAngle = 0;
    EXPECT_EQ(process_image(QV_CMD_BEGIN_SCAN, job.get()), status::kOk);
}

struct PassOutput {
    std::vector<uint8_t> bytes;
    uint32_t width = 0;
    int lines = 0;
    int bytes_per_line = 0;
};

// Feeds a raw file through command 9 as the engine's second pass does.
PassOutput feed(ScanJob& job, const std::vector<uint8_t>& raw, size_t raw_line, int per_strip,
                uint8_t* buffer, const ScanJob* restored) {
    PassOutput out;
    const size_t total = raw.size() / raw_line;
    for (size_t first = 0; first < total; first += static_cast<size_t>(per_strip)) {
        const size_t n = std::min<size_t>(static_cast<size_t>(per_strip), total - first);
        std::memcpy(buffer, raw.data() + first * raw_line, n * raw_line);
        job.Data = buffer;
        EXPECT_EQ(process_image(QV_CMD_PROCESS_STRIP, &job), status::kOk);
        if (first == 0 && restored) {
            EXPECT_EQ(job.Width, restored->Width);
            EXPECT_EQ(job.Lines, restored->Lines);
            EXPECT_EQ(job.BytesPerLine, restored->BytesPerLine);
        }
        out.bytes.insert(out.bytes.end(), job.Data, job.Data + static_cast<size_t>(job.BytesPerLine) * job.StripLines);
    }
    EXPECT_EQ(job.LinesDone, job.Lines);
    out.width = job.Width;
    out.lines = job.Lines;
    out.bytes_per_line = job.BytesPerLine;
    return out;
}

// The second pass of a rotated frame: the turned file, fed back in strips,
// comes out at the output resolution with the frame's output size, just as
// a scan of the upright frame with those pixels would.
TEST_F(RotateScanTest, SecondPassGivesTheFramesOutputSize) {
    imaging_test::ScopedStripBudget budget(28 * 3 * 4);
    const Scan s{"colour 600 to 300", QV_IMAGE_COLOR, 8, kDevice, 3, 8, 600, 600, 300, 300};
    auto job = begin(s);
    const int per_strip = job->StripLines;
    ASSERT_EQ(per_strip, 4);
    uint8_t* buffer = job->Data;
    ASSERT_EQ(process_image(QV_CMD_ROTATE_SCAN, job.get()), status::kOk);
    EXPECT_EQ(job->BytesPerLine, 28 * 3);  // the raw file's lines
    const auto turned = read_file(m_raw_path);
    const PassOutput second = feed(*job, turned, 28 * 3, per_strip, buffer, &m_after_begin);
    process_image(QV_CMD_END_SCAN, job.get());
    // 28 units of 1/600 inch at 300 dpi: 14 pixels, down to 12; 23 units: 11 lines.
    EXPECT_EQ(second.width, 12u);
    EXPECT_EQ(second.lines, 11);
    EXPECT_EQ(second.bytes_per_line, 36);
    EXPECT_EQ(second.bytes.size(), 36u * 11);

    Scan upright = s;
    upright.angle = 0;
    auto plain = begin(upright);
    const PassOutput direct = feed(*plain, turned, 28 * 3, per_strip, plain->Data, nullptr);
    process_image(QV_CMD_END_SCAN, plain.get());
    EXPECT_EQ(second.bytes, direct.bytes);
}

}  // namespace
