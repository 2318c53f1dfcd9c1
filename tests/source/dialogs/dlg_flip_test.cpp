// The rotation and flip dialog as a user meets it: eight thumbnails of the
// current frame, each the Normal one turned or mirrored as Pillow's
// transpose does it, drawn the same way on every platform; the sample
// picture without a preview; a wide frame fitted by its width; the red
// frame round the job's orientation, moved by clicks; and the id OK hands
// back, which Cancel never does.
#include "source/dialogs/dlg_flip.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chart_preview.h"
#include "dialog_fixture.h"
#include "paint_canvas.h"
#include "pillow_oracle.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "platform/win/system_info.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/dialog_setting_calls.h"
#include "source/dialogs/orientation_cells.h"
#include "source/jobs/job.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/drawing_helpers.h"

namespace dialogs_test {
namespace {

// The wide frame test takes this colour for the empty part of a cell. A picture pixel of the same
// grey is counted as empty too, so that test leaves some room in its count.
constexpr COLORREF kButtonFace = RGB(192, 192, 192);

// Stands in for the control window, from which the dialog gets its job and preview. Both pointers
// are borrowed, and a null preview is a valid setting that makes the dialog show its sample
// picture.
class OrientationSource : public ControlWindowCallsStub {
public:
    CJob* GetCurrentJob() const override { return job; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    CJob* job = nullptr;
    CImageBuffer* preview = nullptr;
};

// One cell's square as drawn, rows top first.
struct Cell {
    int side = 0;
    std::vector<COLORREF> pixels;
    // Row y starts at y times side, so pixels must hold side times side entries and x and y must
    // be below side; nothing is checked here.
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(side) + x]; }
    // Red, green, blue a pixel, rows top first: Pillow's tobytes() of RGB.
    std::vector<uint8_t> rgb() const {
        // A COLORREF keeps red in its lowest byte and blue in its third, so shifting by 0, 8 and
        // 16 gives red, green and blue in that order.
        std::vector<uint8_t> out;
        for (COLORREF c : pixels) {
            out.push_back(static_cast<uint8_t>(c & 0xFF));
            out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
        }
        return out;
    }
};

// The dialog painted afresh, each cell read back from its surface.
std::vector<Cell> painted_cells(HWND d, const CDlgFlip& dialog) {
    // InvalidateRect alone only marks the window for painting. UpdateWindow makes it paint before
    // returning, so the pixels read below aren't left from an earlier state.
    platform::InvalidateRect(d, nullptr, TRUE);
    platform::UpdateWindow(d);
    std::vector<Cell> cells;
    HDC dc = platform::GetDC(d);
    for (int i = 0; i < orientation::kCount; ++i) {
        const RECT& r = dialog.cell(i);
        Cell cell;
        // The height serves as the side for both directions. The loop reads the full width, so a
        // cell that wasn't square would shift the rows that at() looks up.
        cell.side = r.bottom - r.top;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) cell.pixels.push_back(platform::GetPixel(dc, x, y));
        cells.push_back(std::move(cell));
    }
    platform::ReleaseDC(d, dc);
    return cells;
}

// Red pixels in the ring the selection frame takes round cell index.
int red_round(HWND d, const CDlgFlip& dialog, int index) {
    const RECT& r = dialog.cell(index);
    HDC dc = platform::GetDC(d);
    int n = 0;
    // Looks up to 4 pixels outside the cell, and 8 on the right, and skips the cell itself so that
    // red in the picture isn't taken for the frame. Cells have to lie far enough apart that this
    // ring doesn't reach a neighbour's frame.
    for (LONG y = r.top - 4; y < r.bottom + 4; ++y)
        for (LONG x = r.left - 4; x < r.right + 8; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            n += !inside && platform::GetPixel(dc, x, y) == CDlgFlip::kSelectedFrame ? 1 : 0;
        }
    platform::ReleaseDC(d, dc);
    return n;
}

// Gives 1 for a cell with any red in its ring. Comparing the whole list with only() also catches
// an old frame that was not wiped when the choice moved.
std::vector<int> frames_shown(HWND d, const CDlgFlip& dialog) {
    std::vector<int> out;
    for (int i = 0; i < orientation::kCount; ++i) out.push_back(red_round(d, dialog, i) > 0 ? 1 : 0);
    return out;
}

std::vector<int> only(int index) {
    std::vector<int> out(orientation::kCount, 0);
    out[static_cast<size_t>(index)] = 1;
    return out;
}

// The picture behind a 14-byte file header, as the .bmp Pillow opens.
std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& packed) {
    std::vector<uint8_t> file;
    // Writes the lowest byte first, as the format wants on any machine: 0x4D42 goes out as 42 4D,
    // the letters B and M. With the 40-byte info header the pixel offset below is 14 + 40 = 54.
    auto le = [&file](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le(0x4D42, 2);                                           // signature "BM"
    le(static_cast<uint32_t>(14 + packed.size()), 4);        // file size
    le(0, 4);                                                // reserved
    le(14 + sizeof(BITMAPINFOHEADER), 4);                    // pixel offset
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

// Falls back to /tmp if the variable isn't set. The same name gives the same path, so a caller
// that needs several files at once has to number them.
std::string scratch_file(const std::string& name) {
    const char* home = std::getenv("VENTORA_USER_HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/" + name;
}

// The cell drawn into a context and read back as the dialog reads its
// Normal thumbnail, header first.
std::vector<uint8_t> packed_picture_of(const Cell& cell) {
    PaintCanvas canvas(cell.side, cell.side);
    for (int y = 0; y < cell.side; ++y)
        for (int x = 0; x < cell.side; ++x) platform::SetPixel(canvas.dc()->GetSafeHdc(), x, y, cell.at(x, y));
    // The buffer is sized first, then gets its header, then its pixels. The size has to cover the
    // padding at the end of each row, which pads an 81 pixel row from 243 to 244 bytes.
    std::vector<uint8_t> packed(orientation::PackedPicture::bytes(cell.side, cell.side));
    orientation::PackedPicture::write_header(packed.data(), cell.side, cell.side);
    orientation::PackedPicture::read_pixels(*canvas.dc(), packed.data(), cell.side, cell.side);
    return packed;
}

// Sets up a job with a scan frame over a chart preview and makes both reachable through m_source,
// so a test can change the job or the preview and then simply open the dialog again.
class FlipDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Frees a display buffer that an earlier test may have left, so the allocation below
        // starts from nothing and takes the size of this preview.
        FreeDisplayBuffer();
        m_preview = chart_preview(PreviewKind::Colour);
        ASSERT_TRUE(AllocateDisplayBuffer(*m_preview));
        GetDisplayBuffer()->CopyPixels(*m_preview);
        // Builds a scan job only if there is none yet, and does so before the frame, the
        // orientation and, later in the tests, the angle and scan mode are set.
        if (m_job.GetScanJob() == nullptr)
            m_job.BuildScanJob(0);
        m_job.SetScanRect(1300, 700, 3400, 3500);  // inside the chart, taller than wide
        m_job.SetFlipRotateId(orientation::kNormal);
        m_source.job = &m_job;
        m_source.preview = m_preview.get();
        SetControlWindowCalls(&m_source);
    }
    // The version override and the palette flag are global to the platform layer. They are reset
    // here and not in the tests, because an ASSERT that fails leaves a test early.
    void TearDown() override {
        platform::set_version_override(nullptr);
        platform::set_palette_screen(false);
        FreeDisplayBuffer();
        DialogTest::TearDown();
    }
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextDlgRotateFlip, "Drehen"},         {text::kTextDlgNormalImage, "Normal"},
                {text::kTextDlgRotate90CW, "Rechts"},         {text::kTextDlgRotate180, "Halb"},
                {text::kTextDlgRotate90CCW, "Links"},         {text::kTextDlgFlipHorzontal, "Waagrecht"},
                {text::kTextDlgFlipVertical, "Senkrecht"},    {text::kTextDlgFlipHorzRotate90CW, "Quer rechts"},
                {text::kTextDlgFlipHorzRotate90CCW, "Quer links"}, {text::kTextDlgButtonOK, "Gut"},
                {text::kTextDlgButtonCancel, "Abbruch"},      {text::kTextDlgButtonHelp, "Hilfe"}};
    }
    // Runs the dialog over the job and returns its cells as painted.
    std::vector<Cell> Cells() {
        // A new dialog for every call, so the cells follow the job, preview and platform settings
        // in force at that moment. It ends with Cancel, as only the painting is wanted.
        CDlgFlip dialog(nullptr);
        std::vector<Cell> cells;
        Step([&](HWND d) { cells = painted_cells(d, dialog); });
        Answer(IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        return cells;
    }
    static void Click(HWND d, const CDlgFlip& dialog, int index) {
        // The cell's rectangle is in client coordinates while the click is given in screen
        // coordinates, hence the conversion in between.
        const RECT& r = dialog.cell(index);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(d, &p);
        platform::inject_left_click(p.x, p.y);
    }

    std::unique_ptr<CImageBuffer> m_preview;
    CJob m_job;
    // Holds bare pointers to the job and the preview above, so both have to stay alive while a
    // dialog runs.
    OrientationSource m_source;
};

// The pixel (1, 0) goes to a different place under each of the eight rules, so no two can be
// mistaken for each other. A quarter turn to the right, for example, sends (x, y) to (side - 1 -
// y, x), here (3, 1).
TEST(OrientationCells, EachOrientationMovesAPixelByItsRule) {
    // (1, 0) of a square of side 4, as each thumbnail shows it.
    const struct {
        int index;
        POINT to;
    } cases[] = {{0, {1, 0}}, {1, {3, 1}}, {2, {2, 3}}, {3, {0, 2}},
                 {4, {2, 0}}, {5, {1, 3}}, {6, {0, 1}}, {7, {3, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const POINT p = orientation::moved_pixel(c.index, 1, 0, 4);
        EXPECT_EQ(p.x, c.to.x);
        EXPECT_EQ(p.y, c.to.y);
        // The whole square of an odd side, whose rows carry padding.
        constexpr int kSide = 3;
        std::vector<uint8_t> from(orientation::PackedPicture::bytes(kSide, kSide));
        std::vector<uint8_t> to(from.size());
        orientation::PackedPicture::write_header(from.data(), kSide, kSide);
        orientation::PackedPicture::write_header(to.data(), kSide, kSide);
        // Three pixels take 9 bytes, and rows are padded to a multiple of four, so the stride is
        // 12. Code that took 9 for the stride would go wrong from the second stored row on.
        const size_t stride = orientation::PackedPicture::stride(kSide);
        auto pixel = [&](std::vector<uint8_t>& picture, int x, int y) {
            // y counts from the top; the rows lie bottom first.
            return &picture[sizeof(BITMAPINFOHEADER) + static_cast<size_t>(kSide - 1 - y) * stride +
                            static_cast<size_t>(x) * 3];
        };
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* px = pixel(from, x, y);
                px[0] = static_cast<uint8_t>(10 * x + y);   // blue
                px[1] = static_cast<uint8_t>(100 + y);      // green
                px[2] = static_cast<uint8_t>(200 + x);      // red
            }
        // Moves the whole picture and then looks for each source pixel where moved_pixel says it
        // went. This only ties the two functions together; the table above is what pins the rule
        // itself.
        orientation::move_pixels(from.data(), to.data(), kSide, c.index);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const POINT q = orientation::moved_pixel(c.index, x, y, kSide);
                const uint8_t* moved = pixel(to, q.x, q.y);
                EXPECT_EQ(moved[0], 10 * x + y) << x << "," << y;
                EXPECT_EQ(moved[1], 100 + y) << x << "," << y;
                EXPECT_EQ(moved[2], 200 + x) << x << "," << y;
            }
    }
}

// Ids 6871 to 6878 stand for indices 0 to 7 in order. Anything outside, on either side, gives
// index 0 or id 6871, so callers need no check of their own before they look up a cell.
TEST(OrientationCells, CommandIdsIndicesSquaresAndTheFittingResolution) {
    const struct {
        int command, index;
    } ids[] = {{6871, 0}, {6872, 1}, {6875, 4}, {6878, 7}, {6870, 0}, {6879, 0}, {0, 0}, {-6872, 0}};
    for (const auto& c : ids) EXPECT_EQ(orientation::index_of(c.command), c.index) << c.command;
    const struct {
        int index, command;
    } commands[] = {{0, 6871}, {1, 6872}, {7, 6878}, {8, 6871}, {-1, 6871}};
    for (const auto& c : commands) EXPECT_EQ(orientation::command_of(c.index), c.command) << c.index;

    const struct {
        RECT place, square;
    } squares[] = {
        {{0, 0, 90, 80}, {0, 0, 80, 80}},
        {{10, 5, 40, 70}, {10, 5, 40, 35}},
        {{3, 4, 23, 24}, {3, 4, 23, 24}},
    };
    for (const auto& c : squares) {
        // The side is the smaller of width and height, and the top left corner stays: a place 30
        // wide and 65 high from (10, 5) becomes a square ending at (40, 35).
        const RECT s = orientation::square_at_top_left(c.place);
        EXPECT_EQ((std::vector<LONG>{s.left, s.top, s.right, s.bottom}),
                  (std::vector<LONG>{c.square.left, c.square.top, c.square.right, c.square.bottom}));
    }

    const struct {
        const char* name;
        int cell;
        RECT frame;
        int dpi;
    } fits[] = {
        {"twice as wide: the width decides", 80, {0, 0, 2400, 1200}, 40},
        {"twice as high: the height decides", 80, {600, 600, 1800, 3000}, 40},
        {"square, truncated", 81, {0, 0, 1000, 1000}, 97},
        {"no frame", 80, {5, 5, 5, 900}, 0},
    };
    // The longer side of the frame decides, rounded down: 80 * 1200 / 2400 = 40, and 81 * 1200 /
    // 1000 = 97.2 gives 97. Rounding up could make the picture larger than its cell. A frame
    // without width gives 0, not a division by zero.
    for (const auto& c : fits) EXPECT_EQ(orientation::fitting_dpi(c.cell, c.cell, c.frame), c.dpi) << c.name;
}

TEST_F(FlipDialog, EveryMovedThumbnailIsPillowsTransposeOfTheNormalOne) {
    if (!image_test::pillow_available())
        GTEST_SKIP() << "no Pillow under /usr/bin/python3";
    // Listed by cell index. Pillow turns counter-clockwise, so the quarter turn to the right at
    // index 1 is ROTATE_270. Index 0 is the reference itself and has no method, which is why the
    // loop further down starts at 1.
    const char* methods[] = {nullptr,           "ROTATE_270",      "ROTATE_180", "ROTATE_90",
                             "FLIP_LEFT_RIGHT", "FLIP_TOP_BOTTOM", "TRANSPOSE",  "TRANSVERSE"};
    const struct {
        const char* name;
        bool preview;
        float angle;
        bool win32s;
        int scan_mode;
        bool palette_screen;
        bool grey;  // every pixel of the Normal thumbnail
    } cases[] = {
        {"the chart", true, 0.0f, false, 32826, false, false},
        {"the chart at 30 degrees", true, 30.0f, false, 32826, false, false},
        {"the sample picture", false, 0.0f, false, 32826, false, false},
        {"on 16-bit Windows", true, 0.0f, true, 32826, false, false},
        {"a grey job from blue", true, 0.0f, false, 6250, false, true},
        {"on a palette screen", true, 0.0f, false, 32826, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The job and the platform settings outlive a case, so each case sets the preview, angle,
        // scan mode, palette flag and version again, including those that go back to normal.
        m_source.preview = c.preview ? m_preview.get() : nullptr;
        m_job.SetRotation(c.angle);
        ASSERT_EQ(m_job.SetScanMode(c.scan_mode), 1);
        platform::set_palette_screen(c.palette_screen);
        OSVERSIONINFOA win32s{};
        win32s.dwMajorVersion = 3;
        win32s.dwMinorVersion = 10;
        win32s.dwPlatformId = VER_PLATFORM_WIN32s;
        platform::set_version_override(c.win32s ? &win32s : nullptr);
        const std::vector<Cell> cells = Cells();
        ASSERT_EQ(cells.size(), 8u);
        const Cell& normal = cells[0];
        ASSERT_GT(normal.side, 20);
        // Counts the pixels whose three channels are equal. The grey job must have nothing else,
        // and the other cases at least one coloured pixel, so the grey result can't come from a
        // picture that had no colour to lose.
        size_t grey = 0;
        for (COLORREF p : normal.pixels)
            grey += (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF) ? 1 : 0;
        if (c.grey)
            EXPECT_EQ(grey, normal.pixels.size());
        else
            EXPECT_LT(grey, normal.pixels.size());
        // The counter gives each case its own file, so a picture left from an earlier case can't
        // be read in place of this one.
        const std::string path = scratch_file("normal" + std::to_string(n++) + ".bmp");
        {
            const std::vector<uint8_t> file = bmp_file(packed_picture_of(normal));
            // The stream lives in its own block so that it is closed, and the file complete on
            // disk, before Pillow opens it.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        image_test::PillowDescription seen;
        ASSERT_TRUE(image_test::pillow_describe(path, &seen));
        EXPECT_EQ(seen.mode, "RGB");
        EXPECT_EQ(seen.width, normal.side);
        EXPECT_EQ(seen.height, normal.side);
        const std::vector<uint8_t> rgb = normal.rgb();
        // Pillow's reading of the file must match the painted pixels first. This shows that row
        // order and colour order survived the way into the file, so a mismatch further down is the
        // fault of a moved cell and not of its reference.
        EXPECT_EQ(std::vector<int>(rgb.begin(), rgb.end()), seen.values);
        for (int i = 1; i < orientation::kCount; ++i) {
            SCOPED_TRACE(methods[i]);
            std::vector<uint8_t> expected;
            ASSERT_TRUE(image_test::pillow_transpose(path, methods[i], &expected));
            // The comparison is exact, byte for byte: the other seven cells must be the Normal
            // pixels rearranged, not the picture drawn again at another angle.
            EXPECT_TRUE(cells[static_cast<size_t>(i)].rgb() == expected);
        }
    }
}

TEST_F(FlipDialog, EveryPlatformDrawsTheSameCells) {
    const std::vector<Cell> nt = Cells();
    OSVERSIONINFOA win32s{};
    win32s.dwMajorVersion = 3;
    win32s.dwMinorVersion = 10;
    win32s.dwPlatformId = VER_PLATFORM_WIN32s;
    // The second run differs from the first in the reported version alone; the job and the preview
    // stay the same, so any difference in the cells comes from the drawing path.
    platform::set_version_override(&win32s);
    const std::vector<Cell> old = Cells();
    ASSERT_EQ(nt.size(), old.size());
    for (size_t i = 0; i < nt.size(); ++i) EXPECT_TRUE(nt[i].pixels == old[i].pixels) << i;
}

TEST_F(FlipDialog, TheNormalThumbnailIsTheFrameAtTheJobsAngleOrTheSampleWithoutAPreview) {
    m_job.SetRotation(0.0f);
    const Cell straight = Cells()[0];
    m_job.SetRotation(30.0f);
    const Cell turned = Cells()[0];
    // Guards the sample check below as well: had the angle no effect on the cell, the dialog might
    // not be drawing the job's frame at all.
    EXPECT_FALSE(straight.pixels == turned.pixels);

    m_source.preview = nullptr;
    const Cell sample = Cells()[0];
    // Draws the sample bitmap directly at the side the dialog used. The same size matters, because
    // stretching to another one would give other pixels. The job still has its 30 degrees here, so
    // the sample is shown unturned.
    PaintCanvas canvas(sample.side, sample.side);
    ASSERT_TRUE(DrawBitmapResource(canvas.dc(), 0, 0, sample.side, sample.side, CDlgFlip::kSampleBitmap, TRUE));
    std::vector<COLORREF> expected;
    for (int y = 0; y < sample.side; ++y)
        for (int x = 0; x < sample.side; ++x) expected.push_back(canvas.at(x, y));
    EXPECT_TRUE(sample.pixels == expected);
}

TEST_F(FlipDialog, AFrameTwiceAsWideAsHighFitsTheSquareByItsWidth) {
    m_job.SetScanRect(1300, 1200, 3400, 2250);  // 2100 x 1050
    CDlgFlip dialog(nullptr);
    std::vector<Cell> cells;
    int dpi = 0;
    Step([&](HWND d) {
        dpi = dialog.display_dpi();
        cells = painted_cells(d, dialog);
    });
    Answer(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_FALSE(cells.empty());
    const Cell& normal = cells[0];
    const int side = normal.side;
    // Both steps round down. A side of 80 would give 80 * 1200 / 2100 = 45 dpi, at which the 1050
    // units of height take about 39 of the 80 rows and leave empty ones above and below.
    EXPECT_EQ(dpi, side * 1200 / 2100);
    auto painted_in_row = [&](int y) {
        int count = 0;
        for (int x = 0; x < side; ++x) count += normal.at(x, y) != kButtonFace ? 1 : 0;
        return count;
    };
    // The frame spans the width; the spare height lies above and below it.
    EXPECT_EQ(painted_in_row(0), 0);
    EXPECT_EQ(painted_in_row(side - 1), 0);
    // Asks for nine tenths and not the full side, because the rounded dpi leaves the picture
    // slightly narrow: at 45 dpi the 2100 units cover about 78 of 80 pixels.
    EXPECT_GT(painted_in_row(side / 2), side * 9 / 10);
}

TEST_F(FlipDialog, OpensOnTheJobsOrientationAndHandsBackTheCellClicked) {
    const struct {
        const char* name;
        int job_orientation;
        // Cell indices in the order they are clicked; -1 stands for a click beside the cells.
        std::vector<int> clicks;
        int answer;
        std::vector<int> frame_at_open, frame_at_end;
        int result;
    } cases[] = {
        {"the job's quarter turn", 6874, {}, IDOK, only(3), only(3), 6874},
        {"an id beyond the eight opens on Normal", 6899, {}, IDOK, only(0), only(0), 6871},
        {"an id below the eight opens on Normal", 6870, {}, IDOK, only(0), only(0), 6871},
        {"a click chooses", 6871, {7}, IDOK, only(0), only(7), 6878},
        {"the last click counts", 6872, {4, 2, 5}, IDOK, only(1), only(5), 6876},
        {"outside every cell nothing changes", 6873, {-1}, IDOK, only(2), only(2), 6873},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_job.SetFlipRotateId(c.job_orientation);
        CDlgFlip dialog(nullptr);
        std::vector<int> at_open, at_end;
        std::vector<std::string> labels;
        std::string caption;
        POINT corner{}, centred{};
        Step([&](HWND d) {
            RECT window{};
            platform::GetWindowRect(d, &window);
            // Taken while the window exists and compared after DoModal. The centre is worked out
            // from the window's own size, so the check holds whatever size the template gives it.
            corner = POINT{window.left, window.top};
            centred = POINT{(platform::GetSystemMetrics(SM_CXFULLSCREEN) - (window.right - window.left)) / 2,
                            (platform::GetSystemMetrics(SM_CYFULLSCREEN) - (window.bottom - window.top)) / 2};
            // Called only for the repaint, so that the red frame is on the surface when
            // frames_shown reads it; the cells it returns aren't used.
            painted_cells(d, dialog);
            at_open = frames_shown(d, dialog);
            caption = window_text(d);
            for (const orientation::Orientation& o : orientation::orientations()) labels.push_back(item_text(d, o.label));
        });
        for (int index : c.clicks) {
            // The index is captured by value because the step runs later, inside DoModal, when the
            // loop variable is long gone. The dialog outlives the steps and can be captured by
            // reference.
            Step([&dialog, index](HWND d) {
                if (index >= 0) {
                    Click(d, dialog, index);
                    return;
                }
                RECT client{};
                platform::GetClientRect(d, &client);
                POINT corner{client.right - 2, 2};  // beside the top right cell, on no cell
                platform::ClientToScreen(d, &corner);
                platform::inject_left_click(corner.x, corner.y);
            });
        }
        // Reads the window without forcing a repaint, unlike the reading at opening. The click
        // itself must have brought the new frame and removed the old one.
        Step([&](HWND d) { at_end = frames_shown(d, dialog); });
        Answer(c.answer);
        EXPECT_EQ(dialog.DoModal(), c.answer);
        EXPECT_EQ(at_open, c.frame_at_open);
        EXPECT_EQ(at_end, c.frame_at_end);
        // An id outside the eight comes back as 6871 without any click, so OK never returns an id
        // the dialog has no cell for. A click outside the cells keeps the job's 6873.
        EXPECT_EQ(dialog.GetOrientationId(), c.result);
        EXPECT_EQ(caption, "Drehen");
        // Centred on the screen, whatever its owner.
        EXPECT_EQ(corner.x, centred.x);
        EXPECT_EQ(corner.y, centred.y);
        EXPECT_EQ(labels, (std::vector<std::string>{"Normal", "Rechts", "Halb", "Links", "Waagrecht", "Senkrecht",
                                                    "Quer rechts", "Quer links"}));
        // The dialog never writes the job; only its opener does, after OK.
        EXPECT_EQ(m_job.GetFlipRotateId(), c.job_orientation);
    }
}

TEST_F(FlipDialog, TheTableHandsBackTheOrientationOnlyOnOk) {
    const struct {
        int answer;
        int orientation;
    } cases[] = {{IDOK, 6877}, {IDCANCEL, 0}};
    // The job starts on 6873 while the last click falls on index 6, which is id 6877. The two
    // differ, so the result shows that the click was used, and the 0 after Cancel that the values
    // weren't touched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_job.SetFlipRotateId(6873);
        RotateFlipDialogValues values;
        values.help_topic = 4023;
        for (int index : {1, 6}) {
            Step([index](HWND d) {
                // The cells of a dialog on this template lie where its
                // hidden places are.
                const orientation::Orientation& o = orientation::orientations()[static_cast<size_t>(index)];
                RECT place{};
                // The dialog is created inside RunRotateFlip, so its cell() can't be asked. The
                // window rectangle is already in screen coordinates, and as the square sits at the
                // top left of its place, 5 pixels in from that corner lands on the cell.
                platform::GetWindowRect(platform::GetDlgItem(d, o.cell), &place);
                platform::inject_left_click(place.left + 5, place.top + 5);
            });
        }
        Answer(c.answer);
        EXPECT_EQ(DialogSettings().RunRotateFlip(nullptr, values), c.answer);
        EXPECT_EQ(values.orientation_id, c.orientation);
        // Holds for OK too: the choice is only handed back in values, and writing it to the job is
        // left to the caller.
        EXPECT_EQ(m_job.GetFlipRotateId(), 6873);
    }
}

}  // namespace
}  // namespace dialogs_test
