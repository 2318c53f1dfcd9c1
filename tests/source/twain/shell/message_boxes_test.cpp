// Warning boxes, the status-code table and the engine error dialog, through
// the recording responder.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/shell/engine_status_report.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// Fixture that loads the source and its localised texts, then reads back what the responder
// recorded. Expected texts are looked up by id through CLocalizer, so the tests check which text
// is chosen and not its wording.
class MessageBoxes : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
        Load();
        ASSERT_TRUE(CLocalizer().Load());
        // Emptied last, so that records made while loading do not count in the tests.
        platform::responder_clear();
    }
    static std::vector<platform::ResponderRecord> Boxes() {
        return responder_records(platform::responder_kind::kMessageBox);
    }
};

TEST_F(MessageBoxes, EveryStatusShowsItsLocalisedText) {
    struct Case { int status; int text_id; };
    // The first five statuses share text 21002, the generic one; the other five have texts of
    // their own. Sign matters: 56 maps to 61235 while -56 falls back to 21002.
    const Case cases[] = {{-56, 21002}, {-1, 21002}, {0, 21002}, {57, 21002}, {-103, 21002},
                          {56, 61235},  {-54, 61236}, {-2, 21203}, {-64, 61308}, {-102, 61224}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(EngineErrorTextId(c.status), c.text_id);
        // Cleared for each status, so that exactly one box can be expected below.
        platform::responder_clear();
        ShowEngineError(c.status);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, CLocalizer().GetText(c.text_id));
        EXPECT_EQ(boxes[0].caption, "Tessaro");
        EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(MessageBoxes, AnIdWithoutTextShowsTheGenericTextWithItsNumber) {
    ShowWarning(4242);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The number is appended in brackets, so a report of the generic text still tells which id had
    // no text.
    EXPECT_EQ(boxes[0].text, CLocalizer().GetText(21002) + " (4242)");
    const auto log = platform::responder_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].kind, platform::responder_kind::kMessageBeep);
}

TEST_F(MessageBoxes, LocalisedTextIsNeverUsedAsAPrintfFormat) {
    struct Case { const char* format; const char* expect; };
    // Only the first %s is replaced and %% becomes one percent sign. The third case keeps its
    // second %s, %d and %n as they stand, and the %d inside the inserted value is not interpreted
    // either.
    const Case cases[] = {
        {"File %s was not found", "File C:\\a%d.htm was not found"},
        {"100%% of %s", "100% of C:\\a%d.htm"},
        {"%s and %s %d %n", "C:\\a%d.htm and %s %d %n"},
        {"trailing %", "trailing %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTextWithValue(c.format, "C:\\a%d.htm"), c.expect);
    // The result is cut at 255 characters, here from a value of 400.
    EXPECT_EQ(FormatTextWithValue("%s", std::string(400, 'x')).size(), 255u);
}

TEST_F(MessageBoxes, TheCaptionBoxHasNoIconAndTheDefaultSound) {
    ShowMessageWithCaption("Change the lens", 21001);
    const auto log = platform::responder_log();
    // The beep is logged before the box, and both carry plain MB_OK.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, platform::responder_kind::kMessageBeep);
    EXPECT_EQ(log[0].style, MB_OK);
    EXPECT_EQ(log[1].style, MB_OK);
    EXPECT_EQ(log[1].caption, CLocalizer().GetText(21001));
}

TEST_F(MessageBoxes, TransferCausesMapToTheirTexts) {
    // Cause 5 shows nothing and returns 0, whereas cause 3 shows one box and returns 1.
    EXPECT_EQ(Source().ShowTransferError(5), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Source().ShowTransferError(3), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, CLocalizer().GetText(21008));
}

TEST_F(MessageBoxes, DeviceStatesOpenTheErrorDialogWithProblemAndRemedies) {
    ShowEngineStatus(4);
    const auto log = platform::responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, platform::responder_kind::kDialog);
    EXPECT_NE(log[0].text.find(CLocalizer().GetText(21209)), std::string::npos);
    EXPECT_NE(log[0].text.find("   1. " + CLocalizer().GetText(21235)), std::string::npos);
    EXPECT_NE(log[0].text.find("   3. " + CLocalizer().GetText(21238)), std::string::npos);
    // Remedy 21236 is left out of the list for this call, yet the numbering stays consecutive:
    // 21235 is first and 21238 third.
    EXPECT_EQ(log[0].text.find(CLocalizer().GetText(21236)), std::string::npos);
    // The second argument decides whether state 4 gets a fourth remedy: 0 gives none, 5 adds one.
    // State 2 has a single remedy, shown without a number.
    EXPECT_EQ(QVgError::RemedyText(4, 0).find("   4. "), std::string::npos);
    EXPECT_NE(QVgError::RemedyText(4, 5).find("   4. "), std::string::npos);
    EXPECT_EQ(QVgError::RemedyText(2, 5), CLocalizer().GetText(21242));
    // Code 7 has no text of its own: the generic text names it.
    EXPECT_EQ(QVgError::ProblemText(7), CLocalizer().GetText(21002) + " (7)");
}

}  // namespace
}  // namespace twain_test
