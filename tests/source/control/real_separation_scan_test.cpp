// The separation mode end to end through the TWAIN host's calls, the real
// engine, writer and simulated scanner, and the fake separation program:
// the hand-off TIFF with its description and option blocks, the host told
// only once the program's result is complete and handed its pixels (as
// memory strips, a packed bitmap or a BMP file), a job
// scanned to a file that waits for nothing, an image set aside for
// checking, and a program that never answers left by the host.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fake_ipm_program.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/little_endian.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"
#include "real_engine_fixture.h"
#include "source/control/separation_output.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// An inch by three quarters, an inch in from the bed's corner, at 75 dpi:
// 72 pixels (a multiple of 4) of 56 lines.
constexpr RECT kArea{1200, 1200, 1200 + 1200, 1200 + 900};
constexpr int kResolutionId75Dpi = 6303;
// Two minutes, added to the clock where a wait begins, so the waits of one case do not share a
// budget.
constexpr uint64_t kScanMs = 120000;
constexpr UINT kScanCommand = 6932;

// Returns what the command prints to standard output. A pipe that cannot be opened and a command
// that prints nothing both give an empty string, and the exit status is dropped, so callers must
// judge by the text.
std::string run(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// What Pillow reads of a TIFF: mode and size, the description, the three
// private tags in hexadecimal ("-" when missing) and the pixel bytes.
struct TiffAsRead {
    // The mode stays empty and the sizes zero when the file could not be read, so a failed read
    // shows up in the callers' size checks.
    std::string mode;
    int width = 0;
    int height = 0;
    // Lower-case hexadecimal, or "-" for a description that is missing or empty.
    std::string description_hex;
    std::string tags_hex[3];
    std::vector<uint8_t> pixels;
};

// Writes the script to script_path, runs it on the file and parses its output by line order:
// header, description, three tags, pixels. The script prints and the getline calls below must
// change together. Errors are discarded, so a failure comes back as a record without a mode.
TiffAsRead read_tiff(const std::string& script_path, const std::string& path) {
    // Binary values are printed in hexadecimal so that a newline or zero byte inside a tag cannot
    // break the one-line-per-value layout. The script holds single quotes and line breaks, which a
    // file carries without any shell quoting.
    const std::string script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "print(im.mode, im.size[0], im.size[1])\n"
        "d = im.tag_v2.get(270, '')\n"
        "print((d.encode('latin-1') if isinstance(d, str) else bytes(d)).hex() or '-')\n"
        "for t in (37458, 37459, 37460):\n"
        "    v = im.tag_v2.get(t)\n"
        "    print(bytes(v).hex() if v is not None else '-')\n"
        "print(im.tobytes().hex())\n";
    FILE* file = std::fopen(script_path.c_str(), "w");
    if (file == nullptr)
        return TiffAsRead{};
    std::fputs(script.c_str(), file);
    // Closing flushes the buffered script, which must be on disk before the interpreter opens it.
    std::fclose(file);
    const std::string text = run("/usr/bin/python3 '" + script_path + "' '" + path + "' 2>/dev/null");
    std::istringstream lines(text);
    TiffAsRead tiff;
    std::string header, pixels;
    std::getline(lines, header);
    std::istringstream(header) >> tiff.mode >> tiff.width >> tiff.height;
    std::getline(lines, tiff.description_hex);
    for (std::string& tag : tiff.tags_hex)
        std::getline(lines, tag);
    std::getline(lines, pixels);
    // Two digits make one byte, "ff" giving 255. Testing i + 1 leaves out an odd last digit and
    // keeps an empty line from entering the loop.
    for (size_t i = 0; i + 1 < pixels.size(); i += 2)
        tiff.pixels.push_back(static_cast<uint8_t>(std::stoi(pixels.substr(i, 2), nullptr, 16)));
    return tiff;
}

// High digit first and in lower case, as Python's hex() prints, so the result compares directly
// with the strings in TiffAsRead: the byte 77 becomes "4d".
std::string hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The pixels of a packed bottom-up bitmap (info header, colour table, rows)
// as Pillow gives a TIFF's: rows top down without padding, colour as red,
// green, blue. Empty when the header is not the one expected.
std::vector<uint8_t> bitmap_pixels(const uint8_t* packed, size_t size, uint32_t width, uint32_t height,
                                   uint32_t samples) {
    std::vector<uint8_t> pixels;
    auto u32 = [&](size_t at) { return platform::le_u32(packed + at); };
    // The size test comes first so that the header fields are read only when all 40 bytes exist.
    // The height must be positive, which marks a bottom-up bitmap, the depth 24 or 8 bits, and the
    // compression zero, meaning plain rows.
    if (size < 40 || u32(0) != 40 || u32(4) != width || u32(8) != height ||
        platform::le_u16(packed + 14) != 8 * samples || u32(16) != 0)
        return pixels;
    const size_t row_bytes = width * samples;
    // Bitmap rows are padded to four bytes: 73 bytes would take 76. The rows here, 216 bytes in
    // colour and 72 in grey, need no padding.
    const size_t stride = (row_bytes + 3) / 4 * 4;
    // The header's colour count gives the table's length at four bytes an entry: 256 greys put the
    // rows at 40 + 1024 = 1064, no colours at 40.
    const size_t bits_at = 40 + size_t{u32(32)} * 4;
    // Only a block too short for its rows is refused; a memory block may be larger than the bitmap
    // in it.
    if (size < bits_at + stride * height)
        return pixels;
    for (uint32_t y = 0; y < height; ++y) {
        // The last stored row is the top one: for 56 lines, y = 0 reads stored row 55.
        const uint8_t* row = packed + bits_at + stride * (height - 1 - y);
        for (size_t x = 0; x < row_bytes; x += samples) {
            if (samples == 3) {
                pixels.insert(pixels.end(), {row[x + 2], row[x + 1], row[x]});
            } else {
                pixels.push_back(row[x]);
            }
        }
    }
    return pixels;
}

// The grey ramp a grey bitmap needs to show its levels as they are.
bool has_grey_ramp(const uint8_t* packed) {
    // No size is passed, so the caller must supply a whole header, and 1064 bytes if it announces
    // 256 entries. A colour bitmap without a table ends here with false, as the test expects of
    // it.
    if (platform::le_u32(packed + 32) != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = packed + 40 + i * 4;
        if (entry[0] != i || entry[1] != i || entry[2] != i)
            return false;
    }
    return true;
}

// How a wait for a program that hangs is ended; the test reads it for that outcome only.
enum class LeftBy { Nothing, Abort, Disable };
// How the host takes the program's result.
enum class Delivery { Memory, Native, File };

// One row of the table at the end. The delivery comes last with a default, so rows for memory
// transfer can leave it out; it has no effect on cases that end without a transfer.
struct Case {
    const char* name;
    int scan_mode;
    fake_ipm::Outcome outcome;
    bool scan_to_file;
    LeftBy left_by;
    Delivery delivery = Delivery::Memory;
};

class RealSeparationScan : public RealEngineSource, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        if (::access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "Debian's /usr/bin/python3 with python3-pil is needed";
        RealEngineSource::SetUp();
        SetUpWith(kScsiSimulator);
        // A fatal assertion inside SetUpWith returns only from that helper, so it has to be
        // checked here to stop the set-up.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        fake_ipm::Options options;
        options.root = m_folder->scratch_path() + "IPM/";
        options.outcome = GetParam().outcome;
        m_program = std::make_unique<fake_ipm::FakeIpmProgram>(options);
        ASSERT_TRUE(m_program->install());
        // The program is running before the scan starts, ready for the hand-off.
        ASSERT_TRUE(m_program->start());
        Control().SetOperatorType(6941);
        // The separation mode needs the windows: a host that wants none
        // gets Full Control.
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        ASSERT_EQ(Control().GetOperatorType(), 6941);
        CJob& job = Job();
        job.SetScanRect(kArea.left, kArea.top, kArea.right, kArea.bottom);
        job.SetResolutionId(kResolutionId75Dpi);
        ASSERT_EQ(job.SetScanMode(GetParam().scan_mode), 1);
        job.SetScanToFile(GetParam().scan_to_file ? 1 : 0);
        job.BuildScanJob(0);
        // Boxes recorded during the set-up would otherwise count in the test, which expects none,
        // or exactly one.
        platform::responder_clear();
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when no program was made yet. The
        // program works below the fixture's scratch folder, so it is stopped and destroyed before
        // the base class tears down.
        if (m_program != nullptr)
            m_program->stop();
        m_program.reset();
        RealEngineSource::TearDown();
    }

    // A count rather than a flag, so that a second notice for one image fails the test too.
    size_t XferReadyNotices() {
        size_t count = 0;
        for (const Notice& n : Notices())
            count += n.message == MSG_XFERREADY ? 1 : 0;
        return count;
    }
    // Gives false on a timeout instead of failing, which leaves each caller to stop there or go
    // on.
    bool WaitForBatchEnd() {
        return platform::run_until([&] { return !Control().IsScanning(); }, platform::Clock::now_ms() + kScanMs);
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<fake_ipm::FakeIpmProgram> m_program;
};

TEST_P(RealSeparationScan, TheHandOffReachesTheProgramAndItsResultTheHost) {
    const Case& c = GetParam();
    // What the hand-off must carry, as the host's thread plans it.
    const control::SeparationPlan plan = control::PlanSeparationJob(Job(), Control().GetPreviewDpi(), false);
    // Read before the scan command, like the plan, so both describe the job as the scan finds it.
    const std::string job_file = Job().GetJobName(TRUE);
    // SendMessage returns after the command was handled, so the batch must already be running on
    // the next line.
    platform::SendMessageA(Control().GetSafeHwnd(), WM_COMMAND, kScanCommand, 0);
    ASSERT_TRUE(Control().IsScanning());

    if (c.outcome == fake_ipm::Outcome::Hangs) {
        // Leaving before the hand-off was taken would end the scan itself and not the wait for the
        // program.
        ASSERT_TRUE(platform::run_until([&] { return m_program->handoffs_taken() == 1; },
                                        platform::Clock::now_ms() + kScanMs));
        // The user or the host gives up on the image, and the wait ends.
        const auto start = std::chrono::steady_clock::now();
        if (c.left_by == LeftBy::Abort) {
            CDlgStatu* status = Control().GetStatusWindow();
            ASSERT_NE(status, nullptr);
            platform::SendMessageA(status->GetSafeHwnd(), WM_COMMAND, CDlgStatu::kAbortButton, 0);
        } else {
            TW_USERINTERFACE ui{};
            EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        }
        EXPECT_TRUE(WaitForBatchEnd());
        // WaitForBatchEnd alone would accept two minutes; this tighter limit shows that giving up
        // ended the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(XferReadyNotices(), 0u);
        return;
    }
    if (c.scan_to_file || c.outcome == fake_ipm::Outcome::Fails) {
        ASSERT_TRUE(WaitForBatchEnd());
        // The condition is never true, so messages are handled for the full 50 ms. A late notice
        // then still arrives before the count is taken.
        platform::run_until([] { return false; }, platform::Clock::now_ms() + 50);
        EXPECT_EQ(XferReadyNotices(), 0u);
        if (c.scan_to_file) {
            // Under the job's own name in the inbox; the program takes only
            // what is to come back.
            EXPECT_EQ(m_program->handoffs_taken(), 0);
            const std::string inbox = m_program->handoff_path().substr(0, m_program->handoff_path().rfind('/') + 1);
            // The plan's path may use either separator, and the name is what follows the last one.
            const std::string name = plan.handoff_path.substr(plan.handoff_path.find_last_of("\\/") + 1);
            EXPECT_EQ(name, job_file);
            const TiffAsRead handoff = read_tiff(m_folder->scratch_path() + "read_tiff.py", inbox + name);
            // One inch at 75 dpi is 75 pixels, cut to 72; three quarters of an inch is 56.25
            // lines, cut to 56.
            EXPECT_EQ(handoff.width, 72);
            EXPECT_EQ(handoff.height, 56);
            EXPECT_TRUE(Boxes().empty());
        } else {
            const std::vector<std::string> boxes = Boxes();
            // Fatal, because the next line reads the first box.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], CLocalizer().GetText(text::kTextIPMImagePoor));
        }
        return;
    }

    ASSERT_TRUE(platform::run_until([&] { return Source().GetState() == twain::kStateXferReady; },
                                    platform::Clock::now_ms() + kScanMs));
    // The notice comes only once the program has written its result whole.
    EXPECT_EQ(m_program->results_written(), 1);
    EXPECT_EQ(XferReadyNotices(), 1u);
    // The program's own file is the reference that the pixels of all three deliveries are compared
    // with below.
    const TiffAsRead result = read_tiff(m_folder->scratch_path() + "read_tiff.py", m_program->result_path());
    const bool colour = c.scan_mode == job_ids::kModeRgb;
    EXPECT_EQ(result.mode, colour ? "RGB" : "L");
    EXPECT_EQ(result.width, 72);
    EXPECT_EQ(result.height, 56);
    // The fake program hands back what it was given: the hand-off's own
    // description and option blocks, byte for byte.
    EXPECT_EQ(result.description_hex.substr(0, 76), hex(reinterpret_cast<const uint8_t*>(plan.description), 38));
    for (int i = 0; i < 3; ++i) {
        // The first two bytes of a block are not part of its tag. The check keeps the subtraction
        // below from wrapping and rules out an empty block. Block i belongs to tag 37458 + i, the
        // order in which the script prints them.
        ASSERT_GT(plan.blocks[i].size(), 2u) << "block " << i + 1;
        EXPECT_EQ(result.tags_hex[i], hex(plan.blocks[i].data() + 2, plan.blocks[i].size() - 2)) << "tag " << 37458 + i;
    }

    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 72);
    EXPECT_EQ(info.ImageLength, 56);
    const uint32_t samples = colour ? 3 : 1;
    // Red and blue must differ somewhere, or a bitmap with them swapped
    // would pass for the right one.
    bool red_is_not_blue = false;
    // A grey image skips the loop, so the flag stays false and equals colour in both cases.
    for (size_t at = 0; colour && at + 2 < result.pixels.size(); at += 3)
        red_is_not_blue = red_is_not_blue || result.pixels[at] != result.pixels[at + 2];
    EXPECT_EQ(red_is_not_blue, colour);
    if (c.delivery == Delivery::Native) {
        TW_HANDLE handle = nullptr;
        // A native transfer hands over the whole image in one call, so it answers done at once.
        // The memory then belongs to the host, which is why the test frees it.
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        ASSERT_NE(handle, nullptr);
        const auto* packed = static_cast<const uint8_t*>(platform::GlobalLock(handle));
        ASSERT_NE(packed, nullptr);
        const size_t size = platform::GlobalSize(handle);
        EXPECT_EQ(bitmap_pixels(packed, size, 72, 56, samples), result.pixels);
        EXPECT_EQ(has_grey_ramp(packed), !colour);
        platform::GlobalUnlock(handle);
        platform::GlobalFree(handle);
    } else if (c.delivery == Delivery::File) {
        TW_SETUPFILEXFER setup{};
        const std::string target = m_folder->scratch_path() + "delivered.bmp";
        // The record starts zeroed and its last byte is left alone, so the name stays terminated
        // even when cut.
        std::strncpy(setup.FileName, target.c_str(), sizeof setup.FileName - 1);
        setup.Format = TWFF_BMP;
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        std::ifstream in(target, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // 14 bytes of file header and 40 of bitmap header must be there before the fixed offsets
        // are read.
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(platform::le_u32(file.data() + 2), file.size());
        // The rows begin at 54 in colour, and at 54 + 256 * 4 = 1078 in grey, behind the colour
        // table. Past the 14-byte file header the rest is laid out like the native bitmap, so the
        // same helpers check it.
        EXPECT_EQ(platform::le_u32(file.data() + 10), 54u + (colour ? 0u : 1024u));
        EXPECT_EQ(bitmap_pixels(file.data() + 14, file.size() - 14, 72, 56, samples), result.pixels);
        EXPECT_EQ(has_grey_ramp(file.data() + 14), !colour);
    }
    std::vector<uint8_t> received;
    // Smaller than the colour image of 72 * 56 * 3 = 12096 bytes: at most 18 rows of 216 bytes
    // fit, so that image needs at least four strips.
    std::vector<uint8_t> buffer(4096);
    // The other deliveries are finished already; starting them as done skips the loop and
    // satisfies the check after it.
    TW_UINT16 rc = c.delivery == Delivery::Memory ? TWRC_SUCCESS : TWRC_XFERDONE;
    // The bound of 1000 ends the loop if the source never reports the last strip.
    for (int n = 0; n < 1000 && rc == TWRC_SUCCESS; ++n) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        strip.Memory.TheMem = buffer.data();
        rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << "strip " << n << " answered " << rc;
        const TW_UINT32 first = strip.YOffset, rows = strip.Rows, row_bytes = strip.BytesPerRow;
        // Each strip must begin where the previous one ended, without gap or overlap: after 18
        // colour rows, at byte 3888.
        EXPECT_EQ(first * row_bytes, received.size());
        received.insert(received.end(), buffer.begin(), buffer.begin() + static_cast<long>(rows * row_bytes));
    }
    EXPECT_EQ(rc, TWRC_XFERDONE);
    if (c.delivery == Delivery::Memory) {
        EXPECT_EQ(received, result.pixels);
    }
    TW_PENDINGXFERS pending{};
    // The host has to acknowledge the image before it may disable the source, whichever way the
    // pixels were delivered.
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(Boxes().empty());
}

// Colour and grey each go through all three deliveries, followed by the cases that end without a
// transfer. The names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Jobs, RealSeparationScan,
                         ::testing::Values(Case{"Colour", 32826, fake_ipm::Outcome::Writes, false, LeftBy::Nothing},
                                           Case{"Grey", 32830, fake_ipm::Outcome::Writes, false, LeftBy::Nothing},
                                           Case{"ColourNative", 32826, fake_ipm::Outcome::Writes, false,
                                                LeftBy::Nothing, Delivery::Native},
                                           Case{"GreyNative", 32830, fake_ipm::Outcome::Writes, false,
                                                LeftBy::Nothing, Delivery::Native},
                                           Case{"ColourFile", 32826, fake_ipm::Outcome::Writes, false,
                                                LeftBy::Nothing, Delivery::File},
                                           Case{"GreyFile", 32830, fake_ipm::Outcome::Writes, false,
                                                LeftBy::Nothing, Delivery::File},
                                           Case{"ScanToFile", 32826, fake_ipm::Outcome::Writes, true, LeftBy::Nothing},
                                           Case{"SetAside", 32826, fake_ipm::Outcome::Fails, false, LeftBy::Nothing},
                                           Case{"HangsUntilAbort", 32830, fake_ipm::Outcome::Hangs, false, LeftBy::Abort},
                                           Case{"HangsUntilDisable", 32826, fake_ipm::Outcome::Hangs, false,
                                                LeftBy::Disable}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twain_test
