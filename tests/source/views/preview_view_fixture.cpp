/*
 * Builds a preview view inside a bare parent window, drives it with injected mouse input and
 * manual clock steps, and reads its pixels back. SetUp and TearDown reset the global input and
 * preview-running state, so that no test inherits it from the one before. make_view has to come
 * first, because the pointer and pixel helpers rely on m_view and m_width. A document point passes
 * through client_of and screen_of to become a mouse position, and messages are pumped after each
 * injection so that the view has reacted by the time the helper returns.
 */
#include "preview_view_fixture.h"

#include "platform/ui/input.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/preview_notify.h"

namespace views_test {

void PreviewViewTest::SetUp() {
    CViewPrev::reset_remembered_size();
    platform::reset_input_state();
    platform::responder_clear();
    control::SetPreviewRunning(false);
}

void PreviewViewTest::TearDown() {
    platform::ClipCursor(nullptr);
    // The view goes while its parent window still exists. The parent's handle is tested because a
    // test that never called make_view has no window to destroy.
    m_view.reset();
    if (m_parent.m_hWnd != nullptr)
        m_parent.DestroyWindow();
    platform::reset_input_state();
    control::SetPreviewRunning(false);
}

void PreviewViewTest::make_view(int width, int height, int dpi, const RECT& frame, float angle) {
    m_calls.add_job(frame, angle);
    ASSERT_TRUE(m_parent.CreateEx(0, platform::AfxRegisterWndClass(0), "Preview", WS_POPUP | WS_VISIBLE,
                                  platform::CRect(0, 0, width, height), nullptr, 0));
    m_view = std::make_unique<CViewPrev>();
    m_calls.view = m_view.get();
    ASSERT_TRUE(m_view->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                               platform::CRect(0, 0, width, height), &m_parent, 1));
    m_view->SetDisplayDpi(dpi);
    m_view->SetArea(kArea.left, kArea.top, kArea.right, kArea.bottom);
    m_width = width;
    platform::PumpMessages();
    // Creating, sizing and first painting may already have logged commands; dropping them leaves
    // only what the test itself causes.
    m_calls.clear();
}

POINT PreviewViewTest::client_of(POINT document) const {
    platform::CPoint p(document);
    m_view->DocToClient(&p);
    return p;
}

POINT PreviewViewTest::screen_of(POINT document) const {
    POINT p = client_of(document);
    m_view->ClientToScreen(&p);
    return p;
}

void PreviewViewTest::inject_at(POINT document, void (*button)(int, int)) {
    const POINT p = screen_of(document);
    platform::inject_mouse_move(p.x, p.y);
    if (button != nullptr)
        button(p.x, p.y);
    platform::PumpMessages();
}

void PreviewViewTest::press(POINT document) {
    inject_at(document, &platform::inject_left_down);
}

void PreviewViewTest::move(POINT document) {
    inject_at(document, nullptr);
}

void PreviewViewTest::release(POINT document) {
    inject_at(document, &platform::inject_left_up);
}

void PreviewViewTest::move_client(POINT client) {
    m_view->ClientToScreen(&client);
    platform::inject_mouse_move(client.x, client.y);
    platform::PumpMessages();
}

void PreviewViewTest::advance(uint64_t ms) {
    platform::Clock::advance(ms);
    platform::PumpMessages();
}

std::vector<uint32_t> PreviewViewTest::pixels(int* width) const {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> all = platform::window_pixels(m_view->m_hWnd, &w, &h);
    if (width != nullptr)
        *width = w;
    return all;
}

uint32_t PreviewViewTest::pixel(const std::vector<uint32_t>& all, POINT client) const {
    // Rows lie one after another, so in a client 400 wide the point (5, 2) is entry 805. The x
    // must stay below m_width, as only the final index is checked. An index past the end gives
    // 0xFFFFFFFF, which no 0x00RRGGBB pixel can equal.
    const size_t i = static_cast<size_t>(client.y) * static_cast<size_t>(m_width) + static_cast<size_t>(client.x);
    return i < all.size() ? all[i] : 0xFFFFFFFFu;
}

std::unique_ptr<CImageBuffer> make_preview(int width, int height) {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = width * 3;
    header.lines = height;
    header.x_dpi = 40;
    header.y_dpi = 40;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            line[x * 3] = static_cast<uint8_t>(10 + x);
            line[x * 3 + 1] = static_cast<uint8_t>(100 + 10 * y + x);
            line[x * 3 + 2] = static_cast<uint8_t>(200 + y);
        }
        if (!image->WriteLine(y, line.data(), width * 3))
            return nullptr;
    }
    return image;
}

}  // namespace views_test
