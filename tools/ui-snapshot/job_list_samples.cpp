#include "job_list_samples.h"

#include <memory>

#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "simulated/scanner/chart.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/job_list.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/wnd_job.h"

namespace {

constexpr int kDpi = 50;

class JobListCalls : public ControlWindowCallsStub {
public:
    CJobList jobs;
    CImageBuffer* preview = nullptr;
    HFONT font = nullptr;

    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    HFONT GetFont() override { return font; }
};

// The flatbed's chart at the preview resolution.
std::unique_ptr<CImageBuffer> chart_at_preview_dpi() {
    scanner::ChartWindow window;
    window.pixels = 10200 * kDpi / 1200;
    window.lines = 14040 * kDpi / 1200;
    const scanner::ChartImage chart =
        scanner::render_chart(window, scanner::ChartResolution{kDpi, kDpi}, scanner::ChartMode::Colour24);
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = static_cast<int>(chart.bytes_per_line);
    header.lines = static_cast<int>(chart.height);
    header.x_dpi = header.y_dpi = kDpi;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    for (uint32_t y = 0; y < chart.height; ++y)
        image->WriteLine(static_cast<int>(y), &chart.data[y * chart.bytes_per_line],
                         static_cast<int>(chart.bytes_per_line));
    return image;
}

struct SampleJob {
    RECT frame;
    int orientation;
};

}  // namespace

bool save_job_list_samples(const std::function<bool(HWND, const char*)>& save) {
    JobListCalls calls;
    SetControlWindowCalls(&calls);
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    calls.font = platform::CreateFontIndirectA(&face);
    std::unique_ptr<CImageBuffer> preview = chart_at_preview_dpi();
    calls.preview = preview.get();
    if (preview != nullptr && AllocateDisplayBuffer(*preview))
        GetDisplayBuffer()->CopyPixels(*preview);

    const SampleJob samples[] = {
        {{600, 600, 4800, 3600}, 6871},
        {{5400, 600, 9600, 3600}, 6871},
        {{600, 4200, 4800, 7800}, 6872},    // turned a quarter
        {{5400, 4200, 9600, 7800}, 6875},   // mirrored
        {{1800, 8400, 8400, 13200}, 6871},  // selected, shown at the end
    };
    for (const SampleJob& sample : samples) {
        CJob* job = calls.jobs.Add(std::make_unique<CJob>());
        job->SetScanRect(sample.frame.left, sample.frame.top, sample.frame.right, sample.frame.bottom);
        job->SetFlipRotateId(sample.orientation);
    }
    CJob* last = calls.jobs.GetJob(4);
    last->SetScanToFile(1);
    last->SetJobPath("C:\\Scans\\Spring catalogue");
    last->SetJobName("Catalogue page 5.tif");
    calls.jobs.SetCurrent(last);

    bool ok = false;
    {
        CWndJob window;
        RECT rect{0, 0, 377, 181};
        platform::AdjustWindowRectEx(&rect, WS_CAPTION, FALSE, 1);
        const RECT placed{60, 60, 60 + rect.right - rect.left, 60 + rect.bottom - rect.top};
        const std::string title =
            views::without_mnemonics(CLocalizer().GetText(text::kTextMenuShortcutJobListWnd));
        const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN;
        if (window.Create(platform::AfxRegisterWndClass(0), title.c_str(), style, placed, nullptr)) {
            window.SetScanType(6970);
            window.AddAllJobs(calls.jobs);
            window.RebuildThumbnails();
            window.RefreshAllJobs(FALSE);
            platform::paint_window_tree(window.GetSafeHwnd());
            ok = save(window.GetSafeHwnd(), "job_list.png");
        } else {
            ok = save(nullptr, "job_list.png");
        }
    }
    FreeDisplayBuffer();
    SetControlWindowCalls(nullptr);
    if (calls.font != nullptr)
        platform::DeleteObject(calls.font);
    return ok;
}
