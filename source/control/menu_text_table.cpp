// Which localised text each menu command and each popup caption shows.
#include "source/control/menu_text_table.h"

#include <string>

#include "platform/ui/menu.h"
#include "source/control/ventora_control.h"
#include "source/twain/text/localizer.h"

namespace {

// One row per command: its id, its text id and a name that the lookups here do not read. Some
// rows, such as 6030 and 6240, are captions of popups and are reached through kPopupCaptions.
// Commands may share a text, as 1031 and 32863 do with 20061, but a command should stand only
// once, since the search takes the first match. The row with -1 ends the table and must stay last.
const MenuCommandText kMenuTexts[] = {
    {6000, 20020, "MenuSettings"},
    {32771, 20021, "MenuSettingLoad"},
    {32772, 20022, "MenuSettingSave"},
    {32773, 20023, "MenuSettingSaveAs"},
    {32774, 20024, "MenuSettingDefault"},
    {32775, 20025, "MenuSettingSaveDefault"},
    {32776, 20026, "MenuSettingReset"},
    {32778, 20027, "MenuSettingMonitorGamma"},
    {6008, 20028, "MenuSettingSetupScanner"},
    {32779, 24534, "XBitsScan"},
    {6010, 20050, "MenuSettingPreviewSize"},
    {32780, 20051, "MenuSettingPrev3x5"},
    {32781, 20052, "MenuSettingPrev4x5"},
    {32782, 20053, "MenuSettingPrev6x7"},
    {32783, 20054, "MenuSettingPrevLetter"},
    {32784, 20055, "MenuSettingPrevLegal"},
    {32785, 24544, "A4Size"},
    {32786, 24543, "A3Size"},
    {32787, 20056, "MenuSettingPrevMax"},
    {32788, 20057, "MenuSettingPrevCustom"},
    {6030, 20060, "MenuSettingUnit"},
    {1031, 20061, "MenuSettingUnitInch"},
    {1032, 20062, "MenuSettingUnitCm"},
    {1033, 20063, "MenuSettingUnitMm"},
    {1034, 20064, "MenuSettingUnitPixel"},
    {1035, 20065, "MenuSettingUnitPica"},
    {1036, 20066, "MenuSettingUnitPoint"},
    {6037, 20067, "MenuSettingUnitPercent"},
    {32795, 20071, "MenuSettingGeneral"},
    {6050, 20072, "MenuSettingAutoSetup"},
    {32796, 20073, "MenuSettingLensControl"},
    {32797, 20074, "MenuSettingLampIntensity"},
    {6090, 20075, "MenuSettingDeviceSetup"},
    {6080, 20076, "MenuSettingOutputRange"},
    {32799, 22015, "DlgButtonExit"},
    {6220, 20080, "MenuFrame"},
    {32800, 20081, "MenuFrameNew"},
    {32804, 20082, "MenuFrameDelete"},
    {32801, 20083, "MenuFrameDuplicate"},
    {32803, 24545, "FrameInfo"},
    {32802, 20084, "MenuFrameRename"},
    {6230, 20090, "MenuInfo"},
    {32806, 20091, "MenuInfoHelp"},
    {32807, 20092, "MenuInfoScanner"},
    {32808, 20094, "MenuInfoShowRuler"},
    {32809, 20093, "MenuInfoAbout"},
    {7071, 20100, "MenuShortcutPreview"},
    {7072, 20101, "MenuShortcutScan"},
    {32851, 20105, "MenuShortcutShowScanControl"},
    {32852, 20110, "MenuShortcutShowJobList"},
    {32853, 20112, "MenuShortcutShowInfo"},
    {7085, 20106, "MenuShortcutHideScanControl"},
    {7086, 20111, "MenuShortcutHideJobList"},
    {7077, 20115, "MenuShortcutPreviewWnd"},
    {32854, 20116, "MenuShortcutScanControlWnd"},
    {32855, 20117, "MenuShortcutJobListWnd"},
    {32856, 20120, "MenuShortcutNormalSize"},
    {32857, 20121, "MenuShortcutMaxSize"},
    {6240, 20205, "PopScanMode"},
    {32826, 20201, "PopScanModeRGB"},
    {32827, 20206, "PopScanModeCMYK"},
    {32830, 20203, "PopScanModeGRAY"},
    {32831, 20204, "PopScanModeLineart"},
    {32835, 20210, "PopScanModeOption"},
    {6247, 20211, "PopScanMode256Color"},
    {6248, 20212, "PopScanModeGrayRed"},
    {6249, 20213, "PopScanModeGrayGreen"},
    {6250, 20214, "PopScanModeGrayBlue"},
    {6251, 20215, "PopScanModeLineartRed"},
    {6252, 20216, "PopScanModeLineartGreen"},
    {6253, 20217, "PopScanModeLineartBlue"},
    {32832, 24535, "ColorToGray"},
    {32833, 24536, "ColorToCMYKBW"},
    {32834, 24537, "GrayToCMYKBW"},
    {32828, 24919, "sRGB"},
    {32829, 24920, "CIELab"},
    {6269, 24533, "ImageMenu"},
    {6270, 20235, "PopOriginal"},
    {32810, 20231, "PopOriginalReflective"},
    {32811, 20232, "PopOriginalTransmissive"},
    {6273, 20236, "PopOriginalNegative"},
    {32812, 20234, "PopOriginalAutoDocFeeder"},
    {32818, 22137, "DlgAutoCropFrame"},
    {32819, 20233, "PopOriginalSlideTray"},
    {6280, 20236, "PopOriginalNegative"},
    {32813, 20238, "PopOriginalNegativeDefault"},
    {32814, 20240, "PopOriginalNegativeAgfa"},
    {32815, 20242, "PopOriginalNegativeFuji"},
    {32816, 20244, "PopOriginalNegativeKodak"},
    {32817, 20246, "PopOriginalNegativeKonica"},
    {6451, 20257, "PopResolutionDpi"},
    {6452, 20258, "PopResolutionLpi"},
    {6290, 20405, "TipPopResolution"},
    {6305, 20253, "PopResolutionCustom"},
    {6306, 10030, nullptr},
    {6307, 10031, nullptr},
    {6308, 10032, nullptr},
    {6421, 10070, nullptr},
    {6422, 10071, nullptr},
    {6423, 10072, nullptr},
    {6424, 10073, nullptr},
    {6425, 10074, nullptr},
    {6426, 10075, nullptr},
    {6427, 10076, nullptr},
    {6428, 10077, nullptr},
    {6429, 10078, nullptr},
    {6430, 10079, nullptr},
    {6431, 10080, nullptr},
    {6432, 10081, nullptr},
    {6434, 10090, nullptr},
    {6435, 10091, nullptr},
    {6436, 10092, nullptr},
    {6437, 10093, nullptr},
    {6460, 20260, "PopDescreen"},
    {32836, 20262, "PopDescreenNone"},
    {32837, 20264, "PopDescreenArtPrint"},
    {32838, 20266, "PopDescreenMagazine"},
    {32839, 20268, "PopDescreenNewspaper"},
    {32840, 20270, "PopDescreenCustom"},
    {6480, 20275, "PopFilter"},
    {32844, 20277, "PopFilterNone"},
    {32845, 20279, "PopFilterSharpen"},
    {32846, 20281, "PopFilterSharpenMore"},
    {32847, 20282, "PopFilterBlur"},
    {32848, 20283, "PopFilterBlurMore"},
    {32849, 20285, "PopFilterUnsharpMask"},
    {6490, 20287, "PopFilterUnsharpMaskHigh"},
    {6491, 20288, "PopFilterUnsharpMaskMedium"},
    {6492, 20289, "PopFilterUnsharpMaskLow"},
    {6520, 20411, "TipPopPrinterProfile"},
    {6521, 24556, "GenericCMYKDevice"},
    {6522, 24555, "GenericRGBDevice"},
    {32863, 20061, "MenuSettingUnitInch"},
    {32864, 20062, "MenuSettingUnitCm"},
    {32865, 20063, "MenuSettingUnitMm"},
    {32866, 20064, "MenuSettingUnitPixel"},
    {32867, 20065, "MenuSettingUnitPica"},
    {32868, 20066, "MenuSettingUnitPoint"},
    {32869, 20067, "MenuSettingUnitPercent"},
    {7040, 24515, "ActualColor"},
    {32858, 24516, "RGBColor"},
    {32859, 24517, "CMYKColor"},
    {32860, 24518, "LabColor"},
    {32861, 24519, "HSLColor"},
    {32862, 24520, "Grayscale"},
    {32798, 24800, "FocusControl"},
    {7130, 24820, "NegativeHolder"},
    {32821, 20238, "PopOriginalNegativeDefault"},
    {32822, 20240, "PopOriginalNegativeAgfa"},
    {32823, 20242, "PopOriginalNegativeFuji"},
    {32824, 20244, "PopOriginalNegativeKodak"},
    {32825, 20246, "PopOriginalNegativeKonica"},
    {32820, 25001, "StripHolder"},
    {32876, 20086, "LocalChooser"},
    {32877, 20087, "NetworkChooser"},
    {401, 20085, "MenuChooser"},
    {-1, 0, nullptr},
};

// A popup has no command id of its own, so it is known by the first item inside it. The second
// number is not a text id but a command of kMenuTexts: a popup that starts with 32780 gives 6010,
// and that row gives text 20050. Putting another item at the top of such a popup therefore needs a
// change here. A first command of 0 ends the table.
const PopupCaption kPopupCaptions[] = {
    {1031, 6030}, {6521, 6520}, {32780, 6010}, {32810, 6270}, {32813, 6280},
    {32821, 7130}, {32826, 6240}, {32836, 6460}, {32844, 6480}, {0, 0},
};

}  // namespace

// Hands out the table itself, which lives as long as the program; a caller must stop at the row
// with -1.
const MenuCommandText* MenuCommandTextTable() { return kMenuTexts; }

const PopupCaption* PopupCaptionTable() { return kPopupCaptions; }

// An unknown command gives 0, which localised takes as no text. The end mark is tested before the
// comparison, so -1 gives 0 too.
int QVgVentoraControl::MenuTextIdFromCommand(int command) {
    for (const MenuCommandText* row = kMenuTexts; row->command != -1; ++row) {
        if (row->command == command)
            return row->text_id;
    }
    return 0;
}

// The result is a command to look up with MenuTextIdFromCommand, not a text id that can be shown.
// 0 means that the popup has no row; kMenuTexts has no command 0, so the second lookup then gives
// 0 as well.
int QVgVentoraControl::PopupTextIdFromFirstCommand(int command) {
    for (const PopupCaption* row = kPopupCaptions; row->first_command != 0; ++row) {
        if (row->first_command == command)
            return row->text_id;
    }
    return 0;
}

namespace {

// The localised text of a text id; false when the id is 0 or has none.
bool localised(int text_id, std::string& out) {
    // The tests run left to right: an id of 0 never reaches the lookup, and an empty text counts
    // as none, so a menu item is never blanked.
    return text_id > 0 && CLocalizer().Lookup(text_id, out) && !out.empty();
}

// 1, or 0 at the first popup item without a submenu.
int translate_menu(HMENU menu) {
    // Items are reached by position because a popup has no id to find it by. Each change replaces
    // an item in place, so the count taken here holds for the whole loop.
    const int count = platform::GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const UINT id = platform::GetMenuItemID(menu, position);
        // Windows gives 0 for a separator, which has no text to replace.
        if (id == 0)
            continue;
        std::string caption;
        if (id == static_cast<UINT>(-1)) {
            HMENU sub = platform::GetSubMenu(menu, position);
            // This ends the walk of the outer menus as well: items already changed keep their new
            // text, and the later ones are not reached.
            if (sub == nullptr)
                return 0;
            // An empty submenu, or one that itself starts with a popup, gives -1 here. That
            // matches no row, and the caption stays as it was.
            const int first = static_cast<int>(platform::GetMenuItemID(sub, 0));
            int text_id = QVgVentoraControl::PopupTextIdFromFirstCommand(first);
            // The second step of the lookup: for a popup that starts with 1031, text_id is 6030
            // before this line and 20060 after it.
            text_id = QVgVentoraControl::MenuTextIdFromCommand(text_id);
            // The submenu's handle goes back in with MF_POPUP; without them the entry would become
            // a plain item and lose its submenu.
            if (localised(text_id, caption))
                platform::ModifyMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP | MF_STRING,
                                      reinterpret_cast<UINT_PTR>(sub), caption.c_str());
            // A submenu is walked even when its own caption has no text, since its items may have
            // theirs.
            if (translate_menu(sub) == 0)
                return 0;
            continue;
        }
        // The same id goes back in, so the item still sends its command; one without a text keeps
        // the wording it had.
        if (localised(QVgVentoraControl::MenuTextIdFromCommand(static_cast<int>(id)), caption))
            platform::ModifyMenuA(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, id, caption.c_str());
    }
    return 1;
}

}  // namespace

// The replacements carry no checked or grayed state: callers translate a
// menu before they check or gray its items.
void QVgVentoraControl::TranslateMenu(HMENU menu) { translate_menu(menu); }

// Unlike TranslateMenu, this passes on the result: 0 when a popup item without a submenu cut the
// walk short, at any depth.
int QVgVentoraControl::TranslateMenuItems(HMENU menu) { return translate_menu(menu); }
