/*
 * Runs a save dialog whose quality radios follow the chosen file type. OnInitDialog reads the type
 * from the frame's list, checks the stored quality and enables or greys the group. OnTypeChange
 * later rewrites the file name and switches the group when the type moves to or from JPEG. Clicks
 * are stored in m_quality, and m_jpeg_enabled remembers the group's state.
 */
#include "source/dialogs/file_option_dialog.h"

#include <atomic>

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"
#include "source/dialogs/file_child_template.h"
#include "source/dialogs/file_type_choice.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/text/text_ids.h"

namespace {

// A negative value means no override, so HostKind asks the data source; 0 or above is returned as
// the kind itself.
std::atomic<int> g_host_kind_for_tests{-1};

// The quality choice, greyed together while the type is not JPEG.
constexpr int kQualityControls[] = {
    QFileOptionDialog::kIdGroup,      QFileOptionDialog::kIdQualityFirst, QFileOptionDialog::kIdQualityFirst + 1,
    QFileOptionDialog::kIdQualityFirst + 2, QFileOptionDialog::kIdQualityFirst + 3,
    QFileOptionDialog::kIdQualityLast, QFileOptionDialog::kIdFair,         QFileOptionDialog::kIdGood,
    QFileOptionDialog::kIdExcellent,
};

// Text over 511 characters is cut to fit the buffer with its closing zero.
std::string window_text(HWND hwnd) {
    char buffer[512] = "";
    platform::GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

QFileOptionDialog::QFileOptionDialog(LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                                     platform::CWnd* parent)
    : platform::CFileDialog(FALSE, defExt, fileName, flags, filter, parent) {
    file_dialogs::use_child_template(m_ofn, kTemplateId, "Save As");
}

QFileOptionDialog& QFileOptionDialog::SetJpegQuality(int quality) {
    // 9 becomes 5 and 0 becomes 1, so after this call m_quality matches one of the radios.
    m_quality = file_dialogs::clamp_quality(quality);
    return *this;
}

int QFileOptionDialog::HostKind() {
    if (const int kind = g_host_kind_for_tests.load(); kind >= 0)
        return kind;
    const twain::CScannerSource* source = GetScannerSource();
    return source != nullptr ? source->GetHostKind() : twain::kHostOther;
}

void QFileOptionDialog::SetHostKindForTests(int kind) { g_host_kind_for_tests.store(kind); }

// The type list belongs to the frame, this child dialog's parent, so it is looked up there.
// Without a parent the type is empty, which counts as not JPEG.
std::string QFileOptionDialog::chosen_type() const {
    platform::CWnd* frame = GetParent();
    return frame != nullptr ? window_text(platform::GetDlgItem(frame->GetSafeHwnd(), cmb1)) : std::string();
}

BOOL QFileOptionDialog::OnInitDialog() {
    platform::CFileDialog::OnInitDialog();
    file_dialogs::log_setup(m_ofn, GetParent() != nullptr ? GetParent()->GetSafeHwnd() : nullptr);
    file_dialogs::localise_controls(GetSafeHwnd(), {{kIdGroup, text::kTextDlgJPEGImageQuality},
                                                    {kIdFair, text::kTextDlgJPEGFair},
                                                    {kIdGood, text::kTextDlgJPEGGood},
                                                    {kIdExcellent, text::kTextDlgJPEGExcellent}});
    const std::string type = chosen_type();
    // The separation program has already fixed the output type it reads.
    if (!m_keep_file_types && HostKind() == twain::kHostDururazi) {
        HideControl(cmb1);
        HideControl(stc2);
    }
    // m_quality is still 0 if SetJpegQuality was not called, and then no radio is checked. Quality
    // 3 checks 20530 - 1 + 3 = 20532.
    if (m_quality >= file_dialogs::kQualityLowest)
        platform::CheckRadioButton(GetSafeHwnd(), kIdQualityFirst, kIdQualityLast, kIdQualityFirst - 1 + m_quality);
    m_jpeg_enabled = TRUE;
    enable_quality(file_dialogs::is_jpeg_type(type) ? TRUE : FALSE);
    return TRUE;
}

void QFileOptionDialog::enable_quality(BOOL enable) {
    for (const int id : kQualityControls)
        platform::EnableWindow(platform::GetDlgItem(GetSafeHwnd(), id), enable);
    m_jpeg_enabled = enable;
}

void QFileOptionDialog::OnTypeChange() {
    const std::string type = chosen_type();
    platform::CWnd* frame = GetParent();
    if (frame != nullptr) {
        const std::string name = window_text(platform::GetDlgItem(frame->GetSafeHwnd(), edt1));
        // "scan.tif" becomes "scan.JPG" when the type changes to "JPEG (*.JPG)".
        SetControlText(edt1, file_dialogs::name_for_type(name, type).c_str());
    }
    const bool jpeg = file_dialogs::is_jpeg_type(type);
    // A change between two types that are not JPEG leaves the controls alone.
    if (jpeg != (m_jpeg_enabled != FALSE))
        enable_quality(jpeg ? TRUE : FALSE);
}

BOOL QFileOptionDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The type list's own change, as the platform's notice announces it too:
    // renaming twice gives the same name.
    if (id == cmb1 && code == CBN_SELCHANGE) {
        OnTypeChange();
        return TRUE;
    }
    if (code != BN_CLICKED || id < kIdQualityFirst || id > kIdQualityLast)
        return platform::CFileDialog::OnCommand(wParam, lParam);
    // The reverse of the sum in OnInitDialog: id 20532 gives 20532 - 20530 + 1 = 3.
    m_quality = id - kIdQualityFirst + 1;
    platform::CheckRadioButton(GetSafeHwnd(), kIdQualityFirst, kIdQualityLast, id);
    return TRUE;
}
