// The curves page on its template, edited by the injected mouse, with its
// curve files read and written through the Load and Save buttons.
#include "source/dialogs/curve_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "curve_points.h"
#include "page_fixture.h"
#include "platform/ui/afx.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "platform/win/files.h"
#include "platform/win/temp_system_folder.h"
#include "source/twain/text/text_ids.h"

namespace dialogs_test {
namespace {

using curve_test::make_curve;
using curve_test::Point;
using curve_test::points_of;
using curve_test::same_points;

// Works the curves page as a user would, with injected mouse and keys and scripted file dialogs,
// then compares the curve in slot 0 with the expected points. Helpers turn grid positions from 0
// to 255 into client pixels and return the position the page itself reports there. Tests compare
// with that reported position, because a pixel need not fall exactly on the grid value asked for.
// Warnings are recognised by their text among the logged message boxes, so the texts given here
// must stay distinct.
class CurvePage : public PageTest<QDlgCurve> {
protected:
    std::vector<std::pair<int, std::string>> texts() const override {
        return {{text::kTextErrorBadfile, "bad curve file"},
                {text::kTextMsgErrorOpenFile, "cannot open"},
                {text::kTextMsgErrorWriteFile, "cannot write"}};
    }

    // The client pixel whose grid position is nearest (x, y), on the graph.
    POINT pixel_of(int x, int y) const {
        const RECT g = page.graph_rect();
        const int w = g.right - g.left, h = g.bottom - g.top;
        // Adding 128 before dividing by 256 rounds to the nearest pixel, and output is taken from
        // the bottom because client y grows downwards. On a graph 200 pixels wide and high, input
        // 128 gives 25728 / 256 = 100, so g.left + 99, and output 255 gives 199, so g.top.
        return POINT{g.left - 1 + (x * w + 128) / 256, g.bottom - 1 - (y * h + 128) / 256};
    }
    // Moves there and reads what the page maps the pointer to.
    Point move_to(POINT client) {
        const POINT s = screen(client);
        platform::inject_mouse_move(s.x, s.y);
        // The page must handle the move before its two value fields are read. An empty field also
        // reads as 0.
        pump();
        return Point{std::atoi(item_text(page.GetSafeHwnd(), QDlgCurve::kIdInputValue).c_str()),
                     std::atoi(item_text(page.GetSafeHwnd(), QDlgCurve::kIdOutputValue).c_str())};
    }
    Point press_at(POINT client) {
        // The move comes first, so the position returned is the one the page showed just before
        // the button went down.
        const Point at = move_to(client);
        const POINT s = screen(client);
        platform::inject_left_down(s.x, s.y);
        pump();
        return at;
    }
    void release_at(POINT client) { release(client); }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        // The page's own warnings, not the file dialog's questions.
        for (const platform::ResponderRecord& r : platform::responder_log()) {
            if (r.kind != platform::responder_kind::kMessageBox)
                continue;
            for (const auto& [id, text] : texts())
                if (r.text == text)
                    out.push_back(r.text);
        }
        return out;
    }
    void set_master(const CDlgCurve& curve) {
        const CDlgCurve identity;
        // Sets all four slots, so nothing from an earlier case remains in the other three.
        page.SetCurves(curve, identity, identity, identity);
    }
};

TEST_F(CurvePage, TheGraphIsSquareAndTheMarginsReadTheGridEdges) {
    const RECT g = page.graph_rect();
    // Guards against a graph with no real size, for which the equality below would hold without
    // meaning.
    ASSERT_GT(g.right - g.left, 100);
    EXPECT_EQ(g.right - g.left, g.bottom - g.top);
    // Within the 20-pixel margin: below the graph reads output 0, right of it input 255.
    EXPECT_EQ(move_to(POINT{(g.left + g.right) / 2, g.bottom + 10}).y, 0);
    EXPECT_EQ(move_to(POINT{g.right + 10, (g.top + g.bottom) / 2}).x, 255);
    EXPECT_EQ(move_to(POINT{g.left - 10, g.top - 10}).x, 0);
    EXPECT_EQ(move_to(POINT{g.left - 10, g.top - 10}).y, 255);
}

// The graph's pixels, rows top first.
std::vector<COLORREF> graph_pixels(const QDlgCurve& page) {
    const RECT g = page.graph_rect();
    const HDC dc = platform::GetDC(page.GetSafeHwnd());
    std::vector<COLORREF> out;
    // Reads one pixel beyond the rectangle on each side, since pixel_of puts input 0 in the column
    // g.left - 1.
    for (int y = g.top - 1; y <= g.bottom; ++y)
        for (int x = g.left - 1; x <= g.right; ++x)
            out.push_back(platform::GetPixel(dc, x, y));
    platform::ReleaseDC(page.GetSafeHwnd(), dc);
    return out;
}

TEST_F(CurvePage, ACurveDrawnOverItsOldSelfLeavesThePixelsAsPainted) {
    const CDlgCurve shaped = make_curve({0, 20}, {{90, 160}}, {255, 240});
    set_master(shaped);
    // A full repaint gives the baseline, so drawing in place is compared with ordinary painting
    // and not with itself.
    platform::InvalidateRect(self(), nullptr, TRUE);
    pump();
    const std::vector<COLORREF> painted = graph_pixels(page);
    // Erased and drawn again in place, as every edit does.
    set_master(shaped);
    // If the erase did not match what was drawn, traces of the old curve would remain here.
    EXPECT_EQ(graph_pixels(page), painted);
    // Another curve changes them; going back restores them.
    set_master(CDlgCurve());
    EXPECT_NE(graph_pixels(page), painted);
    set_master(shaped);
    EXPECT_EQ(graph_pixels(page), painted);
}

TEST_F(CurvePage, ClicksTakeHoldOfTheNearestPointOrAddOne) {
    // In the third case the click at (132, 60) is 68 outputs away from the point (128, 128) but
    // only 4 inputs, and still replaces it. In the fourth the nearest inner point is 100 inputs
    // away, so a new one is added.
    struct Case {
        const char* name;
        CDlgCurve start;
        Point click;
        // What the click leaves, with (-1, -1) standing for the click's own position.
        std::vector<Point> expect;
    } cases[] = {
        {"the low end wins a tie with the high end", make_curve({100, 100}, {}, {104, 104}), {102, 102},
         {{-1, -1}, {104, 104}}},
        {"near the high end moves it", make_curve({0, 0}, {}, {255, 255}), {251, 250}, {{0, 0}, {-1, -1}}},
        {"near an inner point replaces it", make_curve({0, 0}, {{128, 128}}, {255, 255}), {132, 60},
         {{0, 0}, {-1, -1}, {255, 255}}},
        {"away from every point adds one", make_curve({0, 0}, {{60, 60}}, {255, 255}), {160, 40},
         {{0, 0}, {60, 60}, {-1, -1}, {255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_master(c.start);
        // Counted after the curve is set, so only the click can raise it.
        const int refreshes = host.refreshes;
        const Point at = press_at(pixel_of(c.click.x, c.click.y));
        release_at(pixel_of(c.click.x, c.click.y));
        // A pixel may stand for a grid value slightly off the one asked for. More than 2 away, the
        // click would no longer test the spot its case describes.
        ASSERT_LE(std::abs(at.x - c.click.x), 2);
        ASSERT_LE(std::abs(at.y - c.click.y), 2);
        const std::vector<Point> got = points_of(page.curve(0));
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Point want = c.expect[i].x < 0 ? at : c.expect[i];
            EXPECT_EQ(got[i].x, want.x) << i;
            EXPECT_EQ(got[i].y, want.y) << i;
        }
        EXPECT_GT(host.refreshes, refreshes);
    }
}

TEST_F(CurvePage, AFullCurveTakesNoMorePointsNotEvenByDragging) {
    // Inner inputs run from 13 to 234 in steps of 13; with the two ends that makes 20 points, the
    // most a curve holds.
    std::vector<Point> inner;
    for (int i = 1; i <= 18; ++i)
        inner.push_back({i * 13, i * 13});
    const CDlgCurve full = make_curve({0, 0}, inner, {255, 255});
    ASSERT_EQ(full.GetCount(), 20);
    set_master(full);
    // Input 45 lies between the points at 39 and 52, so this press would add a point if there were
    // room. The drag that follows must not pick one up on its way either.
    press_at(pixel_of(45, 200));
    move_to(pixel_of(90, 220));
    release_at(pixel_of(90, 220));
    EXPECT_TRUE(same_points(page.curve(0), full));
}

TEST_F(CurvePage, DraggedOutAnInnerPointGoesAndAnEndPointStays) {
    const RECT g = page.graph_rect();
    // Twice the 20-pixel margin, so the pointer counts as having left the graph and is not held to
    // its edge.
    const POINT outside{g.right + 40, (g.top + g.bottom) / 2};

    set_master(CDlgCurve());
    press_at(pixel_of(128, 200));
    ASSERT_EQ(page.curve(0).GetCount(), 3);
    const Point moved = move_to(pixel_of(140, 180));
    ASSERT_EQ(page.curve(0).GetCount(), 3);
    EXPECT_EQ(page.curve(0).GetPoint(1).x, moved.x);
    // Leaving the graph removes the held inner point at once, before the button is released.
    move_to(outside);
    EXPECT_EQ(page.curve(0).GetCount(), 2);
    release_at(outside);

    // Only the two ends are left by now, so a press this near the corner takes the low end.
    const Point last = press_at(pixel_of(2, 2));
    const Point placed = move_to(pixel_of(30, 12));
    move_to(outside);
    release_at(outside);
    ASSERT_EQ(page.curve(0).GetCount(), 2);
    // Makes sure the drag reached another input than the press, or the next two checks could not
    // tell the two positions apart.
    EXPECT_NE(placed.x, last.x);
    EXPECT_EQ(page.curve(0).GetPoint(0).x, placed.x);
    EXPECT_EQ(page.curve(0).GetPoint(0).y, placed.y);
}

TEST_F(CurvePage, TheLowEndDraggedPastInnerPointsRemovesThem) {
    set_master(make_curve({0, 0}, {{40, 60}, {80, 100}, {200, 180}}, {255, 255}));
    press_at(pixel_of(1, 1));
    // Passing inputs 40 and 80 removes both points for good: going back to 10 does not restore
    // them, and only 200 stays between the ends.
    move_to(pixel_of(100, 20));
    move_to(pixel_of(10, 5));
    release_at(pixel_of(10, 5));
    const std::vector<Point> got = points_of(page.curve(0));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].x, 200);
}

TEST_F(CurvePage, AGreyJobOffersMasterOnlyAndSavesFiveRecords) {
    platform::TempSystemFolder folder;
    page.SetCurve(make_curve({0, 20}, {{100, 90}}, {255, 230}));
    // The loop depends on the ids from master to blue being consecutive.
    for (int id = QDlgCurve::kIdMaster + 1; id <= QDlgCurve::kIdBlue; ++id)
        EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(page.GetSafeHwnd(), id))) << id;
    const std::string path = folder.scratch_path() + "grey.ACV";
    platform::file_dialog_script_path(path);
    // The path and the answer are queued before the click, because the dialog opens and closes
    // inside the SendMessage call.
    platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
    platform::SendMessageA(page.GetSafeHwnd(), WM_COMMAND, QDlgCurve::kIdSave | (BN_CLICKED << 16), 0);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes;
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    // Header, a three-point master, three identities and the closing identity.
    ASSERT_EQ(bytes.size(), 4u + (2 + 12) + 4 * 10);
    EXPECT_EQ(bytes[3], 5);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(CurvePage, LoadTakesOnlyTheUpperCaseExtension) {
    platform::TempSystemFolder folder;
    const CDlgCurve shaped = make_curve({0, 30}, {{128, 100}}, {255, 220});
    set_master(shaped);
    const std::string upper = folder.scratch_path() + "tones.ACV";
    const std::string lower = folder.scratch_path() + "tones.acv";
    page.SaveCurveFile(upper);
    page.SaveCurveFile(lower);
    // Back to the default curve, so a successful load can be seen.
    set_master(CDlgCurve());

    struct Case {
        const std::string* path;
        // The refused name comes first, while the page still holds the default curve; after a
        // successful load the comparison could not show a refusal.
        bool loaded;
    } cases[] = {{&lower, false}, {&upper, true}};
    for (const Case& c : cases) {
        platform::responder_clear();
        platform::file_dialog_script_path(*c.path);
        platform::responder_script(platform::responder_kind::kFileDialog, IDOK);
        platform::SendMessageA(page.GetSafeHwnd(), WM_COMMAND, QDlgCurve::kIdLoad | (BN_CLICKED << 16), 0);
        EXPECT_EQ(same_points(page.curve(0), shaped), c.loaded) << *c.path;
        EXPECT_EQ(warnings(), c.loaded ? std::vector<std::string>{} : std::vector<std::string>{"bad curve file"})
            << *c.path;
    }
}

TEST_F(CurvePage, FileFaultsAreShownAndChangeNothing) {
    platform::TempSystemFolder folder;
    const CDlgCurve shaped = make_curve({0, 30}, {{128, 100}}, {255, 220});
    set_master(shaped);

    const std::string damaged = folder.scratch_path() + "damaged.ACV";
    FILE* file = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const unsigned char bytes[] = {0, 1, 0, 1, 0, 1, 0, 0};  // a record of one point
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);

    // The codec reports OpenFailed for a missing file and for one that cannot be made, but the
    // page stays silent on loading and warns on saving.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> shown;
    } cases[] = {
        {"a damaged file", [&] { page.LoadCurveFile(damaged); }, {"bad curve file"}},
        {"a missing file says nothing", [&] { page.LoadCurveFile(folder.scratch_path() + "none.ACV"); }, {}},
        {"a file that cannot be made", [&] { page.SaveCurveFile(folder.scratch_path() + "no/dir/x.ACV"); },
         {"cannot open"}},
        {"a name a folder holds cannot be written over",
         [&] {
             const std::string taken = folder.scratch_path() + "taken.ACV";
             platform::CreateDirectoryA(taken.c_str(), nullptr);
             page.SaveCurveFile(taken);
         },
         {"cannot write"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log, so each case sees only its own warnings.
        platform::responder_clear();
        c.act();
        EXPECT_EQ(warnings(), c.shown);
        EXPECT_TRUE(same_points(page.curve(0), shaped));
    }
}

TEST_F(CurvePage, EnterInThePageEndsTheDialogAsOk) {
    platform::SetFocus(platform::GetDlgItem(page.GetSafeHwnd(), QDlgCurve::kIdMaster));
    platform::inject_key(VK_RETURN);
    pump();
    EXPECT_EQ(host.oks, 1);
    // With no host set, Escape must pass without harm, and the count stays at the one OK from
    // Enter.
    SetEnhanceHost(nullptr);
    platform::inject_key(VK_ESCAPE);
    pump();
    EXPECT_EQ(host.oks, 1);
}

}  // namespace
}  // namespace dialogs_test
