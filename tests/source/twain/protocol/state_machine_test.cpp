// Every control triplet in every state: return code, condition code and the
// state it leaves.
#include "source_fixture.h"

#include "source/control/ventora_control.h"

namespace twain {
// Forwards to SetState, so a test can put the source into a state directly, without the triplets
// or the running transfer that normally lead there.
struct SourceTestAccess {
    static void set_state(CTwainSource& source, int state) { source.SetState(state); }
};
}  // namespace twain

namespace twain_test {
namespace {

// Outside the range 0 to 4 of the real states, so it cannot be mistaken for an expected one.
constexpr int kSame = -1;

// What one call must leave behind: its return code, the condition code read right after it, and
// the state.
struct Outcome {
    TW_UINT16 rc;
    TW_UINT16 cc;
    int state;  // kSame: unchanged
};

// A row gives the three numbers that name a triplet and one outcome per starting state. The index
// into by_state is the state itself: 0 loaded, 1 open, 2 enabled, 3 ready to transfer, 4
// transferring. A new state needs a new column here, a step in DriveTo and a higher limit in the
// loop.
struct TripletCase {
    const char* name;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    Outcome by_state[5];
};

// The three results most rows share. None of them changes the state; a refusal differs only in
// whether the call came at the wrong time or is not supported at all.
constexpr Outcome kOk{TWRC_SUCCESS, TWCC_SUCCESS, kSame};
constexpr Outcome kSeq{TWRC_FAILURE, TWCC_SEQERROR, kSame};
constexpr Outcome kBad{TWRC_FAILURE, TWCC_BADPROTOCOL, kSame};
// A success that must end in the given state, even when the source was already there.
constexpr Outcome to(int state) { return {TWRC_SUCCESS, TWCC_SUCCESS, state}; }

// The host is "other"; two items wait in the scan queue and one job of the
// batch is still unfinished.
const TripletCase kCases[] = {
    {"IDENTITY GET", DG_CONTROL, DAT_IDENTITY, MSG_GET, {kOk, kOk, kOk, kOk, kOk}},
    {"IDENTITY OPENDS", DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, {to(1), to(1), to(1), to(1), to(1)}},
    {"IDENTITY CLOSEDS", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, {to(0), to(0), to(0), to(0), to(0)}},
    {"IDENTITY SET", DG_CONTROL, DAT_IDENTITY, MSG_SET, {kBad, kBad, kBad, kBad, kBad}},
    {"UI ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, {kSeq, to(2), kSeq, kSeq, kSeq}},
    {"UI DISABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, {kSeq, kSeq, to(1), to(1), to(1)}},
    {"UI GET", DG_CONTROL, DAT_USERINTERFACE, MSG_GET, {kBad, kBad, kBad, kBad, kBad}},
    // A query: the count, and no change of state.
    {"PENDINGXFERS GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, {kSeq, kOk, kOk, kOk, kOk}},
    {"PENDINGXFERS ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, {kSeq, kSeq, to(3), to(3), to(3)}},
    {"PENDINGXFERS RESET", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, {kSeq, kSeq, kSeq, to(2), to(2)}},
    {"PENDINGXFERS SET", DG_CONTROL, DAT_PENDINGXFERS, MSG_SET, {kBad, kBad, kBad, kBad, kBad}},
    {"STATUS SET", DG_CONTROL, DAT_STATUS, MSG_SET, {kBad, kBad, kBad, kBad, kBad}},
    {"EVENT PROCESSEVENT", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT,
     {kSeq, kSeq, {TWRC_NOTDSEVENT, TWCC_SUCCESS, kSame}, {TWRC_NOTDSEVENT, TWCC_SUCCESS, kSame},
      {TWRC_NOTDSEVENT, TWCC_SUCCESS, kSame}}},
    {"EVENT GET", DG_CONTROL, DAT_EVENT, MSG_GET, {kOk, kOk, kOk, kOk, kOk}},
    {"PARENT OPENDSM", DG_CONTROL, DAT_PARENT, MSG_OPENDSM, {kOk, kOk, kOk, kOk, kOk}},
    {"DAT 0", DG_CONTROL, 0, MSG_GET, {kOk, kOk, kOk, kOk, kOk}},
    {"DAT 0x7FFF", DG_CONTROL, 0x7FFF, MSG_GET, {kOk, kOk, kOk, kOk, kOk}},
    {"DAT 0x8001", DG_CONTROL, 0x8001, MSG_GET, {kOk, kOk, kOk, kOk, kOk}},
    {"CUSTOM 0x8000", DG_CONTROL, DAT_CUSTOMBASE, DAT_CUSTOMBASE, {kBad, kBad, kBad, kBad, kBad}},
    {"DG 4", 4, DAT_IDENTITY, MSG_GET, {kBad, kBad, kBad, kBad, kBad}},
    {"IMAGE unknown DAT", DG_IMAGE, 0x0199, MSG_GET, {kBad, kBad, kBad, kBad, kBad}},
};

class StateMachine : public SourceFixture {
protected:
    // Climbs from the loaded state one step at a time, so each state is reached through all the
    // lower ones, and state 0 does nothing. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void DriveTo(int state) {
        if (state >= 1) {
            ASSERT_EQ(Open(), TWRC_SUCCESS);
            CScanQueue* queue = GetControlWindow()->GetScanQueue();
            // The two queue items and the one pending job are deliberately different numbers:
            // MSG_GET reports the 2 from the queue and MSG_ENDXFER the 1 from the batch, so a
            // mix-up of the counts shows.
            queue->Add(std::make_unique<CScanQueueItem>());
            queue->Add(std::make_unique<CScanQueueItem>());
            GetControlWindow()->SetBatchPendingCount(1);
        }
        if (state >= 2) {
            ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        }
        if (state >= 3)
            Source().NotifyXferReady();
        // Set directly, because reaching this state by triplets would need a transfer with real
        // data.
        if (state >= 4)
            twain::SourceTestAccess::set_state(Source(), twain::kStateTransferring);
        ASSERT_EQ(Source().GetState(), state);
    }
};

// Runs each row of the table from each of the five states. The source is loaded afresh every time,
// since a call may change the state, the queue or the condition and so spoil the next case.
TEST_F(StateMachine, EveryControlTripletInEveryState) {
    for (const TripletCase& c : kCases) {
        for (int state = 0; state < 5; ++state) {
            SCOPED_TRACE(testing::Message() << c.name << " in state " << state);
            RegisterFakes();
            Load();
            DriveTo(state);
            // One zeroed payload is passed for whatever structure the triplet expects; only the
            // opening, user interface and event triplets get input filled in.
            TripletPayload payload{};
            MSG message{};
            if (c.dat == DAT_IDENTITY && c.msg == MSG_OPENDS)
                payload.identity = m_given;
            if (c.dat == DAT_USERINTERFACE)
                payload.ui.ShowUI = 1;
            if (c.dat == DAT_EVENT)
                payload.event.pEvent = &message;
            const Outcome& want = c.by_state[state];
            EXPECT_EQ(Call(c.dg, c.dat, c.msg, &payload), want.rc);
            EXPECT_EQ(Condition(), want.cc);
            // For kSame the expected state is the one the case started from.
            EXPECT_EQ(Source().GetState(), want.state == kSame ? state : want.state);
            // In the loaded state the query is refused, so its count is not looked at.
            if (c.dat == DAT_PENDINGXFERS && c.msg == MSG_GET && state > 0) {
                EXPECT_EQ(payload.pending.Count, 2);
            }
            // Below state 3 the reset is refused. From there on it also discards the waiting
            // scans; the payload's count started at 0, so the empty queue is the stronger check.
            if (c.dat == DAT_PENDINGXFERS && c.msg == MSG_RESET && state >= 3) {
                EXPECT_EQ(payload.pending.Count, 0);
                EXPECT_EQ(GetControlWindow()->GetScanQueue()->GetCount(), 0);
            }
            Unload();
        }
    }
}

TEST_F(StateMachine, EndXferWithNothingLeftReturnsToEnabled) {
    RegisterFakes();
    Load();
    DriveTo(3);
    // The two items in the scan queue are still waiting, yet the source goes back to enabled:
    // MSG_ENDXFER goes by the batch's pending count, not by the queue.
    GetControlWindow()->SetBatchPendingCount(0);
    TW_PENDINGXFERS pending{};
    // Any value but 0 will do, so that the 0 expected below must have been written by the call.
    pending.Count = 9;
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
}

// In the open state the call is out of sequence, but the caller's count still changes from 0 to
// the 1 pending job.
TEST_F(StateMachine, EndXferCountIsWrittenEvenWhenRefused) {
    RegisterFakes();
    Load();
    DriveTo(1);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(pending.Count, 1);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

// For this host the one job still pending does not count: MSG_ENDXFER reports 0 and ends in the
// enabled state, even from the open state, where other hosts get a sequence error. The identity is
// set before the loop because each open reads it again.
TEST_F(StateMachine, PhotoshopEndXferAlwaysEndsTheBatch) {
    set_identity(m_app, "Graphics Maker", "Editors", "Photoshop 7");
    for (int state = 1; state < 5; ++state) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        RegisterFakes();
        Load();
        DriveTo(state);
        TW_PENDINGXFERS pending{};
        pending.Count = 5;
        EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
        Unload();
    }
}

// Reading the condition also clears it, so the second of two reads in a row gives success. The
// same failure is then made again, to show that an image triplet drops an old condition where a
// control triplet kept it.
TEST_F(StateMachine, StatusReportsTheLastConditionAndResetsIt) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    // A control triplet that succeeds keeps the condition the last one left.
    TW_IDENTITY identity{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    // An image triplet starts from a clean condition.
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
}

TEST_F(StateMachine, TripletsFromAnotherApplicationAreIgnored) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    TW_IDENTITY stranger = m_app;
    // Only the Id differs from the host that opened the source, so the Id alone must tell them
    // apart.
    stranger.Id = m_app.Id + 1;
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    // Goes to Dispatch directly in order to pass another origin. The answer is a success although
    // nothing happens; only the unchanged state shows that the call was ignored.
    EXPECT_EQ(Source().Dispatch(&stranger, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(Source().GetState(), twain::kStateOpen);
}

TEST_F(StateMachine, AnUnknownCapabilityIsBadCapAndImageInfoBeforeEnableIsOutOfSequence) {
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // Zeroed, so the capability asked for is number 0, which the source does not know. That is
    // reported as a bad capability, not as a call at the wrong time.
    TW_CAPABILITY capability{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADCAP);
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

}  // namespace
}  // namespace twain_test
