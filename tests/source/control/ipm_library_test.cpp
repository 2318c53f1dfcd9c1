// The separation library binding: its use count against a recording fake,
// and processing and scaling through the built stand-in, loaded by name
// from the test's own system folder.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "interfaces/ipm_library.h"
#include "platform/win/library.h"
#include "platform/win/profile.h"
#include "platform/win/temp_system_folder.h"
#include "source/control/ipm_library.h"
#include "source/jobs/buffer_file.h"

namespace {

// Drives IpmLibCommand and the image calls built on it through the cycle a caller follows: command
// 1000 opens, work commands run, and 1010 closes. One fixture puts a recording function in the
// module's place, so the tests can compare the commands given with those that reached the library.
// The other copies a real shared library into a temporary system folder, steers it with an ini
// file and reads back the log it writes. The binding's use count is state shared by the whole
// process, so the tests reset it before and after they run.
constexpr char kModule[] = "ipmlib";

// The strings are copied while the call runs, so a check made later doesn't depend on the caller's
// argument block still existing.
struct SeenBlock {
    uint16_t command;
    std::string messages;
    std::string modules;
};
std::vector<SeenBlock> g_seen;
// Answer to command 1000 alone; the recorder gives 0 to all others. SetUp puts it back to 0, so a
// failure set by one test doesn't reach the next.
uint32_t g_open_status = 0;

// The argument is cast only for command 1000, because other commands carry other structures, such
// as IpmImageRequest. The command is recorded before the answer is chosen, so a failed open shows
// in g_seen too.
uint32_t recording_entry(IpmCommandBlock* block) {
    SeenBlock seen{block->Command, "", ""};
    if (block->Command == 1000 && block->Argument != nullptr) {
        const auto* argument = static_cast<const IpmOpenArgument*>(block->Argument);
        seen.messages = argument->MessageFile;
        seen.modules = argument->ModuleFolder;
    }
    g_seen.push_back(seen);
    return block->Command == 1000 ? g_open_status : 0;
}

class IpmLibraryCount : public testing::Test {
protected:
    void SetUp() override {
        // The count goes back to its start before the fake is registered, so the first open of a
        // test has to load the module and the load counter can be compared with 1.
        ipm_library::reset_for_tests();
        g_seen.clear();
        g_open_status = 0;
        platform::register_fake_module(kModule, {{"ENTRYPOINT", reinterpret_cast<void*>(&recording_entry)}});
    }
    void TearDown() override {
        // The reset comes while the fake is still registered, so the binding isn't left with a
        // module that has already been withdrawn.
        ipm_library::reset_for_tests();
        platform::unregister_fake_module(kModule);
    }
    std::vector<uint16_t> commands() const {
        std::vector<uint16_t> out;
        for (const SeenBlock& s : g_seen)
            out.push_back(s.command);
        return out;
    }
    platform::TempSystemFolder m_folder;
};

// The results fit a count that starts at 0 and unloads on falling below it: two opens give 2, the
// closes give 1, 0 and -1, and only the last one frees the module.
TEST_F(IpmLibraryCount, TwoOpensAndThreeClosesUnloadAtTheThird) {
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0u);
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0u);
    EXPECT_EQ(platform::fake_module_stats(kModule).loads, 1);
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    EXPECT_EQ(platform::fake_module_stats(kModule).frees, 0);
    // The second open and the first two closes are only counted. The library itself sees one 1000
    // and, at the unload, one 1010.
    EXPECT_EQ(commands(), (std::vector<uint16_t>{1000}));
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    EXPECT_EQ(platform::fake_module_stats(kModule).frees, 1);
    EXPECT_EQ(commands(), (std::vector<uint16_t>{1000, 1010}));
    // The count stays at -1 and doesn't return to 0. The next open therefore brings it to 0 and a
    // single close to -1 again, which is why the second round below needs one close where the
    // first needed one more than its opens.
    EXPECT_EQ(ipm_library::use_count(), -1);
    // After the unload an open loads again and its own close unloads.
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0u);
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    EXPECT_EQ(platform::fake_module_stats(kModule).loads, 2);
    EXPECT_EQ(platform::fake_module_stats(kModule).frees, 2);
}

// With no program path in the profile, both names fall back to the binupref folder under the
// system folder. path() already ends in a separator, so the names are joined without one.
TEST_F(IpmLibraryCount, OpenNamesTheKitFilesOfTheDataSourceWithoutTheProgram) {
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0u);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].messages, m_folder.path() + "binupref\\dururazi.mes");
    EXPECT_EQ(g_seen[0].modules, m_folder.path() + "binupref\\factoset");
}

TEST_F(IpmLibraryCount, OpenNamesTheProgramsFilesWhenItIsInstalled) {
    ASSERT_TRUE(m_folder.write_scratch_file("IPM/IPM.EXE", "program"));
    // scratch_path() keeps its forward slashes while the rest uses backslashes. The expected names
    // below hold the same mixture, so the binding must cut off the program's file name and leave
    // the folder text as it was.
    const std::string program = "C:" + m_folder.scratch_path() + "IPM\\IPM.EXE";
    ASSERT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_path", program.c_str()));
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0u);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].messages, "C:" + m_folder.scratch_path() + "IPM\\data\\dururazi.mes");
    EXPECT_EQ(g_seen[0].modules, "C:" + m_folder.scratch_path() + "IPM\\data\\modules");
}

// The library's status comes back unchanged, yet the open still counts: 0 becomes 1, the first
// close gives 0 and the second gives -1 and frees. A caller therefore owes a close after a failed
// open as well.
TEST_F(IpmLibraryCount, AFailedOpenStaysOpenUntilItsClose) {
    g_open_status = 0x1234;
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0x1234u);
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    EXPECT_EQ(platform::fake_module_stats(kModule).frees, 0);
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    EXPECT_EQ(platform::fake_module_stats(kModule).frees, 1);
}

TEST(IpmLibraryMissing, EveryCommandGivesTheLoadFailure) {
    // Nothing is copied into this folder, so loading by name fails. The test uses no fixture and
    // must reset the binding itself at both ends.
    platform::TempSystemFolder folder;
    ipm_library::reset_for_tests();
    // One line of 7 pixels at 3 bytes each, 21 bytes, to agree with the header and the request
    // below.
    uint8_t pixels[21] = {1, 2, 3};
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.bytes_per_line = 21;
    header.lines = 1;
    EXPECT_EQ(IpmLibCommand(1000, nullptr), 0xFFFEu);
    IpmImageRequest request;
    request.width = 7;
    request.height = 1;
    request.bytes_per_pixel = 3;
    request.pixels = pixels;
    request.data_size = sizeof pixels;
    // Only the low 16 bits hold the load failure that is compared here; the mask leaves the upper
    // half of the result open.
    for (uint32_t command : {1001u, 1002u, 1011u})
        EXPECT_EQ(IpmLibCommand(command, &request) & 0xFFFF, 0xFFFEu) << command;
    EXPECT_EQ(IpmProcessImageData(pixels, &header, 1, 2), 0);
    EXPECT_EQ(pixels[0], 1) << "nothing was processed, nothing cleared";
    // A close with nothing loaded reports success, so callers may close without first asking
    // whether the open worked.
    EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
    ipm_library::reset_for_tests();
}

// Through the stand-in as built.
class IpmLibraryStandIn : public testing::Test {
protected:
    // A failed ASSERT here makes the test framework skip the test body, so no test runs without
    // the library in its folder.
    void SetUp() override {
        ipm_library::reset_for_tests();
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "libipmlib.so", "libipmlib.so"));
    }
    void TearDown() override { ipm_library::reset_for_tests(); }
    // Has to be called before the commands it is meant to influence. The ASSERT leaves only this
    // helper, not the test that called it.
    void script(const std::string& text) { ASSERT_TRUE(m_folder.write_file("OutsideModules.ini", text)); }
    // A log that doesn't exist gives an empty list, so a test that indexes the lines checks their
    // number first.
    std::vector<std::string> record() const {
        std::vector<std::string> lines;
        std::ifstream in(m_folder.user_path() + "Outside.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // A 7 × 5 RGB image, each byte different.
    static std::vector<uint8_t> image(int width, int height, int bpp) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bpp);
        // Since 7 and 256 share no factor, the values repeat only after 256 bytes. A 7 × 5 image
        // has 105 at most, so a byte taken from the wrong place can't match by chance.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        return pixels;
    }
    // No width is set; it follows from the line length and the pixel type, as in 21 bytes / 3 = 7
    // pixels.
    static BufferFileHeader header(int width, int height, int pixel_type, int bpp) {
        BufferFileHeader h = buffer_file::empty_header();
        h.pixel_type = pixel_type;
        h.bits_per_sample = 8;
        h.bytes_per_line = width * bpp;
        h.lines = height;
        return h;
    }
    platform::TempSystemFolder m_folder;
};

TEST_F(IpmLibraryStandIn, ProcessReplacesThePixelsWithTheLibrarysResult) {
    struct Case {
        int pixel_type;
        int bpp;
    };
    for (const Case c : {Case{buffer_file::kRgb, 3}, Case{5, 3}, Case{buffer_file::kGrey, 1}}) {
        SCOPED_TRACE(c.pixel_type);
        std::vector<uint8_t> pixels = image(7, 5, c.bpp);
        const std::vector<uint8_t> before = pixels;
        const BufferFileHeader h = header(7, 5, c.pixel_type, c.bpp);
        ASSERT_EQ(IpmLibCommand(1000, nullptr), 0u);
        EXPECT_EQ(IpmProcessImageData(pixels.data(), &h, 11, 22), 1);
        EXPECT_EQ(IpmLibCommand(1010, nullptr), 0u);
        // The library answers with each byte inverted, so 3 becomes 252. An untouched buffer would
        // fail at the first byte.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 255 - before[i]) << i;
    }
    const std::vector<std::string> lines = record();
    ASSERT_GE(lines.size(), 2u);
    // The log is compared only up to "description=", as a prefix. Index 1 is the first process
    // command, from the RGB case, with the two values 11 and 22 passed on in order.
    EXPECT_EQ(lines[1].rfind("ENTRYPOINT 1002 7x5x3 values=11,22 description=", 0), 0u) << lines[1];
}

// A failure inside the library clears the whole buffer, unlike a failure to load it, which leaves
// the pixels alone. A null buffer gives 0 as well.
TEST_F(IpmLibraryStandIn, AFailedProcessLeavesBlackPixels) {
    script("[IpmLibrary]\nProcessResult=7\n");
    std::vector<uint8_t> pixels = image(7, 5, 3);
    const BufferFileHeader h = header(7, 5, buffer_file::kRgb, 3);
    ASSERT_EQ(IpmLibCommand(1000, nullptr), 0u);
    EXPECT_EQ(IpmProcessImageData(pixels.data(), &h, 0, 0), 0);
    IpmLibCommand(1010, nullptr);
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
    EXPECT_EQ(IpmProcessImageData(nullptr, &h, 0, 0), 0);
}

TEST_F(IpmLibraryStandIn, ScaleGivesTheSizeAndCopiesTheCentreBothImagesHold) {
    struct Case {
        int scale_milli;
        int width, height;  // of the result
    };
    // Sizes are thousandths of 7 × 5, rounded down: at 500 the products 3.5 and 2.5 become 3 and
    // 2.
    for (const Case c : {Case{2000, 14, 10}, Case{500, 3, 2}, Case{1000, 7, 5}}) {
        SCOPED_TRACE(c.scale_milli);
        std::vector<uint8_t> pixels = image(7, 5, 3);
        const std::vector<uint8_t> before = pixels;
        const BufferFileHeader h = header(7, 5, buffer_file::kRgb, 3);
        // Right and bottom start at 0 and are expected as left plus width and top plus height, so
        // 2 + 14 = 16 at scale 2000. The non-zero corner shows that the size is added to it.
        RECT size{2, 3, 0, 0};
        ASSERT_EQ(IpmLibCommand(1000, nullptr), 0u);
        // Null pixels with a rectangle ask only for the size; the later call with pixels and no
        // rectangle changes the image.
        EXPECT_EQ(IpmScaleImage(nullptr, &h, c.scale_milli, &size), 1);
        EXPECT_EQ(size.right, 2 + c.width);
        EXPECT_EQ(size.bottom, 3 + c.height);
        ASSERT_EQ(IpmScaleImage(pixels.data(), &h, c.scale_milli, nullptr), 1);
        IpmLibCommand(1010, nullptr);
        // The expected image: the stand-in's nearest pixel of the result,
        // centred; what the result does not cover keeps its pixels.
        const int dx = (c.width - 7) / 2;
        // Offsets can be negative and are cut towards zero: at 500 they are -2 and -1, so only
        // columns 2 to 4 and rows 1 to 2 are replaced. At 2000 they are 3 and 2.
        const int dy = (c.height - 5) / 2;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const int rx = x + dx;
                const int ry = y + dy;
                for (int ch = 0; ch < 3; ++ch) {
                    const size_t at = (static_cast<size_t>(y) * 7 + x) * 3 + ch;
                    uint8_t want = before[at];
                    if (rx >= 0 && rx < c.width && ry >= 0 && ry < c.height) {
                        // At 2000, image pixel (0,0) is result pixel (3,2), which comes from
                        // source pixel (3 * 7 / 14, 2 * 5 / 10) = (1,1).
                        const int sx = rx * 7 / c.width;
                        const int sy = ry * 5 / c.height;
                        want = before[(static_cast<size_t>(sy) * 7 + sx) * 3 + ch];
                    }
                    ASSERT_EQ(pixels[at], want) << x << "," << y << " channel " << ch;
                }
            }
        }
    }
}

// The script makes the reported size too small or too large. Either must end the call before
// command 1011 is sent, and so before a pixel changes.
TEST_F(IpmLibraryStandIn, AScaledSizeThatDisagreesWithItsDimensionsIsRefused) {
    for (const char* error : {"-6", "9"}) {
        SCOPED_TRACE(error);
        script(std::string("[IpmLibrary]\nSizeError=") + error + "\n");
        std::vector<uint8_t> pixels = image(7, 5, 3);
        const std::vector<uint8_t> before = pixels;
        const BufferFileHeader h = header(7, 5, buffer_file::kRgb, 3);
        ASSERT_EQ(IpmLibCommand(1000, nullptr), 0u);
        EXPECT_EQ(IpmScaleImage(pixels.data(), &h, 2000, nullptr), 0);
        IpmLibCommand(1010, nullptr);
        EXPECT_EQ(pixels, before);
        for (const std::string& line : record())
            EXPECT_EQ(line.find("ENTRYPOINT 1011"), std::string::npos) << line;
    }
}

}  // namespace
