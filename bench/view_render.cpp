// Repainting a 1024 x 768 zooming view from a 200-dpi A4 preview: on the
// 24-bit path of a true-colour screen and on the error-diffused path of a
// palette screen, against a memcpy of the surface's bytes in the same run.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "source/jobs/image_buffer.h"
#include "source/views/zoom_view.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRuns = 20;
constexpr int kPreviewDpi = 200;
constexpr int kPageWidth = 1654;   // 8.27 inches
constexpr int kPageHeight = 2338;  // 11.69 inches

class PaintedView : public CZoomView {
protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_PAINT) return CZoomView::WindowProc(msg, wParam, lParam);
        platform::CPaintDC dc(this);
        PaintRect(&dc, dc.m_ps.rcPaint);
        return 0;
    }
};

std::unique_ptr<CImageBuffer> make_preview() {
    BufferFileHeader header{};
    std::memcpy(header.signature, buffer_file::kSignature, 4);
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = kPageWidth * 3;
    header.lines = kPageHeight;
    header.x_dpi = kPreviewDpi;
    header.y_dpi = kPreviewDpi;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header)) return nullptr;
    std::vector<uint8_t> line(static_cast<size_t>(kPageWidth) * 3);
    for (int y = 0; y < kPageHeight; ++y) {
        for (int x = 0; x < kPageWidth; ++x) {
            line[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(x * 7 + y);
            line[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(y * 3 - x);
            line[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>((x ^ y) * 5);
        }
        image->WriteLine(y, line.data(), static_cast<int>(line.size()));
    }
    return image;
}

}  // namespace

int main() {
    auto preview = make_preview();
    if (!preview) {
        std::fprintf(stderr, "bench_view_render: no preview image\n");
        return 1;
    }
    platform::CWnd frame;
    PaintedView view;
    if (!frame.CreateEx(0, platform::AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE,
                        platform::CRect(0, 0, kWidth, kHeight), nullptr, 0) ||
        !view.Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, platform::CRect(0, 0, kWidth, kHeight),
                     &frame, 1)) {
        std::fprintf(stderr, "bench_view_render: no window\n");
        return 1;
    }
    // 130 dpi: the step walk alternates 1 and 2 source pixels.
    view.SetImage(preview.get(), 0)->SetDisplayDpi(130)->SetArea(0, 0, kPageWidth * 6, kPageHeight * 6);
    view.UpdateDisplayScale();
    const size_t surface_bytes = size_t{kWidth} * kHeight * 4;
    std::vector<unsigned char> from(surface_bytes, 0x5A), to(surface_bytes);
    const double copy_s = bench::best_seconds(kRuns, [&] { std::memcpy(to.data(), from.data(), surface_bytes); });
    std::printf("bench_view_render: %d x %d view of a %d-dpi A4 preview (%d x %d); best of %d; memcpy %.3f ms\n",
                kWidth, kHeight, kPreviewDpi, kPageWidth, kPageHeight, kRuns, copy_s * 1e3);
    double rgb_s = 0.0;
    for (const bool palette : {false, true}) {
        platform::set_palette_screen(palette);
        view.UpdateDisplayDepth();
        view.SetScanMode(32826);
        const double paint_s = bench::best_seconds(kRuns, [&] {
            view.Invalidate(FALSE);
            view.UpdateWindow();
        });
        // The renderer alone, into a DIB of the view's size.
        std::vector<uint8_t> bits(platform::dib_stride(kWidth, view.GetDisplayBits()) * kHeight);
        const double render_s = bench::best_seconds(kRuns, [&] {
            view.RenderBits(bits.data(), platform::CRect(0, 0, kWidth, kHeight), preview.get());
        });
        std::printf("  %s: RenderBits alone %.3f ms\n", palette ? "error-diffused" : "24-bit", render_s * 1e3);
        if (!palette) {
            rgb_s = paint_s;
            std::printf("  24-bit repaint: %.3f ms, ratio to memcpy %.3f (aim >= 0.1)\n", paint_s * 1e3, copy_s / paint_s);
        } else {
            std::printf("  error-diffused repaint: %.3f ms, ratio to 24-bit %.3f (aim >= 0.25)\n", paint_s * 1e3,
                        rgb_s / paint_s);
        }
    }
    platform::set_palette_screen(false);
    view.DestroyWindow();
    frame.DestroyWindow();
    return 0;
}
