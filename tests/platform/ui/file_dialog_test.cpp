// The file dialogs, open and save, answered by the responder's script: the
// filter index in and out, the default extension, a type change renaming
// the file through CDN_TYPECHANGE, a child template's controls read back,
// CDM_HIDECONTROL, and a name refused until it is acceptable.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "platform/ui/cfile_dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/win/responder.h"

using namespace platform;

namespace ui_test {
namespace {

constexpr UINT kChildTemplate = 9030;
constexpr int kBestRadio = 9014;
constexpr int kCommentEdit = 9016;
constexpr UINT kVkDown = 0x28;
constexpr char kTypes[] = "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|JPEG (*.JPG)|*.jpg||";

std::string text_of(HWND hwnd) {
    char buffer[512] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A step inside the file dialog's loop.
void act(std::function<void(HWND)> action) {
    responder_script_step(responder_kind::kFileDialog, ResponderStep{std::move(action), nullptr, 0});
}

void choose_next_type(HWND dialog) {
    SetFocus(GetDlgItem(dialog, cmb1));
    inject_key(kVkDown);
}

// The file list's names, one a line.
std::string files_of(HWND dialog) {
    HWND list = GetDlgItem(dialog, lst1);
    std::string out;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char buffer[256] = "";
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        out += (i > 0 ? "\n" : "") + std::string(buffer);
    }
    return out;
}

void click_file(HWND dialog, int index) {
    HWND list = GetDlgItem(dialog, lst1);
    RECT item{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT p{item.left + 4, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    inject_left_click(p.x, p.y);
}

void type_name(HWND dialog, const char* name) {
    SetWindowTextA(GetDlgItem(dialog, edt1), "");
    SetFocus(GetDlgItem(dialog, edt1));
    inject_text(name);
}

// The extension a type's text names, "(*.TIF)" giving ".TIF".
std::string extension_of_type(const std::string& type) {
    const size_t star = type.find("(*");
    const size_t close = type.find(')', star);
    return star == std::string::npos || close == std::string::npos ? std::string()
                                                                    : type.substr(star + 2, close - star - 2);
}

// Keeps the name's extension in step with the chosen type, and reads its
// own controls back when the name is confirmed.
class OptionDialog : public CFileDialog {
public:
    OptionDialog(LPCSTR name, CWnd* parent)
        : CFileDialog(FALSE, "bmp", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTypes, parent) {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(kChildTemplate);
    }
    bool hide_types = false;
    std::string type_at_init;
    std::vector<UINT> notices;
    int type_changes = 0;
    std::string comment;
    bool best = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        type_at_init = text_of(GetParent()->GetDlgItem(cmb1)->GetSafeHwnd());
        if (hide_types) {
            HideControl(cmb1);
            HideControl(stc2);
        }
        return TRUE;
    }

protected:
    void OnTypeChange() override {
        ++type_changes;
        const std::string extension = extension_of_type(text_of(GetParent()->GetDlgItem(cmb1)->GetSafeHwnd()));
        char spec[260] = "";
        GetParent()->SendMessage(CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
        const std::string name = spec;
        const size_t dot = name.find('.');
        const std::string base = name.substr(0, dot);
        if (!base.empty())
            SetControlText(edt1, (base + extension).c_str());
    }
    BOOL OnFileNameOK() override {
        comment = text_of(GetDlgItem(kCommentEdit)->GetSafeHwnd());
        best = SendMessageA(GetDlgItem(kBestRadio)->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
        return FALSE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NOTIFY)
            notices.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return CFileDialog::WindowProc(msg, wParam, lParam);
    }
};

class FileDialogs : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        responder_clear();
        file_dialog_clear_paths();
        ASSERT_TRUE(owner.Attach(parent));
        char pattern[] = "/tmp/file_dialog_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"a.tif", "b.bmp", "c.tif", "note.txt"})
            touch(name);
    }
    void TearDown() override {
        owner.Detach();
        responder_clear();
        file_dialog_clear_paths();
        for (const std::string& name : made)
            std::remove(name.c_str());
        ::rmdir(folder.c_str());
        ControlTest::TearDown();
    }
    void touch(const std::string& name) {
        const std::string path = folder + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "w"))
            std::fclose(f);
        made.push_back(path);
    }
    std::vector<ResponderRecord> records(const char* kind) const {
        std::vector<ResponderRecord> out;
        for (const ResponderRecord& r : responder_log())
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
    CWnd owner;
    std::string folder;
    std::vector<std::string> made;
};

TEST_F(FileDialogs, TheFilterIndexGoesInAndComesOutWithTheChoice) {
    CFileDialog dialog(FALSE, "bmp", "scan", OFN_HIDEREADONLY, kTypes, &owner);
    dialog.m_ofn.nFilterIndex = 2;
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    std::string type_at_open, files_at_open, files_after;
    bool owner_disabled = false;
    act([&](HWND self) {
        owner_disabled = !IsWindowEnabled(parent);
        type_at_open = text_of(GetDlgItem(self, cmb1));
        files_at_open = files_of(self);
        choose_next_type(self);
    });
    act([&](HWND self) { files_after = files_of(self); });
    responder_script(responder_kind::kFileDialog, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(owner_disabled);
    EXPECT_EQ(type_at_open, "TIFF (*.TIF)");
    EXPECT_EQ(files_at_open, "a.tif\nc.tif");
    EXPECT_EQ(files_after, "");  // no JPEG files there
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 3u);
    EXPECT_EQ(dialog.GetPathName(), folder + "/scan.jpg");
    EXPECT_EQ(dialog.GetFileName(), "scan.jpg");
    EXPECT_EQ(dialog.GetFileTitle(), "scan");
    EXPECT_NE(dialog.m_ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
    EXPECT_TRUE(IsWindowEnabled(parent));
    const auto asked = records(responder_kind::kFileDialog);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kTypes);
    EXPECT_EQ(asked[0].caption, "Save As");
    EXPECT_EQ(asked[0].detail, "bmp");
    EXPECT_EQ(asked[0].owner, parent);
}

TEST_F(FileDialogs, AClickOnAFileNamesItAndADoubleClickOpensIt) {
    CFileDialog dialog(TRUE, "tif", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kTypes, &owner);
    dialog.m_ofn.nFilterIndex = 2;
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    std::string named;
    act([](HWND self) { click_file(self, 1); });
    act([&](HWND self) {
        named = text_of(GetDlgItem(self, edt1));
        click_file(self, 0);
        click_file(self, 0);
    });
    // Nothing scripted answers OK: only the double click can end it so.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(named, "c.tif");
    EXPECT_EQ(dialog.GetPathName(), folder + "/a.tif");
}

TEST_F(FileDialogs, ANameTypedWithoutExtensionGetsTheTypesOrTheDefault) {
    struct Case {
        const char* typed;
        DWORD index;
        const char* default_extension;
        const char* chosen;
        WORD extension_at;  // in the chosen name
    };
    const Case cases[] = {
        {"scan", 2, "bmp", "scan.tif", 5},
        {"scan", 4, "bmp", "scan.bmp", 5},  // "*.*" names no extension
        {"scan.png", 2, "bmp", "scan.png", 5},
        {"scan", 2, nullptr, "scan", 0},  // nothing asked for, nothing added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" ") + std::to_string(c.index));
        responder_clear();
        CFileDialog dialog(FALSE, c.default_extension, nullptr, OFN_HIDEREADONLY,
                           "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|JPEG (*.JPG)|*.jpg|All files (*.*)|*.*||",
                           &owner);
        dialog.m_ofn.nFilterIndex = c.index;
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        const std::string typed = c.typed;
        act([typed](HWND self) { type_name(self, typed.c_str()); });
        responder_script(responder_kind::kFileDialog, IDOK);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetFileName(), c.chosen);
        EXPECT_EQ(dialog.m_ofn.nFileOffset, folder.size() + 1);
        EXPECT_EQ(dialog.m_ofn.nFileExtension, c.extension_at == 0 ? 0 : dialog.m_ofn.nFileOffset + c.extension_at);
    }
}

TEST_F(FileDialogs, ATypeChangeRenamesTheFileThroughTheNotification) {
    OptionDialog dialog("page.bmp", &owner);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    std::string name_after_change;
    act([](HWND self) { choose_next_type(self); });
    act([&](HWND self) { name_after_change = text_of(GetDlgItem(self, edt1)); });
    responder_script(responder_kind::kFileDialog, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(name_after_change, "page.TIF");
    EXPECT_EQ(dialog.type_changes, 1);
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    EXPECT_EQ(dialog.GetPathName(), folder + "/page.TIF");
    EXPECT_EQ(dialog.notices, (std::vector<UINT>{CDN_INITDONE, CDN_TYPECHANGE, CDN_FILEOK}));
}

TEST_F(FileDialogs, AChildTemplateSitsUnderTheStandardControlsAndIsReadBack) {
    OptionDialog dialog("proof.jpg", &owner);
    dialog.m_ofn.nFilterIndex = 3;
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.hide_types = true;
    bool types_hidden = false, name_shown = false, child_below = false, child_inside = false;
    act([&](HWND self) {
        types_hidden = !IsWindowVisible(GetDlgItem(self, cmb1)) && !IsWindowVisible(GetDlgItem(self, stc2));
        name_shown = IsWindowVisible(GetDlgItem(self, edt1)) != FALSE;
        const HWND child = dialog.GetSafeHwnd();
        child_inside = GetParent(child) == self;
        RECT name{}, mine{};
        GetWindowRect(GetDlgItem(self, edt1), &name);
        GetWindowRect(child, &mine);
        child_below = mine.top >= name.bottom;
        HWND comment = GetDlgItem(child, kCommentEdit);
        SetFocus(comment);
        inject_text("Proof copy");
        // The radio sits inside its group frame, so the press goes to it.
        HWND best = GetDlgItem(child, kBestRadio);
        PostMessageA(best, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(3, 3));
        PostMessageA(best, WM_LBUTTONUP, 0, MAKELONG(3, 3));
    });
    responder_script(responder_kind::kFileDialog, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.type_at_init, "JPEG (*.JPG)");
    EXPECT_TRUE(types_hidden);
    EXPECT_TRUE(name_shown);
    EXPECT_TRUE(child_inside);
    EXPECT_TRUE(child_below);
    EXPECT_EQ(dialog.comment, "Proof copy");
    EXPECT_TRUE(dialog.best);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog.GetPathName(), folder + "/proof.jpg");
}

TEST_F(FileDialogs, ANameIsRefusedUntilItIsAcceptable) {
    struct Case {
        const char* what;
        BOOL open;
        DWORD flags;
        const char* typed;
        std::vector<int> dialog_answers;
        std::vector<int> box_answers;
        INT_PTR result;
        size_t boxes;
    };
    const Case cases[] = {
        {"replace refused, then accepted", FALSE, OFN_OVERWRITEPROMPT, "a.tif", {IDOK, IDOK}, {IDNO, IDYES}, IDOK, 2},
        {"no overwrite prompt", FALSE, 0, "a.tif", {IDOK}, {}, IDOK, 0},
        {"missing file, then cancelled", TRUE, OFN_FILEMUSTEXIST, "missing.tif", {IDOK, IDCANCEL}, {IDOK}, IDCANCEL, 1},
        {"present file opens", TRUE, OFN_FILEMUSTEXIST, "c.tif", {IDOK}, {}, IDOK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        responder_clear();
        responder_set_strict(true);
        CFileDialog dialog(c.open, "tif", nullptr, c.flags | OFN_HIDEREADONLY, kTypes, &owner);
        dialog.m_ofn.nFilterIndex = 2;
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        const std::string typed = c.typed;
        act([typed](HWND self) { type_name(self, typed.c_str()); });
        for (int answer : c.dialog_answers)
            responder_script(responder_kind::kFileDialog, answer);
        for (int answer : c.box_answers)
            responder_script(responder_kind::kMessageBox, answer);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(records(responder_kind::kMessageBox).size(), c.boxes);
        EXPECT_EQ(responder_unscripted_count(), 0u);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.GetPathName(), folder + "/" + c.typed);
        }
    }
}

TEST_F(FileDialogs, UnattendedTheyCancelAndThePlainCallsTakeAScriptedPath) {
    CFileDialog dialog(TRUE, "twn", nullptr, OFN_HIDEREADONLY, "TWAIN Setting (*.TWN)|*.twn||", &owner);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
    ASSERT_EQ(records(responder_kind::kFileDialog).size(), 1u);
    EXPECT_EQ(records(responder_kind::kFileDialog)[0].caption, "Open");

    char file[260] = "";
    char title[64] = "";
    const std::string pairs = filter_from_bars("TIFF (*.TIF)|*.tif||");
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent;
    ofn.lpstrFilter = pairs.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = "tif";
    ofn.lpstrTitle = "Export";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    responder_script(responder_kind::kFileDialog, IDOK);
    file_dialog_script_path(folder + "/out");
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(std::string(file), folder + "/out.tif");
    EXPECT_STREQ(title, "out.tif");
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    EXPECT_EQ(ofn.nFileExtension, folder.size() + 5);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(records(responder_kind::kFileDialog).back().caption, "Export");

    // A path into a folder that is not there is refused, then cancelled.
    file[0] = '\0';
    responder_script(responder_kind::kFileDialog, IDOK);
    responder_script(responder_kind::kMessageBox, IDOK);
    file_dialog_script_path(folder + "/nowhere/out.tif");
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "");
    EXPECT_NE(records(responder_kind::kMessageBox).back().text.find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace ui_test
