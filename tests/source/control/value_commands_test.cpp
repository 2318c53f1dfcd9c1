// The value, data and frame commands through the loaded control window:
// what each leaves in the job and in the words 88 to 112 of its scan record
// (read by their offsets in the record's layout), and Full Control's
// starting levels.
#include <cstring>
#include <map>

#include "open_control_window.h"
#include "recording_child_windows.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

// The 16-bit word at a design offset of the scan record; the fields from
// Invert (84) on keep their design distance from it.
int16_t word_at(const ScanJob& record, int offset) {
    // Stepping back 84 bytes from Invert lets callers pass the design offset itself: 84 lands on
    // Invert and 88 on the word four bytes after it.
    const auto* base = reinterpret_cast<const uint8_t*>(&record.Invert) - 84;
    int16_t value = 0;
    // Copying the two bytes asks nothing of the address's alignment, which a cast to int16_t
    // would.
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

// Brightness (88), then shadow, highlight and gamma: master, red, green, blue.
constexpr int kToneWords[] = {88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108, 110, 112};

// Snapshots all thirteen words keyed by offset, so that comparing two maps also catches a write to
// a word the command should have left alone.
std::map<int, int16_t> tone_words(const ScanJob& record) {
    std::map<int, int16_t> words;
    for (int offset : kToneWords)
        words[offset] = word_at(record, offset);
    return words;
}

// Shared start for the value, data and frame tests: Prepare fills the current job with known
// levels, and Record reads back what a command left in its scan record.
class ControlValues : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
    }
    // Looked up afresh on each call, so it follows whichever job is current; there must be one,
    // since neither pointer is checked.
    const ScanJob& Record() { return *Job().GetScanJob(); }
    // A Full Control job of this mode and channel with its levels in the
    // record and automatic levels off.
    void Prepare(int mode, int channel) {
        // Set first because the rows about other operator types change it again after calling
        // Prepare.
        Control().SetOperatorType(6940);
        CJob& job = Job();
        job.SetScanMode(mode);
        job.SetActiveChannel(channel);
        job.SetAutoAdjust(0);
        // The order is red, green, blue, master, grey. All five values differ, so a word filled
        // from the wrong channel shows: the master highlight is 243 and grey is 244.
        job.SetHighlights(QChannel(240, 241, 242, 243, 244));
        job.SetShadows(QChannel(10, 11, 12, 13, 14));
        job.SetGammas(QChannel(120, 121, 122, 123, 124));
        // Comes last, since it carries the levels set above into the record; before it the words
        // would still show the earlier state.
        job.BuildScanJob(0);
    }
};

// Each row rebuilds the job, patches a snapshot of the words with the expected changes and
// compares the whole set after the command.
TEST_F(ControlValues, EachValueCommandWritesItsChannelsWordAndNoOther) {
    struct Case {
        const char* what;
        int mode;
        // 0 to 2 are red, green and blue, 3 is the master and 4 is grey; the active channel
        // decides which word a command writes.
        int channel;
        UINT command;
        int value;
        // Offset to expected value. The red gamma row has {108, 180}, so word 108 becomes 180 and
        // the other twelve must stay; an empty map means no word may move.
        std::map<int, int16_t> changed;
    };
    // Commands 20000, 20001 and 20002 carry gamma, highlight and shadow from the sliders, and
    // 20010, 20011 and 20012 carry the same three from the edit fields. The line-art rows also
    // expect 244, the grey highlight, in the master word 98.
    const Case cases[] = {
        {"red gamma slider", 32826, 0, 20000, 180, {{108, 180}}},
        {"green highlight slider", 32826, 1, 20001, 200, {{102, 200}}},
        {"blue shadow slider", 32826, 2, 20002, 20, {{96, 20}}},
        {"master highlight edit", 32826, 3, 20011, 230, {{98, 230}}},
        {"master gamma edit", 32826, 3, 20010, 250, {{106, 250}}},
        {"master shadow edit", 32826, 3, 20012, 5, {{90, 5}}},
        {"grey into the master word", 32830, 4, 20001, 201, {{98, 201}}},
        // Out of range: kept as typed until the correction timer.
        {"highlight 300", 32826, 3, 20011, 300, {{98, 300}}},
        {"highlight on the shadow", 32826, 0, 20011, 10, {{100, 10}}},
        {"shadow 250 over the highlight", 32826, 3, 20012, 250, {{90, 250}}},
        {"shadow below 0", 32826, 2, 20012, -3, {{96, -3}}},
        {"gamma 5000", 32826, 1, 20010, 5000, {{110, 5000}}},
        {"gamma 3", 32826, 1, 20010, 3, {{110, 3}}},
        // Equal to the present value: nothing at all.
        {"same gamma", 32826, 0, 20000, 120, {}},
        {"same shadow", 32826, 2, 20002, 12, {}},
        // Line art: the brightness word, never 0.
        {"line-art brightness", 32831, 4, 20001, 40, {{88, 40}, {98, 244}}},
        {"line-art brightness 0", 32831, 4, 20001, 0, {{88, 1}, {98, 244}}},
        {"line-art brightness edit -60", 32831, 4, 20011, -60, {{88, -60}, {98, 244}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.mode, c.channel);
        // Taken after Prepare and before the command, so it holds exactly what the command starts
        // from.
        std::map<int, int16_t> wanted = tone_words(Record());
        for (const auto& [offset, value] : c.changed)
            wanted[offset] = value;
        // The answer is 1 even when the value equals the present one and nothing is written.
        EXPECT_EQ(Control().OnValueCommand(c.command, c.value), 1);
        EXPECT_EQ(tone_words(Record()), wanted);
    }
}

// Checks the job's own levels instead of the record: values far out of range are stored unchanged,
// and a command outside the set answers 0.
TEST_F(ControlValues, TheJobKeepsWhatTheCommandsGiveIt) {
    Prepare(32826, 1);
    Control().OnValueCommand(20010, 5000);
    EXPECT_EQ(Job().GetGamma(1), 5000);
    // Green's highlight is 241 from Prepare, so a shadow of 250 passes it and is still kept as
    // given.
    Control().OnValueCommand(20012, 250);
    EXPECT_EQ(Job().GetShadow(1), 250);
    Control().OnValueCommand(20011, 0);
    EXPECT_EQ(Job().GetHighlight(1), 0);
    EXPECT_EQ(Control().OnValueCommand(20099, 1), 0);
}

TEST_F(ControlValues, AToneCommandTurnsAutomaticLevelsOffAndStartsFromTheModelsLevels) {
    Prepare(32826, 0);
    // Switched on after Prepare, so the job still holds levels such as 240 and 10; the expected
    // words show that these are dropped for the model's.
    Job().SetAutoAdjust(1);
    Control().OnValueCommand(20002, 33);
    // Brightness is read back from the record in the map below, which leaves word 88 out of what
    // this test pins down.
    EXPECT_EQ(Job().GetAutoAdjust(), 0);
    // The flatbed's starting levels, with the red shadow just sent.
    const std::map<int, int16_t> wanted{{88, word_at(Record(), 88)},
                                        {90, 0}, {92, 33}, {94, 0}, {96, 0},
                                        {98, 225}, {100, 225}, {102, 225}, {104, 225},
                                        {106, 140}, {108, 150}, {110, 150}, {112, 130}};
    EXPECT_EQ(tone_words(Record()), wanted);
}

// Rows with reset set expect the listed levels in the record, and the others expect every word as
// it was before the call.
TEST_F(ControlValues, FullControlStartsEachOriginalAtItsOwnLevels) {
    struct Case {
        int operator_type;
        int original;
        bool reset;
        int highlight[4];  // master, red, green, blue
        int shadow[4];
        int gamma[4];
    };
    const Case cases[] = {
        {6940, 32811, true, {255, 73, 52, 63}, {0, 2, 2, 2}, {100, 160, 160, 160}},
        {6940, 32810, true, {225, 225, 225, 225}, {0, 0, 0, 0}, {140, 150, 150, 130}},
        {6940, 32812, true, {225, 225, 225, 225}, {0, 0, 0, 0}, {140, 150, 150, 130}},
        {6940, 32813, false, {}, {}, {}},  // a negative keeps its own
        {6942, 32811, false, {}, {}, {}},  // only Full Control has them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        Prepare(32826, 3);
        Job().SetOriginal(c.original);
        // 200 and 9 differ from the 255 and 0 a reset leaves, so the last two checks can tell a
        // reset from no reset.
        Job().GetOutHighlights().Fill(200);
        Job().GetOutShadows().Fill(9);
        // Has to follow Prepare, which puts the type back to 6940. The snapshot comes after it, so
        // anything the switch writes is not counted as the reset's work.
        Control().SetOperatorType(c.operator_type);
        std::map<int, int16_t> wanted = tone_words(Record());
        if (c.reset) {
            for (int field = 0; field < 4; ++field) {
                // The arrays follow the order of the words, two bytes apart: field 1 is red,
                // giving shadow 92, highlight 100 and gamma 108.
                wanted[90 + 2 * field] = static_cast<int16_t>(c.shadow[field]);
                wanted[98 + 2 * field] = static_cast<int16_t>(c.highlight[field]);
                wanted[106 + 2 * field] = static_cast<int16_t>(c.gamma[field]);
            }
        }
        Control().ResetFullControlLevels();
        EXPECT_EQ(tone_words(Record()), wanted);
        EXPECT_EQ(*Job().GetOutHighlights().At(0), c.reset ? 255 : 200);
        EXPECT_EQ(*Job().GetOutShadows().At(4), c.reset ? 0 : 9);
    }
}

// A data command takes five values in channel order, red first and grey last, and corrects them at
// once, unlike the single value commands.
TEST_F(ControlValues, PickersSetAllFiveChannelsAndTheGreyValueKeepsTheMasterWord) {
    Prepare(32826, 3);
    // The master (3) below its shadow of 13 becomes 14; grey, written
    // after it into the same word, is what the word keeps.
    int highlights[5] = {200, 201, 202, 5, 210};
    EXPECT_EQ(Control().OnDataCommand(20001, highlights), 1);
    EXPECT_EQ(Job().GetHighlight(3), 14);
    EXPECT_EQ(Job().GetHighlight(4), 210);
    std::map<int, int16_t> wanted = tone_words(Record());
    EXPECT_EQ(wanted[98], 210);
    EXPECT_EQ(wanted[100], 200);
    EXPECT_EQ(wanted[102], 201);
    EXPECT_EQ(wanted[104], 202);

    // Red's highlight is 200 from the command above, so its shadow stops one below it.
    int shadows[5] = {250, 1, 2, 3, 4};  // red above its highlight: 199
    EXPECT_EQ(Control().OnDataCommand(20002, shadows), 1);
    EXPECT_EQ(Job().GetShadow(0), 199);
    EXPECT_EQ(word_at(Record(), 92), 199);
    // The master's 3 and grey's 4 share word 90, and grey is written last, as with the highlights.
    EXPECT_EQ(word_at(Record(), 90), 4);
    EXPECT_EQ(Control().OnDataCommand(20003, shadows), 0);
}

// Commands 6226 and 6228 change the frame while it moves; 6227 and 6229 finish the move and
// redraw. Command 32800 adds a job with its own frame.
TEST_F(ControlValues, FrameCommandsMoveTheFrameAndANewFrameIsANewJob) {
    RecordingChildWindows windows;
    Control().SetChildWindows(windows.windows());
    Prepare(32826, 3);
    EXPECT_EQ(Control().OnFrameRectCommand(6226, RECT{100, 200, 2500, 3100}), 1);
    RECT frame = Job().GetScanRect();
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.bottom, 3100);
    EXPECT_EQ(windows.count("DrawFrame"), 0);  // still moving
    EXPECT_EQ(Control().OnFrameRectCommand(6227, RECT{120, 220, 2520, 3120}), 1);
    EXPECT_EQ(windows.count("DrawFrame"), 1);
    EXPECT_EQ(windows.count("RedrawSelectionBox"), 1);
    EXPECT_EQ(Control().OnFrameAngleCommand(6228, 12.5f), 1);
    EXPECT_EQ(Job().GetRotation(), 12.5f);
    EXPECT_EQ(Control().OnFrameAngleCommand(6229, 15.0f), 1);
    EXPECT_EQ(Job().GetRotation(), 15.0f);
    // The total is one draw from 6227 and one from 6229; the moving angle added none.
    EXPECT_EQ(windows.count("DrawFrame"), 2);

    // Kept to show that the new job is a different object and that the first one keeps its
    // rotation of 15 while the new one starts at 0.
    CJob* first = &Job();
    EXPECT_EQ(Control().OnFrameRectCommand(32800, RECT{1200, 1200, 2400, 2400}), 1);
    ASSERT_EQ(Control().GetJobList()->GetCount(), 2);
    EXPECT_NE(&Job(), first);
    EXPECT_EQ(Job().GetRotation(), 0.0f);
    EXPECT_EQ(Job().GetScanRect().right, 2400);
    EXPECT_EQ(first->GetRotation(), 15.0f);
    EXPECT_EQ(windows.count("AddJob"), 1);
    EXPECT_EQ(Control().OnFrameRectCommand(6225, RECT{}), 0);
    EXPECT_EQ(Control().OnFrameAngleCommand(6230, 0.0f), 0);
    // The recorder is local to this test, so the control window must let go of it before it is
    // destroyed.
    Control().SetChildWindows(ChildWindows{});
}

TEST_F(ControlValues, AJobIsSelectedOnlyByAnIndexTheListHolds) {
    Control().OnFrameRectCommand(32800, RECT{1200, 1200, 2400, 2400});
    CJobList& list = *Control().GetJobList();
    ASSERT_EQ(list.GetCount(), 2);
    struct Case {
        int index;
        int current;
    };
    // The rows run in order on one list, each starting from the selection the last one left. With
    // two jobs, 2, -1 and 5 are outside the list and leave the selection alone.
    const Case cases[] = {{0, 0}, {2, 0}, {-1, 0}, {1, 1}, {5, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A refused index also answers 1, so only the current job shows whether the selection
        // moved.
        EXPECT_EQ(Control().OnValueCommand(20200, c.index), 1);
        EXPECT_EQ(list.IndexOf(Control().GetCurrentJob()), c.current);
    }
}

}  // namespace
}  // namespace twain_test
