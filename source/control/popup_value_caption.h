// The caption a popup button shows in value mode: the current job's value
// of the button's kind, in the localised text of its command.
#pragma once

#include <string>

class CJob;

// control_id: 6270 Original, 6240 scan mode, 6460 descreen, 6480 filter,
// 6523 printer profile (shown in Ventora Match only), 5992 resolution,
// 20570 the unit of the output-size panel (unit_command). Empty for any
// other id, and for the printer profile outside Ventora Match.
std::string PopupValueCaption(int control_id, const CJob& job, bool match_mode, int unit_command);
