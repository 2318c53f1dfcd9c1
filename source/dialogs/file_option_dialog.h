// QFileOptionDialog: the save dialog of an output image file, with a child
// template (354) holding five JPEG quality levels. The file name's
// extension follows the chosen type, and the quality is live only for JPEG.
// Under the separation program as host the type list is hidden, as the
// opener has already fixed the type, unless the caller keeps it.
#pragma once

#include "platform/ui/cfile_dialog.h"

class QFileOptionDialog : public platform::CFileDialog {
public:
    static constexpr UINT kTemplateId = 354;
    static constexpr int kIdGroup = 22271;
    static constexpr int kIdQualityFirst = 20530;  // quality 1; 20534 is 5
    static constexpr int kIdQualityLast = 20534;
    static constexpr int kIdFair = 22272;
    static constexpr int kIdGood = 22273;
    static constexpr int kIdExcellent = 22274;

    QFileOptionDialog(LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter, platform::CWnd* parent);

    // 1..5; out-of-range values are held to the nearest level.
    QFileOptionDialog& SetJpegQuality(int quality);
    int GetJpegQuality() const { return m_quality; }
    void SetKeepFileTypes(BOOL keep) { m_keep_file_types = keep; }
    bool JpegControlsEnabled() const { return m_jpeg_enabled != FALSE; }

    BOOL OnInitDialog() override;

    // The host the data source serves, as its TWAIN layer recognised it;
    // a test puts another in place (negative: the real one again).
    static int HostKind();
    static void SetHostKindForTests(int kind);

protected:
    void OnTypeChange() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string chosen_type() const;
    void enable_quality(BOOL enable);

    BOOL m_keep_file_types = FALSE;
    int m_quality = 0;
    BOOL m_jpeg_enabled = FALSE;
};
