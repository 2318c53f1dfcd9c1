// What the enhancement dialog's tests share: a control window stand-in that
// holds the job and the chart preview and counts the steps the dialog asks
// of it, a colour or grey job over the chart, and the dialog run as the
// control window runs it, each check a step inside its own loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart_preview.h"
#include "dialog_fixture.h"
#include "source/dialogs/dlg_enhan.h"
#include "source/dialogs/enhance_host.h"
#include "source/jobs/job.h"
#include "source/twain/widgets/picture_tabs.h"

namespace dialogs_test {

class EnhanceControl : public ControlWindowCallsStub {
public:
    CJob* GetCurrentJob() const override { return job; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    BOOL IsFullControlMode() const override { return full_control ? TRUE : FALSE; }
    BOOL IsVentoraMatchMode() const override { return match_mode ? TRUE : FALSE; }
    void UpdateAll(BOOL flag) override { update_all.push_back(flag); }
    void ReprocessPreview(BOOL) override { ++reprocessed; }
    void apply_preset_step() override { ++presets; }
    int setup_job_color_match(CJob&) override {
        ++match_setups;
        return 1;
    }
    int prepare_color_match_preview() override {
        ++match_previews;
        return 1;
    }
    void refresh_current_job_item() override { ++item_refreshes; }

    CJob* job = nullptr;
    CImageBuffer* preview = nullptr;
    bool full_control = true;
    bool match_mode = false;
    std::vector<BOOL> update_all;
    int reprocessed = 0;
    int presets = 0;
    int match_setups = 0;
    int match_previews = 0;
    int item_refreshes = 0;
};

enum class JobKind { Colour, Grey };

// A frame inside the chart preview (which covers 1200..3600 x 600..3600).
inline constexpr RECT kFrame{1500, 900, 3300, 3300};

class EnhanceDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        SetControlWindowCalls(&m_calls);
    }
    void TearDown() override {
        EXPECT_EQ(GetEnhanceDialog(), nullptr);
        EXPECT_EQ(GetEnhanceHost(), nullptr);
        m_calls.job = nullptr;
        m_calls.preview = nullptr;
        DialogTest::TearDown();
    }

    // The current job and the preview of its kind.
    void Prepare(JobKind kind, int mode = 0) {
        m_job = std::make_unique<CJob>();
        const int scan_mode = mode != 0 ? mode : (kind == JobKind::Colour ? job_ids::kModeRgb : job_ids::kModeGrey);
        ASSERT_EQ(m_job->SetScanMode(scan_mode), 1) << scan_mode;
        m_job->SetScanRect(kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
        m_preview = chart_preview(kind == JobKind::Colour ? PreviewKind::Colour : PreviewKind::Grey);
        m_calls.job = m_job.get();
        m_calls.preview = m_preview.get();
    }

    // Runs the dialog on first_tab: each action a step inside its loop with
    // the running dialog, then answer (none: the dialog's default, OK).
    int Run(int first_tab, std::vector<std::function<void(CDlgEnhan&)>> actions, int answer = 0) {
        for (auto& action : actions)
            Step([action](HWND) {
                ASSERT_NE(GetEnhanceDialog(), nullptr);
                action(*GetEnhanceDialog());
            });
        if (answer != 0)
            Answer(answer);
        int apply = m_apply;
        const int result = RunEnhanceDialog(first_tab, apply);
        m_apply = apply;
        return result;
    }

    static POINT Screen(const platform::CWnd& wnd, POINT p) {
        wnd.ClientToScreen(&p);
        return p;
    }
    static POINT SampleCentre(const CDlgEnhan& d, int index) {
        const RECT r = d.sample_rect(index);
        return Screen(d, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    static void ClickSample(const CDlgEnhan& d, int index) {
        const POINT p = SampleCentre(d, index);
        platform::inject_left_click(p.x, p.y);
    }
    static void ClickTab(const CDlgEnhan& d, int tab) {
        RECT r{};
        d.tabs()->GetItemRect(tab, &r);
        const POINT p = Screen(*d.tabs(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        platform::inject_left_click(p.x, p.y);
    }
    static void ClickButton(const platform::CWnd& d, int id) {
        const POINT p = centre_of(platform::GetDlgItem(d.GetSafeHwnd(), id));
        platform::inject_left_click(p.x, p.y);
    }

    EnhanceControl m_calls;
    std::unique_ptr<CJob> m_job;
    std::unique_ptr<CImageBuffer> m_preview;
    int m_apply = 1;
};

}  // namespace dialogs_test
