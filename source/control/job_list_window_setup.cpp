// The job list window's life in the control window: made with the other
// windows at an enable, registered as the job list's calls while it exists,
// and gone before the windows it belongs to.
#include "source/control/ventora_control.h"

#include "platform/ui/window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/wnd_job.h"

namespace {

constexpr UINT kJobListIcon = 332;

}  // namespace

void QVgVentoraControl::JobListWindowDeleter::operator()(CWndJob* window) const { delete window; }

void QVgVentoraControl::create_job_list_window(const RECT& rect) {
    destroy_job_list_window();
    // Owned by this window, as the other three are, so that minimising and
    // restoring the set takes it along.
    std::unique_ptr<CWndJob, JobListWindowDeleter> window(new CWndJob);
    const std::string title = views::without_mnemonics(CLocalizer().GetText(text::kTextMenuShortcutJobListWnd));
    // Clipping its children keeps the frame's own painting off the items,
    // which draw their pictures once and keep them.
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN;
    if (!window->Create(platform::AfxRegisterWndClass(0), title.c_str(), style, rect, this))
        return;
    m_job_window = std::move(window);
    m_job_list_window = m_job_window->GetSafeHwnd();
    m_child_windows.job_list = m_job_window.get();
    m_job_window->SetIcon(platform::LoadIconA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kJobListIcon)), TRUE);
    if (m_job_list != nullptr)
        m_job_window->AddAllJobs(*m_job_list);
}

void QVgVentoraControl::destroy_job_list_window() {
    if (m_job_window == nullptr)
        return;
    if (m_child_windows.job_list == m_job_window.get())
        m_child_windows.job_list = nullptr;
    if (m_job_list_window == m_job_window->GetSafeHwnd())
        m_job_list_window = nullptr;
    m_job_window.reset();
}
