// The output-file dialog of a job: its folder, name and file format, picked
// among the formats the job's scan mode can be written in. A name another
// scan-to-file job writes is refused and the dialog asked again.
#include "source/control/ventora_control.h"

#include <algorithm>
#include <vector>

#include "platform/ui/file_dialog.h"
#include "platform/win/responder.h"
#include "source/control/child_window_calls.h"
#include "source/control/output_formats.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kJpegQualityLowest = 1;
constexpr int kJpegQualityHighest = 5;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A name whose extension sits in its last four characters, as "scan.bmp"
// and "a.tf" do, takes the offered format's extension in its place.
std::string with_extension(const std::string& name, const char* extension) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 4 < name.size())
        return name;
    return name.substr(0, dot) + "." + extension;
}

// Unattended, the dialog would come back with the name just refused, for
// ever: a run nobody sits at gives up instead of showing it again. The
// responder decides, so a script can try another name.
bool may_ask_again(platform::CWnd* parent, const std::string& refused_name) {
    platform::Request request;
    request.kind = kOutputFileAgainKind;
    request.text = refused_name;
    request.owner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    request.default_answer = platform::responder_presenter_active() ? IDOK : IDCANCEL;
    return platform::responder_request(request) == IDOK;
}

}  // namespace

int QVgVentoraControl::ChooseOutputFile(platform::CWnd* parent, CJob& job) {
    // The separation program reads TIFF only.
    const output_formats::Offered offered =
        output_formats::offered_formats(job.GetScanMode(), job.IsMoreBits(), IsIpmMode() != FALSE);
    if (offered.formats.empty())
        return 0;
    std::string name = job.GetJobName(TRUE);
    size_t index = 0;
    if (const int entry = offered.entry_of(job.GetFileFormat()); entry >= 0)
        index = static_cast<size_t>(entry);
    else
        name = with_extension(name, offered.formats[0]->extension);

    OutputFileDialogValues values;
    values.save = true;
    values.default_extension = offered.formats[index]->extension;
    values.file_name = name;
    values.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    values.filter = offered.filter();
    values.filter_index = static_cast<int>(index) + 1;
    values.start_folder = job.GetJobPath();
    if (values.start_folder.empty() || !is_separator(values.start_folder.back()))
        values.start_folder += '/';
    values.jpeg_quality = std::clamp(job.GetJpegOption(), kJpegQualityLowest, kJpegQualityHighest);

    std::string folder;
    for (bool again = false;; again = true) {
        if (again && !may_ask_again(parent, values.file_name))
            return 0;
        if (m_setting_dialogs->RunOutputFile(parent, values) != IDOK)
            return 0;
        const size_t cut = values.path.find_last_of("\\/");
        folder = cut == std::string::npos ? std::string() : values.path.substr(0, cut + 1);
        values.file_name = cut == std::string::npos ? values.path : values.path.substr(cut + 1);
        if (!another_job_writes(job, folder + values.file_name))
            break;
        ShowWarning(text::kTextMsgJobNameExist);
    }

    const int format = offered.id_at(values.filter_index);
    job.SetJobPath(folder);
    job.SetJobName(values.file_name);
    job.SetFileFormat(format, format == output_formats::kFormatJpeg ? values.jpeg_quality : job.GetJpegOption());
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(job, 0, 0);
    if (m_child_windows.info != nullptr && GetCurrentJob() != nullptr)
        m_child_windows.info->ShowFrameInfo(*GetCurrentJob());
    return 1;
}
