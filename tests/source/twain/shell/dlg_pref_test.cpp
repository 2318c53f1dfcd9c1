// The Preferences dialog on its template, run through DoModal: the
// responder answers it, and clicks are injected once it is on screen.
#include "source/twain/shell/dlg_pref.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/twain/widgets/dlg_template.h"
#include "source/twain/text/text_table.h"

namespace {

constexpr UINT kClickNow = WM_APP + 1;
constexpr UINT kLookNow = WM_APP + 2;

constexpr int kAllControls[] = {
    CDlgPref::kIdGroupGeneral, CDlgPref::kIdKeepPreview, CDlgPref::kIdKeepSetting,
    CDlgPref::kIdEnableTip,    CDlgPref::kIdGroupQuality, CDlgPref::kIdQualityScan,
    CDlgPref::kIdSpeedScan,    CDlgPref::kIdOk,           CDlgPref::kIdCancel,
    CDlgPref::kIdHelp,
};
constexpr int kMarkedControls[] = {CDlgPref::kIdKeepPreview, CDlgPref::kIdKeepSetting,
                                   CDlgPref::kIdEnableTip, CDlgPref::kIdQualityScan,
                                   CDlgPref::kIdSpeedScan};

// A left click on a control of the open dialog. The window layer hit-tests
// a group box like any other button, so a box inside a group frame cannot
// be reached by pointer; such a click goes to the control itself, as the
// pointer would deliver it once group boxes let hits through.
void click(HWND control) {
    RECT r{};
    platform::GetWindowRect(control, &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (platform::window_from_point(centre) == control) {
        platform::inject_left_click(centre.x, centre.y);
        return;
    }
    const LPARAM inside = MAKELONG((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    platform::PostMessageA(control, WM_LBUTTONDOWN, 0x0001 /* MK_LBUTTON */, inside);
    platform::PostMessageA(control, WM_LBUTTONUP, 0, inside);
}

std::string window_text(HWND hwnd) {
    char buffer[256];
    platform::GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// What the dialog showed while it was open.
struct Seen {
    std::map<int, int> checks_at_open;
    std::map<int, int> checks_after_clicks;
    std::map<int, std::string> texts;
    std::string caption;
};

// Clicks the given controls, in order, once the modal loop runs, and notes
// the check marks and texts before and after.
class ClickedPref : public CDlgPref {
public:
    ClickedPref(std::vector<int> clicks, Seen* seen)
        : CDlgPref(nullptr), m_clicks(std::move(clicks)), m_seen(seen) {}

    BOOL OnInitDialog() override {
        const BOOL result = CDlgPref::OnInitDialog();
        note_checks(m_seen->checks_at_open);
        for (int id : kAllControls)
            m_seen->texts[id] = window_text(platform::GetDlgItem(GetSafeHwnd(), id));
        m_seen->caption = window_text(GetSafeHwnd());
        // Not yet on screen: the clicks wait until the modal loop pumps.
        PostMessage(kClickNow);
        return result;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kClickNow) {
            for (int id : m_clicks)
                click(platform::GetDlgItem(GetSafeHwnd(), id));
            PostMessage(kLookNow);
            return 0;
        }
        if (msg == kLookNow) {
            note_checks(m_seen->checks_after_clicks);
            return 0;
        }
        return CDlgPref::WindowProc(msg, wParam, lParam);
    }

private:
    void note_checks(std::map<int, int>& out) {
        for (int id : kMarkedControls)
            out[id] = static_cast<int>(
                platform::SendMessageA(platform::GetDlgItem(GetSafeHwnd(), id), BM_GETCHECK, 0, 0));
    }

    std::vector<int> m_clicks;
    Seen* m_seen;
};

// Distinct from the template's captions, so a text that was not replaced
// shows up.
const std::map<int, std::string> kTexts = {
    {22210, "Einstellungen"},       {22211, " Allgemein "},     {22212, "Vorschau behalten"},
    {22213, "Einstellung behalten"}, {24532, "Tipps zeigen"},   {22215, " Scanqualitaet "},
    {22216, "Qualitaetsscan"},       {22217, "Schnellscan"},    {22000, "&Gut"},
    {22001, "&Abbruch"},             {22003, "&Hilfe"},
};

class DlgPrefTest : public testing::Test {
protected:
    void SetUp() override {
        text::shared_text_table().clear();
        for (const auto& [id, text] : kTexts)
            text::shared_text_table().add(id, text);
        platform::responder_clear();
    }
    void TearDown() override {
        text::shared_text_table().clear();
        platform::responder_clear();
        EXPECT_TRUE(platform::top_level_windows().empty());
    }

    struct Values {
        int keep_preview, keep_setting, tip, quality;
    };
    static void set(CDlgPref& dialog, Values v) {
        dialog.SetKeepPreviewImage(v.keep_preview);
        dialog.SetKeepCurrentSetting(v.keep_setting);
        dialog.SetEnableTip(v.tip);
        dialog.SetScanQuality(v.quality);
    }
    static std::vector<platform::ResponderRecord> dialog_requests() {
        std::vector<platform::ResponderRecord> out;
        for (const auto& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kDialog)
                out.push_back(r);
        return out;
    }
};

void expect_values(const CDlgPref& dialog, int keep_preview, int keep_setting, int tip, int quality) {
    EXPECT_EQ(dialog.GetKeepPreviewImage(), keep_preview);
    EXPECT_EQ(dialog.GetKeepCurrentSetting(), keep_setting);
    EXPECT_EQ(dialog.GetEnableTip(), tip);
    EXPECT_EQ(dialog.GetScanQuality(), quality);
}

std::string utf16_text(const CTemplateName& name) {
    std::string out;
    for (WORD w : name.words())
        if (w != 0)
            out += static_cast<char>(w);
    return out;
}

}  // namespace

TEST(DlgPrefTemplate, HoldsTheControlsOfThePreferencesDialog) {
    CDlgTemplate layout;
    ASSERT_TRUE(layout.LoadById(CDlgPref::kTemplateId));
    platform::CRect rect;
    layout.GetTemplateRect(&rect);
    EXPECT_EQ(rect, platform::CRect(0, 0, 234, 130));
    EXPECT_EQ(utf16_text(layout.title()), "Preferences");
    EXPECT_TRUE(layout.has_font());
    struct Item {
        int id;
        DWORD kind;  // the button style: group box, check box, radio, push
        const char* caption;
    };
    const Item expected[] = {
        {22211, BS_GROUPBOX, " General "},          {22212, 0x2, "Keep preview image"},
        {22213, 0x2, "Keep current settings"},      {24532, 0x2, "Enable Tip"},
        {22215, BS_GROUPBOX, " Scan Quality "},     {22216, 0x4, "Quality scan"},
        {22217, 0x4, "Speed scan"},                 {22000, BS_DEFPUSHBUTTON, "&OK"},
        {22001, BS_PUSHBUTTON, "&Cancel"},          {22003, BS_PUSHBUTTON, "&Help"},
    };
    ASSERT_EQ(layout.items().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CDlgTemplateItem& item = *layout.items()[i];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.windowClass.GetOrdinal(), 0x80);  // Button
        EXPECT_EQ(item.style & BS_TYPEMASK, expected[i].kind);
        EXPECT_EQ(utf16_text(item.title), expected[i].caption);
        // Every control lies inside the dialog.
        EXPECT_LE(item.x + item.cx, 234);
        EXPECT_LE(item.y + item.cy, 130);
    }
}

TEST_F(DlgPrefTest, OpeningChecksWhatTheValuesSayAndShowsTheTableTexts) {
    struct Case {
        Values values;
        int marks[5];  // keep preview, keep setting, tip, quality radio, speed radio
    };
    const Case cases[] = {
        {{1, 0, 1, 1}, {1, 0, 1, 0, 1}},
        {{0, 1, 0, 0}, {0, 1, 0, 1, 0}},
        {{2, 0, -1, 5}, {1, 0, 1, 0, 0}},  // any value but 0 checks; an unknown quality none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.keep_preview << c.values.keep_setting << c.values.tip
                                        << c.values.quality);
        Seen seen;
        ClickedPref dialog({}, &seen);
        set(dialog, c.values);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(seen.checks_at_open[kMarkedControls[i]], c.marks[i]) << kMarkedControls[i];
        EXPECT_EQ(seen.caption, "Einstellungen");
        for (int id : kAllControls)
            EXPECT_EQ(seen.texts[id], kTexts.at(id)) << id;
    }
    // The responder saw the dialog as the user would: the table's texts.
    const auto requests = dialog_requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].caption, "Einstellungen");
    EXPECT_EQ(requests[0].detail, "362");
    EXPECT_NE(requests[0].text.find("Vorschau behalten\n"), std::string::npos);
    EXPECT_EQ(requests[0].text.find("Keep preview image"), std::string::npos);
}

TEST_F(DlgPrefTest, AKeyTheTableLacksKeepsTheTemplateCaption) {
    text::shared_text_table().clear();
    text::shared_text_table().add(22212, "Vorschau behalten");
    Seen seen;
    ClickedPref dialog({}, &seen);
    set(dialog, {0, 0, 0, 0});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.caption, "Preferences");
    EXPECT_EQ(seen.texts[22212], "Vorschau behalten");
    EXPECT_EQ(seen.texts[22217], "Speed scan");
    EXPECT_EQ(seen.texts[22000], "&OK");
}

TEST_F(DlgPrefTest, ClicksInvertTheBoxesAndPickTheQuality) {
    Seen seen;
    // Keep preview twice: back as it was. The others once.
    ClickedPref dialog({CDlgPref::kIdKeepPreview, CDlgPref::kIdKeepSetting, CDlgPref::kIdEnableTip,
                        CDlgPref::kIdKeepPreview, CDlgPref::kIdSpeedScan},
                       &seen);
    set(dialog, {1, 0, 1, 0});
    EXPECT_EQ(dialog.DoModal(), IDOK);  // the responder's default answer
    expect_values(dialog, 1, 1, 0, 1);
    const std::map<int, int> marks = {{CDlgPref::kIdKeepPreview, 1}, {CDlgPref::kIdKeepSetting, 1},
                                      {CDlgPref::kIdEnableTip, 0},   {CDlgPref::kIdQualityScan, 0},
                                      {CDlgPref::kIdSpeedScan, 1}};
    EXPECT_EQ(seen.checks_after_clicks, marks);
    EXPECT_EQ(dialog_requests().size(), 1u);
}

TEST_F(DlgPrefTest, TheQualityRadioButtonsTakeTurns) {
    Seen seen;
    ClickedPref dialog({CDlgPref::kIdSpeedScan, CDlgPref::kIdQualityScan, CDlgPref::kIdQualityScan}, &seen);
    set(dialog, {0, 0, 0, 1});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetScanQuality(), 0);
    EXPECT_EQ(seen.checks_after_clicks[CDlgPref::kIdQualityScan], 1);
    EXPECT_EQ(seen.checks_after_clicks[CDlgPref::kIdSpeedScan], 0);
}

TEST_F(DlgPrefTest, TheOkAndCancelButtonsEndTheDialog) {
    struct Case {
        int button;
        INT_PTR result;
    };
    const Case cases[] = {{CDlgPref::kIdOk, IDOK}, {CDlgPref::kIdCancel, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        platform::responder_clear();
        Seen seen;
        ClickedPref dialog({CDlgPref::kIdEnableTip, c.button}, &seen);
        set(dialog, {0, 0, 0, 0});
        EXPECT_EQ(dialog.DoModal(), c.result);
        // Ended by the click, so the responder was never asked.
        EXPECT_TRUE(dialog_requests().empty());
        // The dialog holds what was clicked; whether it is kept is the
        // caller's choice by the result.
        EXPECT_EQ(dialog.GetEnableTip(), 1);
    }
}

TEST_F(DlgPrefTest, TheResponderCanCancelAndHelpLeavesTheDialogOpen) {
    platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
    Seen seen;
    ClickedPref dialog({CDlgPref::kIdHelp}, &seen);
    set(dialog, {1, 1, 1, 1});
    dialog.SetHelpTopic(4054);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expect_values(dialog, 1, 1, 1, 1);
    const auto log = platform::responder_log();
    ASSERT_EQ(log.size(), 1u);  // the dialog itself; Help ended nothing
    EXPECT_EQ(log[0].kind, platform::responder_kind::kDialog);
}
