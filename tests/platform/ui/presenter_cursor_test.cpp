// The cursor on the display: a presenter that records what the layer tells
// it stands in for the X one, so the shapes can be read back.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "interfaces/presenter.h"
#include "platform/ui/cursors.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/presenter.h"
#include "platform/ui/window.h"
#include "platform/win/library.h"

namespace {

using namespace platform;

struct ShownCursor {
    std::vector<uint32_t> pixels;  // empty: the display's arrow
    int32_t width = 0;
    int32_t height = 0;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
};

// Per presented window, the last cursor it was given; the layer calls the
// presenter on the windows' thread, which is the test's.
std::map<PresenterWindow, ShownCursor> g_cursors;
int g_cursor_calls = 0;

int fake_connect(const char*, const PresenterHost*, char*, size_t) { return 0; }
void fake_disconnect() {}
void fake_screen_size(int32_t* width, int32_t* height) {
    *width = 800;
    *height = 600;
}
int fake_create(PresenterWindow, int32_t, int32_t, int32_t, int32_t, int32_t, PresenterWindow, const char*) {
    return 0;
}
void fake_destroy(PresenterWindow window) { g_cursors.erase(window); }
void fake_show(PresenterWindow, int32_t, int32_t) {}
void fake_move(PresenterWindow, int32_t, int32_t, int32_t, int32_t) {}
void fake_title(PresenterWindow, const char*) {}
void fake_modal(PresenterWindow, int32_t) {}
void fake_raise(PresenterWindow, int32_t, int32_t) {}
void fake_put(PresenterWindow, const uint32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void fake_flush() {}
int fake_next_event(PresenterEvent*) { return 0; }
void fake_grab(PresenterWindow, int32_t) {}
void fake_confine(const int32_t*) {}
void fake_warp(int32_t, int32_t) {}
void fake_set_cursor(PresenterWindow window, const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                     int32_t hot_y) {
    ++g_cursor_calls;
    ShownCursor& shown = g_cursors[window];
    shown.pixels.assign(pixels, pixels != nullptr ? pixels + static_cast<size_t>(width) * height : pixels);
    shown.width = width;
    shown.height = height;
    shown.hot_x = hot_x;
    shown.hot_y = hot_y;
}
int fake_tray_add(PresenterWindow, uint32_t, const uint32_t*, const char*) { return 0; }
void fake_tray_tip(PresenterWindow, uint32_t, const char*) {}
void fake_tray_remove(PresenterWindow, uint32_t) {}

const PresenterOps* fake_get_ops() {
    static const PresenterOps ops = {
        sizeof(PresenterOps), PRESENTER_ABI_VERSION, fake_connect, fake_disconnect, fake_screen_size, fake_create,
        fake_destroy, fake_show, fake_move, fake_title, fake_modal, fake_raise, fake_put, fake_flush,
        fake_next_event, fake_grab, fake_confine, fake_warp, fake_set_cursor, fake_tray_add, fake_tray_tip,
        fake_tray_remove};
    return &ops;
}

class PresentedCursor : public ::testing::Test {
protected:
    void SetUp() override {
        register_fake_module("QVPresentX11", {{"PresenterGetOps", reinterpret_cast<void*>(&fake_get_ops)}});
        setenv("DISPLAY", ":fake", 1);
        unsetenv("VENTORA_HEADLESS_WINDOWS");
        g_cursors.clear();
        g_cursor_calls = 0;
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        ASSERT_TRUE(start_presenter());
    }
    void TearDown() override {
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        PumpMessages();
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        stop_presenter();
        setenv("DISPLAY", "", 1);
        unregister_fake_module("QVPresentX11");
    }
    HWND shown_window(int x) {
        HWND h = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, x, 40, 90, 70, nullptr, nullptr, nullptr,
                                 nullptr);
        m_windows.push_back(h);
        PumpMessages();  // the display follows the layer in every peek
        return h;
    }
    std::vector<HWND> m_windows;
};

// What a window must show for a cursor: its picture, opaque where the
// cursor covers the window, clear where the window shows through.
ShownCursor expected_for(UINT id) {
    ShownCursor want;
    CursorImage image;
    if (!cursor_image(nullptr, id, &image))
        return want;
    want.width = image.width;
    want.height = image.height;
    want.hot_x = image.hot_spot.x;
    want.hot_y = image.hot_spot.y;
    for (size_t i = 0; i < image.pixels.size(); ++i)
        want.pixels.push_back(image.transparent[i] ? 0u : 0xFF000000u | image.pixels[i]);
    return want;
}

void expect_shows(PresenterWindow window, const ShownCursor& want) {
    ASSERT_EQ(g_cursors.count(window), 1u);
    const ShownCursor& got = g_cursors[window];
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.hot_x, want.hot_x);
    EXPECT_EQ(got.hot_y, want.hot_y);
    EXPECT_TRUE(got.pixels == want.pixels) << "the cursor's picture differs";
}

TEST_F(PresentedCursor, EveryPresentedWindowShowsTheCursorAndANewOneTakesIt) {
    const HWND first = shown_window(20);
    struct CursorCase {
        const char* name;
        HINSTANCE module;
        LPCSTR cursor;
        UINT picture;  // 0: the display's arrow
    };
    const CursorCase cases[] = {
        {"an open hand", nullptr, MAKEINTRESOURCEA(314), 314},
        {"a picker", nullptr, MAKEINTRESOURCEA(317), 317},
        {"the stock wait cursor", nullptr, IDC_WAIT, 0},
        {"a rotating arrow", nullptr, MAKEINTRESOURCEA(320), 320},
    };
    HWND second = nullptr;
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HCURSOR cursor = LoadCursorA(c.module, c.cursor);
        ASSERT_NE(cursor, nullptr);
        SetCursor(cursor);
        if (second == nullptr)
            second = shown_window(200);  // shown after the change, it takes it too
        const ShownCursor want = expected_for(c.picture);
        EXPECT_EQ(want.pixels.empty(), c.picture == 0);
        for (HWND h : {first, second})
            expect_shows(reinterpret_cast<PresenterWindow>(h), want);
    }
    // The same shape again tells the display nothing.
    const int calls = g_cursor_calls;
    SetCursor(GetCursor());
    EXPECT_EQ(g_cursor_calls, calls);
}

}  // namespace
