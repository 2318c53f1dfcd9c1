// The native and file transfers of the separation program's result, on a
// result written here by hand: line-art, grey, palette and colour bitmaps
// with their colour tables, and each way a transfer can fail (memory, disk
// space, a short write), after which nothing is left behind and the next
// transfer still delivers the whole image.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "open_control_window.h"
#include "platform/twain/twain.h"
#include "platform/win/disk.h"
#include "platform/win/little_endian.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"
#include "source/jobs/job.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/text/localizer.h"
#include "test_files.h"

namespace twain_test {
namespace {

// A frame of 1212 by 600 (1/1200 inch) at 100 dpi: 100 pixels, 50 lines
// (line art: rounded to whole 32-bit groups).
constexpr int kFrameRight = 1212;
constexpr int kFrameBottom = 600;

uint8_t sample(uint32_t row, uint32_t byte) { return static_cast<uint8_t>((row * 37 + byte * 11 + 5) % 256); }


// An uncompressed little-endian TIFF of one strip, as the program leaves
// its result: rows of row_bytes bytes whose values differ by row and byte.
std::vector<uint8_t> result_tiff(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits,
                                 uint32_t* row_bytes) {
    *row_bytes = (width * samples * bits + 7) / 8;
    const uint32_t pixels_at = 8;
    const uint32_t pixel_bytes = *row_bytes * height;
    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    append_le32(out, pixels_at + pixel_bytes);  // the directory follows the pixels
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t b = 0; b < *row_bytes; ++b)
            out.push_back(sample(y, b));
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const Entry entries[] = {
        {256, 4, width},     {257, 4, height},    {258, 3, bits},      {259, 3, 1},
        {262, 3, samples == 3 ? 2u : 1u},         {273, 4, pixels_at}, {277, 3, samples},
        {278, 4, height},    {279, 4, pixel_bytes},
    };
    append_le16(out, sizeof entries / sizeof entries[0]);
    for (const Entry& e : entries) {
        append_le16(out, e.tag);
        append_le16(out, e.type);
        append_le32(out, 1);
        append_le32(out, e.value);
    }
    append_le32(out, 0);
    return out;
}

enum class Through { Native, File, Memory };

class SeparationTransfer : public FullControlWindow {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        Control().SetOperatorType(6941);
        m_target = m_folder->scratch_path() + "delivered.bmp";
    }
    void TearDown() override {
        platform::set_global_alloc_limit(0);
        platform::set_free_space_provider(nullptr);
        FullControlWindow::TearDown();
    }

    // The job in scan_mode and its result on disk, extra_columns wider and
    // extra_rows longer than the image the host is told of.
    void Offer(int scan_mode, uint16_t samples, uint16_t bits, int extra_columns = 0, int extra_rows = 0) {
        Job().SetScanRect(0, 0, kFrameRight, kFrameBottom);
        ASSERT_EQ(Job().SetScanMode(scan_mode), 1);
        Job().BuildScanJob(0);
        Source().NotifyXferReady();
        ASSERT_EQ(Source().GetState(), twain::kStateXferReady);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        m_width = static_cast<uint32_t>(info.ImageWidth);
        m_height = static_cast<uint32_t>(info.ImageLength);
        ASSERT_GT(m_width, 0u);
        ASSERT_GT(m_height, 0u);
        const std::vector<uint8_t> tiff =
            result_tiff(static_cast<uint32_t>(static_cast<int>(m_width) + extra_columns),
                        static_cast<uint32_t>(static_cast<int>(m_height) + extra_rows), samples, bits,
                        &m_result_row_bytes);
        m_row_bytes = (m_width * samples * bits + 7) / 8;
        std::ofstream(GetQipmTifPath(), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()),
                                                                 static_cast<std::streamsize>(tiff.size()));
        platform::responder_clear();
    }

    // The rows of a memory transfer, top row first, placed by their offsets.
    std::vector<uint8_t> ReceiveByMemory(TW_UINT16* rc) {
        std::vector<uint8_t> rows(size_t{m_row_bytes} * m_height, 0);
        std::vector<uint8_t> buffer(size_t{m_row_bytes} * 7);
        *rc = TWRC_SUCCESS;
        for (int n = 0; n < 1000 && *rc == TWRC_SUCCESS; ++n) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            strip.Memory.TheMem = buffer.data();
            *rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (*rc != TWRC_SUCCESS && *rc != TWRC_XFERDONE)
                return {};
            for (uint32_t r = 0; r < strip.Rows && strip.YOffset + r < m_height; ++r)
                std::copy_n(buffer.begin() + static_cast<long>(r * m_row_bytes), m_row_bytes,
                            rows.begin() + static_cast<long>((strip.YOffset + r) * m_row_bytes));
        }
        return rows;
    }

    // What the host receives of the image, as Expected() gives it.
    std::vector<uint8_t> Receive(Through through, uint16_t samples, TW_UINT16* rc) {
        if (through == Through::Memory)
            return ReceiveByMemory(rc);
        return Rows(Deliver(through, rc), samples);
    }

    // The packed bitmap (info header on) of one transfer; empty on failure.
    std::vector<uint8_t> Deliver(Through through, TW_UINT16* rc) {
        std::vector<uint8_t> packed;
        if (through == Through::Native) {
            TW_HANDLE handle = nullptr;
            *rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
            if (*rc == TWRC_XFERDONE && handle != nullptr) {
                const auto* bytes = static_cast<const uint8_t*>(platform::GlobalLock(handle));
                packed.assign(bytes, bytes + platform::GlobalSize(handle));
                platform::GlobalUnlock(handle);
            }
            if (handle != nullptr)
                platform::GlobalFree(handle);
            return packed;
        }
        TW_SETUPFILEXFER setup{};
        std::strncpy(setup.FileName, m_target.c_str(), sizeof setup.FileName - 1);
        setup.Format = TWFF_BMP;
        EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        *rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        if (*rc != TWRC_XFERDONE)
            return packed;
        const std::vector<uint8_t> file = read_file_bytes(m_target);
        EXPECT_GT(file.size(), 14u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(platform::le_u32(file.data() + 2), file.size());
        packed.assign(file.begin() + 14, file.end());
        EXPECT_EQ(platform::le_u32(file.data() + 10), 14 + 40 + platform::le_u32(packed.data() + 32) * 4);
        return packed;
    }

    // Back to enabled for the next image.
    void EndImage() {
        TW_PENDINGXFERS pending{};
        if (Source().GetState() == twain::kStateTransferring)
            Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (Source().GetState() == twain::kStateXferReady)
            Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }

    // The rows of packed, bottom-up, each row_bytes long (colour turned back
    // to red first), top row first.
    std::vector<uint8_t> Rows(const std::vector<uint8_t>& packed, uint16_t samples) const {
        std::vector<uint8_t> rows;
        if (packed.size() < 40)
            return rows;
        const uint32_t stride = (m_row_bytes + 3) / 4 * 4;
        const size_t bits_at = 40 + size_t{platform::le_u32(packed.data() + 32)} * 4;
        if (packed.size() < bits_at + size_t{stride} * m_height)
            return rows;
        for (uint32_t y = 0; y < m_height; ++y) {
            const uint8_t* row = packed.data() + bits_at + size_t{stride} * (m_height - 1 - y);
            for (uint32_t b = 0; b < m_row_bytes; ++b)
                rows.push_back(samples == 3 ? row[b - b % 3 + 2 - b % 3] : row[b]);
        }
        return rows;
    }
    std::vector<uint8_t> Expected() const {
        std::vector<uint8_t> rows;
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t b = 0; b < m_row_bytes; ++b)
                rows.push_back(b < m_result_row_bytes ? sample(y, b) : 0);
        return rows;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            texts.push_back(box.text);
        return texts;
    }

    std::string m_target;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_row_bytes = 0;         // of the image the host is told of
    uint32_t m_result_row_bytes = 0;  // of the program's result
};

TEST_F(SeparationTransfer, EachKindOfResultBecomesABitmapWithItsColourTable) {
    RGBQUAD palette8[256];
    {
        TW_PALETTE8 reported{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &reported), TWRC_SUCCESS);
        for (int i = 0; i < 256; ++i)
            palette8[i] = RGBQUAD{reported.Colors[i].Channel3, reported.Colors[i].Channel2,
                                  reported.Colors[i].Channel1, 0};
    }
    struct Case {
        const char* what;
        int scan_mode;
        uint16_t samples;
        uint16_t bits;
        uint32_t colours;
    };
    const Case cases[] = {
        {"line art", job_ids::kModeLineArt, 1, 1, 2},
        {"grey", job_ids::kModeGrey, 1, 8, 256},
        {"palette", job_ids::kMode256Colors, 1, 8, 256},
        {"colour", job_ids::kModeRgb, 3, 8, 0},
    };
    for (const Through through : {Through::Native, Through::File}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (through == Through::Native ? ", native" : ", file"));
            Offer(c.scan_mode, c.samples, c.bits);
            ASSERT_FALSE(HasFatalFailure());
            TW_UINT16 rc = 0;
            const std::vector<uint8_t> packed = Deliver(through, &rc);
            EXPECT_EQ(rc, TWRC_XFERDONE);
            ASSERT_GE(packed.size(), 40u + c.colours * 4);
            EXPECT_EQ(platform::le_u32(packed.data() + 4), m_width);
            EXPECT_EQ(platform::le_u32(packed.data() + 8), m_height);
            EXPECT_EQ(platform::le_u16(packed.data() + 14), c.samples * c.bits);
            EXPECT_EQ(platform::le_u32(packed.data() + 32), c.colours);
            for (uint32_t i = 0; i < c.colours; ++i) {
                const uint8_t* entry = packed.data() + 40 + i * 4;
                uint8_t red = 0, green = 0, blue = 0;
                if (c.scan_mode == job_ids::kMode256Colors) {
                    red = palette8[i].rgbRed;
                    green = palette8[i].rgbGreen;
                    blue = palette8[i].rgbBlue;
                } else {
                    red = green = blue = static_cast<uint8_t>(c.colours == 2 ? i * 255 : i);
                }
                ASSERT_EQ(entry[0], blue) << "entry " << i;
                ASSERT_EQ(entry[1], green) << "entry " << i;
                ASSERT_EQ(entry[2], red) << "entry " << i;
            }
            EXPECT_EQ(Rows(packed, c.samples), Expected());
            EXPECT_TRUE(Boxes().empty());
            EndImage();
        }
    }
}

// The program may hand back another size than the job's: the bitmap keeps
// the size the host was told of, in the native bitmap and the file alike,
// short rows filled with black and rows past its end left out.
TEST_F(SeparationTransfer, AResultOfAnotherSizeFillsTheToldSizeAlikeNativeAndFile) {
    struct Case {
        const char* what;
        int extra_columns;
        int extra_rows;
    };
    const Case cases[] = {
        {"narrower and longer", -10, 5},
        {"wider and shorter", 6, -4},
    };
    for (const Through through : {Through::Native, Through::File}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (through == Through::Native ? ", native" : ", file"));
            Offer(job_ids::kModeGrey, 1, 8, c.extra_columns, c.extra_rows);
            ASSERT_FALSE(HasFatalFailure());
            TW_UINT16 rc = 0;
            std::vector<uint8_t> want = Expected();
            if (c.extra_rows < 0)
                std::fill(want.end() + c.extra_rows * static_cast<int>(m_row_bytes), want.end(), 0);
            EXPECT_EQ(Receive(through, 1, &rc), want);
            EXPECT_EQ(rc, TWRC_XFERDONE);
            EXPECT_TRUE(Boxes().empty());
            EndImage();
        }
    }
}

// A file size limit below the bitmap's header: the header's write comes
// short. Growing the file past the limit would raise SIGXFSZ, which is
// ignored meanwhile so the write's failure is what the transfer sees.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_old_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_old_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_old_handler)(int) = SIG_DFL;
};

uint64_t no_free_space(const std::string&) { return 0; }

TEST_F(SeparationTransfer, AFailedTransferLeavesNothingAndTheNextDeliversTheWholeImage) {
    enum class Fault { Memory, Disk, ShortWrite, LeftAfterAStrip };
    struct Case {
        const char* what;
        Through through;
        Fault fault;
        int text_id;  // 0: no box
        TW_UINT16 condition;
    };
    const Case cases[] = {
        {"no memory for the bitmap", Through::Native, Fault::Memory, 21003, TWCC_LOWMEMORY},
        {"no memory for the strips", Through::File, Fault::Memory, 21003, TWCC_LOWMEMORY},
        {"no disk space", Through::File, Fault::Disk, 21004, TWCC_OPERATIONERROR},
        {"a short write", Through::File, Fault::ShortWrite, 21007, TWCC_OPERATIONERROR},
        // The host took a strip of the last image and ended it there; the
        // next image is a new file, read from its first row.
        {"memory after an image left", Through::Memory, Fault::LeftAfterAStrip, 0, 0},
        {"native after an image left", Through::Native, Fault::LeftAfterAStrip, 0, 0},
        {"file after an image left", Through::File, Fault::LeftAfterAStrip, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(job_ids::kModeRgb, 3, 8);
        ASSERT_FALSE(HasFatalFailure());
        std::ofstream(m_target) << "the host's old file";
        const size_t live_before = platform::global_live_count();
        TW_UINT16 rc = 0;
        if (c.fault == Fault::LeftAfterAStrip) {
            std::vector<uint8_t> buffer(m_row_bytes * 3);
            TW_IMAGEMEMXFER strip{};
            strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            strip.Memory.TheMem = buffer.data();
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_SUCCESS);
            const TW_UINT32 rows = strip.Rows;  // the record is packed: no reference into it
            ASSERT_EQ(rows, 3u);
            EndImage();
            // The program's next result replaces the file.
            ::unlink(GetQipmTifPath().c_str());
            Offer(job_ids::kModeRgb, 3, 8);
            ASSERT_FALSE(HasFatalFailure());
        } else {
            std::vector<uint8_t> packed;
            {
                // Big enough for a 14-byte file header and the strip record;
                // too small for the bitmap or its strips.
                if (c.fault == Fault::Memory)
                    platform::set_global_alloc_limit(64);
                if (c.fault == Fault::Disk)
                    platform::set_free_space_provider(&no_free_space);
                std::unique_ptr<FileSizeLimit> limit;
                if (c.fault == Fault::ShortWrite)
                    limit = std::make_unique<FileSizeLimit>(20);
                packed = Deliver(c.through, &rc);
                platform::set_global_alloc_limit(0);
                platform::set_free_space_provider(nullptr);
            }
            EXPECT_EQ(rc, TWRC_FAILURE);
            EXPECT_TRUE(packed.empty());
            TW_STATUS status{};
            Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
            EXPECT_EQ(status.ConditionCode, c.condition);
            EXPECT_EQ(Boxes(), std::vector<std::string>{CLocalizer().GetText(c.text_id)});
            EXPECT_EQ(platform::global_live_count(), live_before) << "nothing of the transfer kept";
            if (c.through == Through::File) {
                // Refused before the file was touched, or deleted once begun.
                const bool kept = c.fault == Fault::Disk;
                EXPECT_EQ(::access(m_target.c_str(), F_OK) == 0, kept);
            }
            EXPECT_EQ(Source().GetState(), twain::kStateXferReady);
        }
        platform::responder_clear();
        EXPECT_EQ(Receive(c.through, 3, &rc), Expected());
        EXPECT_EQ(rc, TWRC_XFERDONE);
        EXPECT_TRUE(Boxes().empty());
        EndImage();
        ::unlink(m_target.c_str());
    }
}

}  // namespace
}  // namespace twain_test
