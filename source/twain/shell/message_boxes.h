// Message boxes of the data source: warnings with localised texts, the
// caption box, and the status-code table that turns an engine or device
// failure into its localised message. Device states (1 and above) go to the
// engine error dialog instead; see engine_error_dialog.h and
// engine_status_report.h for the hand-over from engine threads.
#pragma once

#include <cstddef>
#include <string>

// The text id of an engine or device status: its own message where the
// table lists one, the generic error text otherwise.
int EngineErrorTextId(int status);

// The generic error text (21002), used wherever a code has no text of its own.
inline constexpr int kGenericErrorTextId = 21002;
// The longest text a formatted warning keeps.
inline constexpr size_t kWarningTextLimit = 255;

// A localised text with one value put in: the first "%s" takes value, "%%"
// gives "%", and everything else, other conversions included, stays text, so
// a translation can never make the formatter read arguments that are not
// there. The result is cut to limit characters.
std::string FormatTextWithValue(const std::string& format, const std::string& value,
                                size_t limit = kWarningTextLimit);

// The localised text of text_id; where the localisation file has none, the
// generic error text followed by the id's number, so no box is ever empty.
std::string TextOrGenericError(int text_id);

// The warning box: a simple beep, then a modal box owned by the shell's
// owner window (shell_services.h), captioned "Tessaro", with the exclamation icon.
void ShowWarningText(std::string text);
void ShowWarning(int textId);
void ShowWarningWithText(int textId, std::string value);
// A plain box (no icon, default sound) with a localised caption.
void ShowMessageWithCaption(std::string text, int captionTextId);
// The warning box for a status below 1 of the engine or a device module.
void ShowEngineError(int status);
