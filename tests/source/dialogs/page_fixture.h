// The enhancement pages as their dialog holds them: a page on its template
// inside a frame, a host that counts what the page asks of the dialog, and
// the host loop's delivery (pre-translation first) of injected input.
#pragma once

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/ui/afx.h"
#include "platform/ui/message_queue.h"
#include "source/dialogs/enhance_host.h"
#include "source/dialogs/enhancement_link.h"

namespace dialogs_test {

// Runs on the calling thread until the queue is empty. The guard stops it after 10000 messages, so
// a window that keeps posting to itself cannot hang a test.
inline void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        // A message that a pre-translation filter has taken must not be dispatched too, or the
        // page would handle one key twice.
        if (platform::walk_pre_translate_tree(&m))
            continue;
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

class CountingHost : public EnhanceHost, public ColorPickHost {
public:
    void RefreshSamples(int) override { ++refreshes; }
    void OkFromPanel() override { ++oks; }
    void StartColorPick() override { ++picks; }
    int refreshes = 0, oks = 0, picks = 0;
};

template <typename Page>
class PageTest : public DialogTest {
protected:
    // The host is registered before the page exists, so requests made while the page is created or
    // first shown are counted too. A test that wants only its own counts must compare with the
    // values after SetUp.
    void SetUp() override {
        DialogTest::SetUp();
        SetEnhanceHost(&host);
        SetColorPickHost(&host);
        ASSERT_TRUE(frame.CreateEx(0, platform::AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE,
                                   platform::CRect(40, 40, 540, 400), nullptr, 0));
        ASSERT_TRUE(page.Create(Page::kTemplateId, &frame));
        page.ShowWindow(SW_SHOW);
        pump();
    }
    // The windows go first and the queue is drained while the host is still registered. The host
    // pointers are cleared before the host member itself is destroyed.
    void TearDown() override {
        page.DestroyWindow();
        frame.DestroyWindow();
        pump();
        SetEnhanceHost(nullptr);
        SetColorPickHost(nullptr);
        DialogTest::TearDown();
    }
    HWND self() const { return page.GetSafeHwnd(); }
    // Injected input is given in screen coordinates, while the tests think in the page's client
    // coordinates.
    POINT screen(POINT client) const {
        page.ClientToScreen(&client);
        return client;
    }
    void press(POINT client) {
        const POINT s = screen(client);
        platform::inject_mouse_move(s.x, s.y);
        platform::inject_left_down(s.x, s.y);
        pump();
    }
    void move(POINT client) {
        const POINT s = screen(client);
        platform::inject_mouse_move(s.x, s.y);
        pump();
    }
    void release(POINT client) {
        const POINT s = screen(client);
        platform::inject_left_up(s.x, s.y);
        pump();
    }

    CountingHost host;
    platform::CWnd frame;
    Page page{&frame};
};

}  // namespace dialogs_test
