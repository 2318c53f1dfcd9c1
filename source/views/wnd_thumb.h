// CWndThumb: one job of the job list window as a small child window: the
// job's number above, a thumbnail of its frame cut from the preview with its
// own settings, rotation and flip, and its estimated size below; a red
// outline marks the selected item. The picture is drawn by a hidden view the
// item owns and uses only as a renderer.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/control_wrappers.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/win/types.h"

class CJob;
class CViewEasy;

class CWndThumb : public platform::CWnd {
public:
    static constexpr UINT kTemplateId = 384;
    static constexpr int kNumberItem = 20560;
    static constexpr int kSizeItem = 20561;
    static constexpr int kPictureItem = 20562;

    CWndThumb();
    ~CWndThumb() override;

    void SetJob(CJob* job) { m_job = job; }
    CJob* GetJob() const { return m_job; }
    CWndThumb* SetNumber(int number) {
        m_number = number;
        return this;
    }
    int GetNumber() const { return m_number; }
    BOOL IsSelected() const { return m_selected; }
    // Stores the flag and draws the outline at once.
    void SetSelected(int selected);
    // The stored thumbnail made again from the renderer's image; dropped
    // while a preview runs. Always 1.
    int BuildThumbnail();
    // The job's thumbnail rendered with its current settings, drawn at once
    // and stored. Always 1.
    int RenderThumbnail();

    // The stored packed DIB (null for none) and where it is drawn.
    HGLOBAL thumbnail() const { return m_thumbnail; }
    const platform::CRect& thumbnail_rect() const { return m_thumbnail_rect; }
    // The document rectangle the last thumbnail was cut from.
    const RECT& last_document_rect() const { return m_last_document_rect; }

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void on_paint();
    void draw_outline(platform::CDC& dc) const;
    void draw_raised_frame(platform::CDC& dc) const;
    void draw_sunken_frame(platform::CDC& dc) const;
    void draw_thumbnail(platform::CDC& dc) const;
    void free_thumbnail();
    void set_label(platform::CStatic& label, const std::string& text);

    platform::CSize m_margin{4, 4};
    platform::CFont m_font;
    platform::CStatic m_size_label;
    platform::CStatic m_number_label;
    int m_number = 0;
    std::unique_ptr<CViewEasy> m_renderer;
    CJob* m_job = nullptr;
    BOOL m_selected = 0;
    platform::CRect m_thumbnail_rect;
    HGLOBAL m_thumbnail = nullptr;
    RECT m_last_document_rect{0, 0, 0, 0};
};
