// A preview view in a bare top-level window, headless, on the manual clock,
// with the recording stand-in behind it; points are given in document units
// and injected at the screen position the view shows them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/win/clock.h"
#include "preview_stand_in.h"
#include "source/jobs/image_buffer.h"
#include "source/views/view_prev.h"

namespace views_test {

// An RGB preview at 40 dpi from the bed's top-left corner whose pixels all
// differ: red 10 + x, green 100 + 10 y + x, blue 200 + y (each modulo 256).
std::unique_ptr<CImageBuffer> make_preview(int width, int height);

class PreviewViewTest : public ::testing::Test {
protected:
    // The bed of the default scanner, 8.5 x 11.7 inch.
    static constexpr RECT kArea{0, 0, 10200, 14040};

    void SetUp() override;
    void TearDown() override;

    // Makes the view with a client of width x height and shows the area at
    // dpi, the current job's frame at rect and angle.
    void make_view(int width, int height, int dpi, const RECT& frame, float angle = 0.0f);

    POINT client_of(POINT document) const;
    POINT screen_of(POINT document) const;
    void press(POINT document);
    void move(POINT document);
    void release(POINT document);
    void move_client(POINT client);
    // Moves to the point, then presses or releases there unless button is null.
    void inject_at(POINT document, void (*button)(int, int));
    // The clock moves on and what fell due is delivered.
    void advance(uint64_t ms);
    // The view's pixels, 0x00RRGGBB, rows top first.
    std::vector<uint32_t> pixels(int* width = nullptr) const;
    uint32_t pixel(const std::vector<uint32_t>& all, POINT client) const;

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    PreviewStandIn m_calls;
    platform::CWnd m_parent;
    std::unique_ptr<CViewPrev> m_view;
    int m_width = 0;
};

}  // namespace views_test
