// Shared helpers of the image-window tests: small RGB images with distinct
// channels, a memory canvas to draw into and read back, and a control
// window stand-in that records what the views ask of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/control/control_window_calls_stub.h"
#include "source/control/preview_notify.h"
#include "source/jobs/image_buffer.h"

namespace views_test {

struct Rgb {
    uint8_t r, g, b;
};
using PixelRule = std::function<Rgb(int x, int y)>;

// A width × height RGB image at dpi, its origin at (origin_x, origin_y) in
// 1/1200 inch, each pixel from rule.
inline std::unique_ptr<CImageBuffer> make_image(int width, int height, int dpi, const PixelRule& rule,
                                                int origin_x = 0, int origin_y = 0) {
    BufferFileHeader header{};
    std::copy(buffer_file::kSignature, buffer_file::kSignature + 4, header.signature);
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.origin_x = origin_x;
    header.origin_y = origin_y;
    header.bytes_per_line = width * 3;
    header.lines = height;
    header.x_dpi = dpi;
    header.y_dpi = dpi;
    auto image = std::make_unique<CImageBuffer>();
    EXPECT_TRUE(image->Create(header));
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = rule(x, y);
            line[static_cast<size_t>(x) * 3] = p.r;
            line[static_cast<size_t>(x) * 3 + 1] = p.g;
            line[static_cast<size_t>(x) * 3 + 2] = p.b;
        }
        EXPECT_TRUE(image->WriteLine(y, line.data(), width * 3));
    }
    return image;
}

// Distinct channels that change along both axes, no symmetry.
inline Rgb gradient(int x, int y) {
    return Rgb{static_cast<uint8_t>(10 + 30 * x), static_cast<uint8_t>(200 - 20 * y),
               static_cast<uint8_t>(5 + 7 * x + 11 * y)};
}

// A memory context over a width × height bitmap, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(1, 2, 3)) : m_width(width), m_height(height) {
        m_dc.CreateCompatibleDC(nullptr);
        // Compatible with the screen: a colour bitmap.
        m_bitmap.Attach(platform::CreateCompatibleBitmap(nullptr, width, height));
        m_old = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(RECT{0, 0, width, height}, fill);
    }
    ~Canvas() { m_dc.SelectObject(m_old); }
    platform::CDC* dc() { return &m_dc; }
    COLORREF at(int x, int y) const { return m_dc.GetPixel(x, y); }
    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) out.push_back(at(x, y));
        return out;
    }

private:
    int m_width;
    int m_height;
    platform::CDC m_dc;
    platform::CBitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
};

// The control window as the views see it: a preview image, a current job,
// and the image processing they ask for, counted.
class RecordingControl : public ControlWindowCallsStub {
public:
    RecordingControl() { SetControlWindowCalls(this); }
    ~RecordingControl() override { SetControlWindowCalls(nullptr); }

    CJob* GetCurrentJob() const override { return job; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    CWndProof* GetProofWindow() override { return proof; }
    BOOL IsFullControlMode() const override { return FALSE; }
    int ProcessImage(int command, ScanJob* record) override {
        commands.push_back(command);
        if (on_process) on_process(record);
        return 0;
    }

    CJob* job = nullptr;
    CImageBuffer* preview = nullptr;
    CWndProof* proof = nullptr;
    std::vector<int> commands;
    std::function<void(ScanJob*)> on_process;
};

// The display buffer and the preview flag back as a fresh process has them.
struct DisplayBufferReset {
    DisplayBufferReset() { reset(); }
    ~DisplayBufferReset() { reset(); }
    static void reset() {
        FreeDisplayBuffer();
        control::SetPreviewRunning(false);
        platform::set_palette_screen(false);
    }
};

}  // namespace views_test
