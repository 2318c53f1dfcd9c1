// The list controls as a person first meets them: users in a list box, the
// file types of a save dialog in a dropped combo box, and scanners with
// their pictures in a report list view. The templates are samples built
// into the resources (list_samples.dlg).
#include "list_samples.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/list_wrappers.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/snapshot.h"

namespace {

using platform::CDialog;

bool list_box(const std::function<bool(HWND, const char*)>& save) {
    CDialog dialog(9011, nullptr);
    // A null handle makes save report the failure under the picture's name and return false.
    if (!dialog.Create(9011))
        return save(nullptr, "list_box.png");
    HWND users = dialog.GetDlgItem(1075)->GetSafeHwnd();
    for (const char* name : {"Administrator", "anna", "Bert Hoven", "guest", "Scan Operator"})
        platform::SendMessageA(users, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // Row 2 counts from zero. The names are added in alphabetical order, ignoring case, so it is
    // Bert Hoven whether the box keeps their order or sorts them that way.
    platform::SendMessageA(users, LB_SETCURSEL, 2, 0);
    dialog.ShowWindow(SW_SHOW);
    platform::SetFocus(users);
    return save(dialog.GetSafeHwnd(), "list_box.png");
}

// Takes the folder instead of save because the dropped list is a window of its own, which a
// picture of the dialog alone would miss. It therefore copies a screen area and prints its own
// name and size line.
bool combo_box_open(const std::string& folder) {
    CDialog dialog(9012, nullptr);
    const char* name = "combo_box_open.png";
    if (!dialog.Create(9012)) {
        std::fprintf(stderr, "ui-snapshot: %s: the window could not be made\n", name);
        return false;
    }
    platform::CComboBox types;
    types.Attach(dialog.GetDlgItem(1136)->GetSafeHwnd());
    for (const char* type : {"TIFF (*.TIF)", "JPEG (*.JPG)", "BMP (*.BMP)", "PSD (*.PSD)", "PCX (*.PCX)"})
        types.AddString(type);
    types.SetCurSel(0);
    dialog.ShowWindow(SW_SHOW);
    types.SetFocus();
    types.ShowDropDown(TRUE);
    // The pointer rests on the second type, as it would before a click.
    RECT whole{}, field{};
    types.GetDroppedControlRect(&whole);
    types.GetWindowRect(&field);
    const int item = types.GetItemHeight(0);
    // Skips the one-pixel border and the first row, then goes half a row further. With rows 16
    // pixels high that is 1 + 16 + 8 = 25 pixels below the field, the middle of the second row.
    platform::inject_mouse_move(field.left + 20, field.bottom + 1 + item + item / 2);
    // Delivers the injected move, so the highlight has followed the pointer before the screen is
    // copied.
    platform::PumpMessages();
    RECT frame{};
    dialog.GetWindowRect(&frame);
    // The area grows downwards only if the list hangs out of the dialog. A frame ending at 200
    // with a list ending at 240 gives 244; a list ending at 150 leaves it at 200.
    const RECT area{frame.left, frame.top, frame.right, std::max(frame.bottom, whole.bottom + 4)};
    const std::string path = folder + "/" + name;
    const bool ok = platform::write_screen_png(area, path);
    if (!ok)
        std::fprintf(stderr, "ui-snapshot: %s: cannot write\n", path.c_str());
    else
        std::printf("%s %ld %ld\n", name, static_cast<long>(area.right - area.left),
                    static_cast<long>(area.bottom - area.top));
    types.ShowDropDown(FALSE);
    // The control belongs to the dialog, so the wrapper gives the handle back before it goes out
    // of scope, which happens ahead of the dialog's own destruction.
    types.Detach();
    return ok;
}

bool list_view(const std::function<bool(HWND, const char*)>& save) {
    platform::CImageList pictures;  // outlives the dialog, whose list view frees it
    CDialog dialog(9013, nullptr);
    // The images are 32 pixels wide and magenta is their transparent colour. They are loaded only
    // once the dialog exists.
    if (!dialog.Create(9013) || !pictures.Create(9020, 32, 1, RGB(255, 0, 255)))
        return save(nullptr, "list_view.png");
    platform::CListCtrl scanners;
    scanners.Attach(dialog.GetDlgItem(1026)->GetSafeHwnd());
    scanners.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE);
    platform::CRect client;
    scanners.GetClientRect(&client);
    scanners.InsertColumn(0, "", LVCFMT_LEFT, 38);
    // Together the columns take 38 + width - 40, two pixels less than the client area, so no
    // horizontal scroll bar is needed.
    scanners.InsertColumn(1, "Device description", LVCFMT_LEFT, client.Width() - 40);
    scanners.SetImageList(&pictures, LVSIL_SMALL);
    struct Row {
        const char* text;
        int image;
    };
    const Row rows[] = {{"Lumora 510", 0}, {"Lumora 800", 0}, {"Lumora 800  scan-server", 1}};
    for (int i = 0; i < 3; ++i) {
        // Column 0 carries just the picture; the description goes into subitem 1 afterwards, since
        // the row must exist first.
        scanners.InsertItem(i, "", rows[i].image);
        scanners.SetItemText(i, 1, rows[i].text);
    }
    scanners.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dialog.ShowWindow(SW_SHOW);
    scanners.SetFocus();
    const bool ok = save(dialog.GetSafeHwnd(), "list_view.png");
    scanners.Detach();
    return ok;
}

}  // namespace

// Each sample runs whatever the earlier ones returned, because its call comes before the && ok.
bool save_list_samples(const std::string& folder, const std::function<bool(HWND, const char*)>& save) {
    bool ok = list_box(save);
    ok = combo_box_open(folder) && ok;
    return list_view(save) && ok;
}
