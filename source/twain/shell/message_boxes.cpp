#include "source/twain/shell/message_boxes.h"

#include <string>

#include "platform/win/responder.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"

namespace {

struct StatusText {
    int status;
    int text_id;
};

// Engine and device status -> text id of its message.
constexpr StatusText kEngineErrorTextTable[] = {
    {-1, 21002},   {-2, 21203},   {-3, 61207},   {-4, 61208},   {-5, 61209},   {-6, 61210},
    {-7, 61211},   {-8, 61212},   {-9, 61213},   {-10, 61214},  {-11, 61215},  {-12, 61216},
    {-13, 61217},  {-20, 61218},  {-21, 61219},  {-22, 61220},  {-23, 61221},  {-50, 61225},
    {-51, 61226},  {-52, 61227},  {-53, 61228},  {-54, 61236},  {-55, 61229},  {-56, 21002},
    {-57, 61230},  {-58, 61231},  {-59, 61232},  {-60, 61233},  {-61, 61234},  {-62, 61306},
    {-63, 61307},  {-64, 61308},  {-100, 61222}, {-101, 61223}, {-102, 61224}, {56, 61235},
};

constexpr char kCaption[] = "Tessaro";
// The generic text when even the localisation file lacks it.
constexpr char kFallbackErrorText[] = "Error";

}  // namespace

int EngineErrorTextId(int status) {
    for (const StatusText& entry : kEngineErrorTextTable) {
        if (entry.status == status)
            return entry.text_id;
    }
    return kGenericErrorTextId;
}

std::string FormatTextWithValue(const std::string& format, const std::string& value, size_t limit) {
    std::string out;
    bool value_used = false;
    for (size_t i = 0; i < format.size() && out.size() < limit; ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !value_used) {
                out += value;
                value_used = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

std::string TextOrGenericError(int text_id) {
    CLocalizer localizer;
    std::string text;
    if (localizer.Lookup(text_id, text) && !text.empty())
        return text;
    std::string generic;
    if (!localizer.Lookup(kGenericErrorTextId, generic) || generic.empty())
        generic = kFallbackErrorText;
    return generic + " (" + std::to_string(text_id) + ")";
}

void ShowWarningText(std::string text) {
    platform::MessageBeep(0xFFFFFFFFu);
    if (text.empty())  // a box always says something
        text = TextOrGenericError(kGenericErrorTextId);
    platform::MessageBoxA(shell_owner_window(), text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

void ShowWarning(int textId) {
    ShowWarningText(TextOrGenericError(textId));
}

void ShowWarningWithText(int textId, std::string value) {
    CLocalizer localizer;
    std::string format;
    if (!localizer.Lookup(textId, format) || format.empty()) {
        ShowWarningText(TextOrGenericError(textId) + " " + value);
        return;
    }
    ShowWarningText(FormatTextWithValue(format, value));
}

void ShowMessageWithCaption(std::string text, int captionTextId) {
    platform::MessageBeep(MB_OK);
    CLocalizer localizer;
    const std::string caption = localizer.GetText(captionTextId);
    platform::MessageBoxA(shell_owner_window(), text.c_str(), caption.c_str(), MB_OK);
}

void ShowEngineError(int status) {
    const int text_id = EngineErrorTextId(status);
    CLocalizer localizer;
    std::string text;
    if (localizer.Lookup(text_id, text) && !text.empty()) {
        ShowWarningText(text);
        return;
    }
    // The file lacks the status's text: the generic text names the status.
    std::string generic;
    if (!localizer.Lookup(kGenericErrorTextId, generic) || generic.empty())
        generic = kFallbackErrorText;
    ShowWarningText(generic + " (" + std::to_string(status) + ")");
}
