// Which localised text each menu command and each popup caption shows: the
// menus of the control panel, its popup buttons and the main menu take
// their texts from here.
#pragma once

struct MenuCommandText {
    int command;
    int text_id;
    // The text's key in the localisation file; null where the string table
    // holds none (the fixed resolutions and descreen rulings).
    const char* key;
};

// Rows in menu order, ended by a command of -1. Several commands share a
// text: the two unit sets, the two negative groups, the two film ranges.
const MenuCommandText* MenuCommandTextTable();

struct PopupCaption {
    int first_command;
    int text_id;
};

// The caption of a popup by the command of its first item, ended by a row
// of 0.
const PopupCaption* PopupCaptionTable();
