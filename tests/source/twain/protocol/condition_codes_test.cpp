// Every failure explains itself: the condition code DAT_STATUS reports after
// a triplet that answered TWRC_FAILURE, for each way a triplet can fail.
#include "source_fixture.h"

#include <functional>
#include <memory>

#include "source/control/ventora_control.h"
#include "source/jobs/job.h"

namespace twain_test {
namespace {

// One row of the failure table. The loop loads a source, drives it to the state, runs prepare,
// sends the triplet and then compares the code from Condition() with the one named here. A new way
// to fail needs just a new row, unless its data must differ from the zeroed payload the loop
// sends.
struct FailingTriplet {
    const char* name;
    int state;  // the state it is sent in: 0 loaded, 1 open, 2 enabled
    std::function<void()> prepare;  // after the source reached the state; may be empty
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_UINT16 condition;
};

class ConditionCodes : public SourceFixture {
protected:
    // States build on each other: 2 runs both Open and Enable, 0 runs neither. The last check ties
    // the numbers in the table to the source's own, so a row can't be tested in a state it did not
    // reach.
    void DriveTo(int state) {
        if (state >= 1) {
            ASSERT_EQ(Open(), TWRC_SUCCESS);
        }
        if (state >= 2) {
            ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        }
        ASSERT_EQ(Source().GetState(), state);
    }
};

constexpr TW_UINT16 kExtImageInfo = 0x010B;

TEST_F(ConditionCodes, EveryFailingTripletLeavesItsReason) {
    const FailingTriplet cases[] = {
        {"DAT_EXTIMAGEINFO", 2, {}, DG_IMAGE, kExtImageInfo, MSG_GET, TWCC_BADPROTOCOL},
        {"an unknown image triplet", 1, {}, DG_IMAGE, 0x0199, MSG_GET, TWCC_BADPROTOCOL},
        {"an unknown data group", 1, {}, 4, DAT_IDENTITY, MSG_GET, TWCC_BADPROTOCOL},
        {"IDENTITY with an unknown message", 1, {}, DG_CONTROL, DAT_IDENTITY, MSG_SET, TWCC_BADPROTOCOL},
        {"STATUS SET", 1, {}, DG_CONTROL, DAT_STATUS, MSG_SET, TWCC_BADPROTOCOL},
        {"the custom triplet from an ordinary host", 1, {}, DG_CONTROL, DAT_CUSTOMBASE, DAT_CUSTOMBASE,
         TWCC_BADPROTOCOL},
        {"IMAGENATIVEXFER SET", 2, {}, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_SET, TWCC_BADPROTOCOL},
        {"ENABLEDS while enabled", 2, {}, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWCC_SEQERROR},
        {"DISABLEDS while open", 1, {}, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWCC_SEQERROR},
        {"PENDINGXFERS GET while loaded", 0, {}, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWCC_SEQERROR},
        {"IMAGEINFO before an image is ready", 2, {}, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWCC_SEQERROR},
        {"IMAGENATIVEXFER before an image is ready", 2, {}, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET,
         TWCC_SEQERROR},
        {"IMAGEFILEXFER before an image is ready", 2, {}, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, TWCC_SEQERROR},
        {"an unknown capability", 1, {}, DG_CONTROL, DAT_CAPABILITY, MSG_GET, TWCC_BADCAP},
        {"a capability without its record", 1, {}, DG_CONTROL, DAT_CAPABILITY, MSG_GET, TWCC_BADVALUE},
        // The engine takes at most one byte's worth of jobs in a batch.
        {"ENABLEDS that cannot start the scan", 1,
         [] {
             // This runs after Open, because it needs the control window and its job list. The <=
             // makes the loop stop at kMaxBatchJobs + 1 jobs, the smallest count above the limit.
             CJobList* jobs = GetControlWindow()->GetJobList();
             while (jobs->GetCount() <= QVgVentoraControl::kMaxBatchJobs)
                 jobs->Add(std::make_unique<CJob>());
         },
         DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWCC_OPERATIONERROR},
    };
    for (const FailingTriplet& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row loads and unloads its own source, so it starts from the loaded state even when
        // the row before it ended enabled or filled the job list.
        RegisterFakes();
        Load();
        DriveTo(c.state);
        // An empty std::function throws when called, and nearly all rows leave prepare empty.
        if (c.prepare)
            c.prepare();
        Condition();  // each failure is read from a clean condition
        TripletPayload payload{};
        // The payload is zeroed, so an unknown capability number has to be put in for the
        // TWCC_BADCAP row.
        if (c.dat == DAT_CAPABILITY)
            payload.capability.Cap = 0x7777;
        TW_MEMREF data = &payload;
        // Both capability rows send the same triplet, so the expected code picks the data:
        // TWCC_BADVALUE sends null, TWCC_BADCAP sends the payload. Another capability row
        // expecting TWCC_BADVALUE would get null as well.
        if (c.dat == DAT_CAPABILITY && c.condition == TWCC_BADVALUE)
            data = nullptr;
        EXPECT_EQ(Call(c.dg, c.dat, c.msg, data), TWRC_FAILURE);
        EXPECT_EQ(Condition(), c.condition);
        Unload();
    }
}

// The two ways a memory strip fails before any data is read.
TEST_F(ConditionCodes, AMemoryStripWithoutUsableRoomSaysWhy) {
    struct Room {
        const char* name;
        TW_UINT32 flags;
        TW_MEMREF memory;
        TW_UINT16 condition;
    };
    char buffer[64];
    // Each row has one defect: the first gives a real buffer but no flag saying how to reach it,
    // the second sets the pointer flag on null.
    const Room rooms[] = {
        {"no way to reach the memory", TWMF_APPOWNS, buffer, TWCC_BADVALUE},
        {"a null pointer", TWMF_APPOWNS | TWMF_POINTER, nullptr, TWCC_OPERATIONERROR},
    };
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    // Without a ready image a transfer triplet fails with TWCC_SEQERROR, which would hide the
    // memory errors. Both strips use this one image, so the first failure must leave the source
    // ready for the second.
    Source().NotifyXferReady();
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Flags = room.flags;
        strip.Memory.Length = sizeof buffer;
        strip.Memory.TheMem = room.memory;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
        EXPECT_EQ(Condition(), room.condition);
    }
}

// An open the engine refuses is a device failure, not a success.
TEST_F(ConditionCodes, AnOpenTheEngineRefusesIsAnOperationError) {
    // Set before Open, the call during which the engine has to refuse.
    world().engine_init_status = 5;
    RegisterFakes();
    Load();
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(Source().GetState(), twain::kStateLoaded);
}

}  // namespace
}  // namespace twain_test
