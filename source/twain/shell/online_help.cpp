#include "source/twain/shell/online_help.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/afx.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr char kSection[] = "NELO_TWAIN";
constexpr char kKey[] = "HTML File";
constexpr int kNoHtmlFileText = 24508;
constexpr int kInstallHtmlFileText = 24554;
constexpr size_t kFolderLimit = 256;
constexpr int kTopicLimit = 128;

bool ends_with_separator(const std::string& folder) {
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

// A folder as the user or the file gave it, with its trailing separator
// in the style it already uses.
std::string with_separator(std::string folder) {
    if (!ends_with_separator(folder))
        folder += folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos ? "/" : "\\";
    return folder;
}

// The page on this system: drive letter dropped, separators and case
// resolved.
std::string local_path(const std::string& path) {
    return platform::resolve_path(path);
}

bool page_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(local_path(path), error);
}

}  // namespace

std::string DefaultHelpFolder() {
    return GetWindowsDir() + "help/";
}

void OpenDocument(const char* path) {
    platform::ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOW);
}

int ShowHelp(UINT topicId) {
    const std::string ini = shell_ini_path();
    char stored[kFolderLimit + 1] = {};
    platform::GetPrivateProfileStringA(kSection, kKey, "", stored, sizeof stored, ini.c_str());
    std::string folder = stored[0] != '\0' ? std::string(stored) : DefaultHelpFolder();
    folder = with_separator(folder);

    char topic_text[kTopicLimit + 1] = {};
    platform::LoadStringA(platform::AfxGetInstanceHandle(), topicId, topic_text, kTopicLimit);
    std::string topic = topic_text;
    if (topic.empty()) {
        platform::MessageBoxA(nullptr, "Help topic error", "Tessaro", MB_OK);
        return 0;
    }
    topic = topic.substr(0, topic.find('#'));

    bool folder_picked = false;
    for (;;) {
        const std::string path = folder + topic;
        if (page_exists(path)) {
            if (folder_picked)
                platform::WritePrivateProfileStringA(kSection, kKey, folder.c_str(), ini.c_str());
            OpenDocument(local_path(path).c_str());
            return 1;
        }
        platform::MessageBeep(MB_OK);
        const std::string question = FormatTextWithValue(TextOrGenericError(kNoHtmlFileText), path);
        if (platform::MessageBoxA(platform::GetFocus(), question.c_str(), "", MB_OKCANCEL) != IDOK)
            break;
        std::string picked;
        if (!platform::ask_open_file_name(shell_owner_window(), "HTML (*.HTM)|*.htm|", "*.HTM",
                                          OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, &picked))
            break;
        const std::string picked_folder = platform::folder_of(picked);
        if (picked_folder.empty())
            break;
        folder = picked_folder;
        folder_picked = true;
    }
    ShowWarningWithText(kInstallHtmlFileText, folder + topic);
    return 1;
}
