/*
 * Renders the simulated chart into a preview image and shows it in a real preview view inside a
 * plain frame window. ViewPrevSample does all its work in the constructor: it registers its own
 * jobs and preferences as the control window, builds the windows, sets image, unit, area and zoom,
 * paints, and draws the selection box last. The caller then takes the window handle and keeps the
 * sample alive while using it. The palette setting and the registered control window are global,
 * so two samples must not live at the same time: the end of one would reset them for the other.
 */
#include "preview_samples.h"

#include <memory>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "simulated/scanner/chart.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job_list.h"
#include "source/twain/shell/preferences.h"
#include "source/views/view_prev.h"

namespace {

constexpr int kPreviewDpi = 50;
// The flatbed in 1200ths of an inch: 10200 x 14040 is 8.5 x 11.7 inches.
constexpr RECT kBed{0, 0, 10200, 14040};

// The little the view asks of the control window: the jobs and the
// preferences. Commands change nothing in a picture.
class SampleCalls : public ControlWindowCallsStub {
public:
    CJobList jobs;
    QPreferences preferences;

    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    QPreferences* GetPreferences() override { return &preferences; }
};

class ViewPrevSample : public PreviewSample {
public:
    ViewPrevSample(int zoom, int unit, bool palette_screen) {
        // Set before the windows exist, so that they are created and painted with the chosen
        // screen depth.
        platform::set_palette_screen(palette_screen);
        SetControlWindowCalls(&m_calls);
        m_image = chart_preview();
        // This and the other early returns leave m_ok false, so window() gives null even if the
        // frame was already created.
        if (m_image == nullptr)
            return;
        // Two upright frames and, current, one turned by 30 degrees.
        add_job(RECT{1800, 1500, 5400, 4200}, 0.0f);
        add_job(RECT{6000, 7800, 9000, 10200}, 0.0f);
        add_job(RECT{2400, 6600, 5700, 9000}, 30.0f);
        m_calls.preferences.SetPreviewRect(RECT{600, 600, 9600, 12600});
        m_calls.preferences.SetViewUnit(unit);
        const char* title = palette_screen ? "Preview (palette screen)" : "Preview";
        const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN;
        if (!m_frame.CreateEx(0, platform::AfxRegisterWndClass(0), title, style, platform::CRect(30, 30, 430, 530),
                              nullptr, 0))
            return;
        platform::CRect client;
        m_frame.GetClientRect(&client);
        CViewPrev::reset_remembered_size();
        if (!m_view.Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, client, &m_frame, 1))
            return;
        m_view.UpdateDisplayDepth();
        m_view.SetImage(m_image.get(), 0);
        m_view.SetUnit(unit, 100);
        m_view.SetArea(kBed.left, kBed.top, kBed.right, kBed.bottom);
        // The point lies halfway between the right edge of one frame at 5700 and the left edge of
        // the other at 6000, that is 5850, and at a height both frames cover. At 100 percent no
        // zoom call is made.
        if (zoom != 100)
            m_view.SetZoom(zoom, 5850, 8700, 1);  // where the turned frame meets another
        m_view.Invalidate();
        platform::paint_window_tree(m_frame.GetSafeHwnd());
        const CJob* current = m_calls.jobs.GetCurrent();
        m_view.DrawFrame(current->GetScanRect(), current->GetRotation());
        m_ok = true;
    }
    // Child before parent, and both windows before the registration is withdrawn, because the view
    // may still ask for jobs or preferences while it closes.
    ~ViewPrevSample() override {
        m_view.DestroyWindow();
        m_frame.DestroyWindow();
        SetControlWindowCalls(nullptr);
        platform::set_palette_screen(false);
    }
    HWND window() const override { return m_ok ? m_frame.GetSafeHwnd() : nullptr; }

private:
    // Copies the current job if there is one, so rectangle and angle are both set each time and
    // nothing of them carries over from the copied job.
    void add_job(const RECT& rect, float angle) {
        CJob* job = m_calls.jobs.GetCurrent() != nullptr ? m_calls.jobs.AddCopyOfCurrent()
                                                        : m_calls.jobs.Add(std::make_unique<CJob>());
        job->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
        job->SetRotation(angle);
    }

    // Declared before the image and the windows, and so destroyed after them.
    SampleCalls m_calls;
    std::unique_ptr<CImageBuffer> m_image;
    platform::CWnd m_frame;
    CViewPrev m_view;
    bool m_ok = false;
};

}  // namespace

std::unique_ptr<CImageBuffer> chart_preview() {
    scanner::ChartWindow window;
    // Converts bed units to pixels by multiplying before dividing, to keep whole numbers exact:
    // 10200 * 50 / 1200 is 425 pixels and 14040 * 50 / 1200 is 585 lines.
    window.pixels = static_cast<uint32_t>(kBed.right * kPreviewDpi / 1200);
    window.lines = static_cast<uint32_t>(kBed.bottom * kPreviewDpi / 1200);
    const scanner::ChartResolution resolution{kPreviewDpi, kPreviewDpi};
    const scanner::ChartImage chart = scanner::render_chart(window, resolution, scanner::ChartMode::Colour24);
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    // The line length is taken from the rendered chart, not computed again, so that the copy loop
    // below steps through both buffers with the same stride.
    header.bytes_per_line = static_cast<int>(chart.bytes_per_line);
    header.lines = static_cast<int>(chart.height);
    header.x_dpi = kPreviewDpi;
    header.y_dpi = kPreviewDpi;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    for (uint32_t y = 0; y < chart.height; ++y)
        image->WriteLine(static_cast<int>(y), chart.data.data() + y * chart.bytes_per_line,
                         static_cast<int>(chart.bytes_per_line));
    return image;
}

std::unique_ptr<PreviewSample> make_preview_sample(int zoom, int unit, bool palette_screen) {
    return std::make_unique<ViewPrevSample>(zoom, unit, palette_screen);
}
