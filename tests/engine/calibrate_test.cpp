// AfeUsbScannerDevice::Calibrate against the stand-in's modelled front end:
// the DC offset and gain searches and what they store, the shading values,
// the fixed positions of the bypass switches, the warm-up on the test clock,
// the two edge searches, the settings file's keys and the message boxes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/calibrate_edges.h"
#include "engine/calibrate_levels.h"
#include "engine/calibrate_shading.h"
#include "engine/calibrate_warmup.h"
#include "outside/usb_device/front_end.h"
#include "platform/win/clock.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "tests/engine/calibrating_device_fixture.h"

namespace {

using calusb_test::CalibratingDevice;
using calusb_test::test_frame;

// Every step but the one under test skipped.
std::string only(const std::string& step_switches) {
    // The text ends inside [Debug], so a caller can append further debug keys directly, as with
    // TestUTC=1, or open a section of its own.
    std::string text = "[Debug]\n";
    // Names are looked up as substrings, so "Bypass1stDC BypassVGA" keeps two steps running and an
    // empty string bypasses all six. No key here is part of another, so none matches by accident.
    for (const char* key : {"BypassLER", "BypassSER", "Bypass1stDC", "BypassVGA", "Bypass2ndDC", "BypassPGA"})
        if (step_switches.find(key) == std::string::npos)
            text += std::string(key) + "=1\n";
    return text;
}

// The tests write the settings first, then call start() and then run the device, since each run
// depends on the keys and the frame given before it.
class Calibrate : public CalibratingDevice {
protected:
    // The record is cleared after the frame has started, so the tests count and index only what
    // the calibration itself sends. A failed assertion here ends this helper, not the test that
    // called it.
    void start(ScanFrameParameters frame = test_frame(), int chip = 11) {
        open("QVAfeCal.dll", chip);
        ASSERT_EQ(m_device->StartScan(&frame, nullptr), 0);
        clear_record();
    }
    // A missing key reads as -1, which none of the tests expects, so a value stored under another
    // section or key fails the comparison.
    int ini_int(const char* section, const char* key) {
        return static_cast<int>(platform::GetPrivateProfileIntA(section, key, -1, (m_folder.path() + "neloqapi.ini").c_str()));
    }
    // A missing key reads as an empty string, which is how the tests see that a key was deleted or
    // never written.
    std::string ini_text(const char* section, const char* key) {
        char buffer[256] = {};
        platform::GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer,
                                           (m_folder.path() + "neloqapi.ini").c_str());
        return buffer;
    }
    // The texts keep the order of the log, so tests can compare the first, the last or the whole
    // sequence.
    std::vector<std::string> boxes() {
        std::vector<std::string> texts;
        for (const platform::ResponderRecord& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kMessageBox)
                texts.push_back(r.text);
        return texts;
    }
};

// The modelled black level follows the offset one for one: at 128 red reads 38, so it reaches 5 at
// 95. Green reads 28 there and ends at 105, blue reads 18 and ends at 115.
TEST_F(Calibrate, DcSearchHalvesFromTheDeviceStartAndStoresPerChannel) {
    calibration_ini(only("Bypass1stDC"));
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    // Reset to the start value, then halving towards black levels of 5.
    EXPECT_EQ(values("802 channel=1", "offset"), (std::vector<int>{128, 128, 64, 96, 80, 88, 92, 94, 95, 95}));
    // Green reads too low at 64 and 96 and too high at 112, so the search closes in through 104,
    // 108 and 106 to 105. The last value appears twice, as the found offset is sent once more.
    EXPECT_EQ(values("802 channel=2", "offset"), (std::vector<int>{128, 128, 64, 96, 112, 104, 108, 106, 105, 105}));
    EXPECT_EQ(values("802 channel=3", "offset"), (std::vector<int>{128, 128, 64, 96, 112, 120, 116, 114, 115, 115}));
    EXPECT_EQ(ini_int("AFEParam-Reflective-300", "DCOffset1[1]"), 95);
    EXPECT_EQ(ini_int("AFEParam-Reflective-300", "DCOffset1[2]"), 105);
    EXPECT_EQ(ini_int("AFEParam-Reflective-300", "DCOffset1[3]"), 115);
    // The device counts channels from 0 while the commands and the settings keys count from 1, so
    // channel 0 here is DCOffset1[1].
    EXPECT_EQ(m_device->dc_level(0), 95);
    // The reads cover the optical black pixels' line from just after its start.
    const std::vector<int> starts = values("810", "start");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), 5);
    EXPECT_EQ(values("810", "pixels").front(), 750);
}

// The three stored values cover three kinds of start: 92 lies near red's answer, 200 far from
// green's, and 300 cannot be set at all.
TEST_F(CalibratingDevice, DcSearchStepsByOneFromStoredValuesAndDropsAFarOneOnTheThirdRound) {
    calibration_ini(only("Bypass1stDC") +
                    "[AFEParam-Reflective-300]\nDCOffset1[1]=92\nDCOffset1[2]=200\nDCOffset1[3]=300\n");
    // This test uses the base fixture, which has no start(), so it opens the device, starts the
    // frame and clears the record itself.
    open();
    const ScanFrameParameters frame = test_frame();
    ASSERT_EQ(m_device->StartScan(&frame, nullptr), 0);
    clear_record();
    ASSERT_EQ(m_device->Calibrate(), 1);
    const std::vector<int> red = values("802 channel=1", "offset");
    // Entry 0 is the reset to 128. The search then begins at the stored 92 and climbs by one to
    // 95, where a search from the middle would have gone to 64.
    EXPECT_EQ(std::vector<int>(red.begin(), red.begin() + 5), (std::vector<int>{128, 92, 93, 94, 95}));
    // Green starts 95 above its target: two steps of one, then halving.
    const std::vector<int> green = values("802 channel=2", "offset");
    // After 199 and 198 the level is still far too high, so the next try is 99, half of 198, and
    // the search goes on by halving.
    EXPECT_EQ(std::vector<int>(green.begin(), green.begin() + 5), (std::vector<int>{128, 200, 199, 198, 99}));
    EXPECT_EQ(green.back(), 105);
    // A stored value outside the device's range is no start at all.
    const std::vector<int> blue = values("802 channel=3", "offset");
    // Entry 1 is the search's own first value; 128 shows that it fell back to the device's start
    // instead of using 300.
    EXPECT_EQ(blue[1], 128);
    EXPECT_EQ(blue.back(), 115);
}

struct SectionCase {
    int chip;
    uint8_t source;
    const char* section;
};

// Chips 11, 8 and 6 keep a section for each resolution, while 13 and 7 share one without the
// number. Source 255 selects the transmissive section and 17 the reflective one.
TEST_F(Calibrate, StoredOffsetsGoToTheSectionOfChipAndResolution) {
    const SectionCase cases[] = {
        {11, 17, "AFEParam-Reflective-300"},
        {8, 255, "AFEParam-Transmissive-300"},
        {6, 17, "AFEParam-Reflective-300"},
        {13, 17, "AFEParam-Reflective"},
        {7, 255, "AFEParam-Transmissive"},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.section);
        SCOPED_TRACE(c.chip);
        calibration_ini(only("Bypass1stDC"));
        ScanFrameParameters frame = test_frame();
        frame.Source = c.source;
        start(frame, c.chip);
        ASSERT_EQ(m_device->Calibrate(), 1);
        EXPECT_EQ(ini_int(c.section, "DCOffset1[1]"), 95);
    }
}

// The given first offsets lie two above, exactly on and two below the answers 95, 105 and 115, so
// stepping is seen in both directions.
TEST_F(Calibrate, SecondAdjustmentStepsFromTheFirstsValuesAndEndsWith805) {
    calibration_ini(only("Bypass2ndDC") + "[AFEParam-Reflective-300]\nDCOffset1[1]=97\nDCOffset1[2]=105\n"
                                          "DCOffset1[3]=113\n");
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    const std::vector<int> red = values("802 channel=1", "offset");
    // The entry before the search is skipped. Red then goes down from 97 to 95 and sends the found
    // value once more.
    EXPECT_EQ(std::vector<int>(red.begin() + 1, red.end()), (std::vector<int>{97, 96, 95, 95}));
    const std::vector<int> blue = values("802 channel=3", "offset");
    EXPECT_EQ(std::vector<int>(blue.begin() + 1, blue.end()), (std::vector<int>{113, 114, 115, 115}));
    // The second adjustment has a key of its own, apart from the DCOffset1 value it started from.
    EXPECT_EQ(ini_int("AFEParam-Reflective-300", "DCOffset2[1]"), 95);
    EXPECT_EQ(record().back(), "805");
}

// After 41 each try is the midpoint of the nearest gains known to be too low and too high. Red
// gives 110 at 30, so 20 and 30 lead to 25; that gives 95, so 25 and 30 lead to 27.
TEST_F(Calibrate, GainSearchMeetsTheFlatbedTargetsOnThePeak) {
    // Only green's target is set here; red keeps its default of 105, so the two channels show both
    // sources of a target.
    calibration_ini(only("BypassVGA") + "[GAIN_THRESHOLD]\nVGA_FLB_G=140\n");
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    // Peak = lift + 3 gain: red (lift 20) towards 105, green (22) towards 140.
    const std::vector<int> red = values("803 channel=1", "gain");
    // Red: 104 at 28 is a whole level short, 107 at 29 above; the bounds
    // then lie one apart and the search ends at 29.
    EXPECT_EQ(red, (std::vector<int>{0, 20, 41, 30, 25, 27, 28, 29, 29}));
    // Green gives 22 + 3 * 39 = 139, one short of 140, and 142 at 40, so the search again ends on
    // the gain just above the target.
    EXPECT_EQ(values("803 channel=2", "gain").back(), 40);
    EXPECT_EQ(ini_int("AFEParam-Reflective-300", "VGAGain[1]"), 29);
    EXPECT_EQ(ini_int("AFEParam-Reflective-300", "VGAGain[2]"), 40);
    EXPECT_EQ(m_device->gain(1), 40);
    // The peak is looked for from the shield's fixed x offset on, over 8.5
    // inches (after the warm-up's reads).
    EXPECT_EQ(values("810", "start").back(), 375);
    // At 300 dpi, 8.5 inches are 2550 pixels.
    EXPECT_EQ(values("810", "pixels").back(), 2550);
}

TEST_F(Calibrate, ShadingSendsEachChannelsSteadyColumnValues) {
    // Only blue's target is overridden, so the other two channels must still be sent with 105.
    calibration_ini(only("BypassPGA") + "[SHADING_THRESHOLD]\nPGA_FLB_B=99\n");
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    const uint32_t pixels = 2550;
    // The expected sums come straight from the modelled front end, column by column. A stray line
    // that leaked into a column's value would therefore change the sum that the device sends.
    uint64_t sums[3] = {};
    for (uint32_t x = 0; x < pixels; ++x)
        for (int c = 0; c < 3; ++c)
            sums[c] += outside::FrontEnd::shading_value(x, c);
    std::vector<std::string> shading;
    // The blank belongs to the prefix, so only entries of command 804 itself are taken.
    for (const std::string& line : record())
        if (line.rfind("804 ", 0) == 0)
            shading.push_back(line);
    // Three reset entries, then the three channels of the strip.
    ASSERT_EQ(shading.size(), 6u);
    EXPECT_EQ(shading[3], "804 channel=1 target=105 count=2550 width=1 sum=" + std::to_string(sums[0]));
    EXPECT_EQ(shading[4], "804 channel=2 target=105 count=2550 width=1 sum=" + std::to_string(sums[1]));
    EXPECT_EQ(shading[5], "804 channel=3 target=99 count=2550 width=1 sum=" + std::to_string(sums[2]));
    EXPECT_EQ(values("QVdSetScanFrameParameter", "length").back(), 66);
}

// The expected film move is written as target plus start: chip 11 goes from -321 to 2125, which
// makes 2446.
struct BypassCase {
    int chip;
    uint8_t source;
    const char* section;
    int position_key;
    int x_offset;
    int film_move;  // 0: no move
};

// With all six steps bypassed, the results come from each chip's fixed numbers; chip 8 differs
// from 11 and 7 in both position and x offset.
TEST_F(Calibrate, BypassSwitchesTakeEachChipsFixedPositions) {
    const BypassCase cases[] = {
        {11, 17, "AfterLERCurrentPos_FLB", -321, 375, 0},
        {7, 17, "AfterLERCurrentPos_FLB", -321, 375, 0},
        {8, 17, "AfterLERCurrentPos_FLB", -614, 636, 0},
        {11, 255, "AfterLERCurrentPos_UTC", -321, 3114, 2125 + 321},
        {8, 255, "AfterLERCurrentPos_UTC", -614, 2725, 3472 + 614},
    };
    for (const BypassCase& c : cases) {
        SCOPED_TRACE(c.chip);
        SCOPED_TRACE(c.source);
        calibration_ini(only(""));
        ScanFrameParameters frame = test_frame();
        frame.Source = c.source;
        start(frame, c.chip);
        ASSERT_EQ(m_device->Calibrate(), 1);
        // The key holds the position before any film move, so it stays at -321 or -614 for film
        // too.
        EXPECT_EQ(ini_int(c.section, "LER"), c.position_key);
        EXPECT_EQ(m_device->x_offset(), c.x_offset);
        if (c.film_move == 0) {
            EXPECT_EQ(count("808"), 0);
            EXPECT_EQ(m_device->position(), c.position_key);
        } else {
            // The command carries the whole distance, but the device's position afterwards grows
            // by what was reported: chip 11 ends at -321 + 12 = -309, not at 2125.
            EXPECT_EQ(values("808", "distance"), std::vector<int>{c.film_move});
            EXPECT_EQ(values("808", "direction"), std::vector<int>{1});
            EXPECT_EQ(m_device->position(), c.position_key + 12);  // the distance 824 reports
        }
        // The warm-up has no bypass among the six switches, so it still runs here, with six line
        // reads in each round.
        EXPECT_EQ(count("810"), 6 * 2);  // only the warm-up's two rounds read lines
        EXPECT_TRUE(m_device->calibrated());
        EXPECT_EQ(m_device->calibrated_film(), c.source == 255);
    }
}

TEST_F(Calibrate, TheFilmHolderTestTakesItsOwnFixedTarget) {
    // The key is appended to the [Debug] section that only() leaves open. It replaces the film
    // target 2125 of chip 11 with 1500.
    calibration_ini(only("") + "TestUTC=1\n");
    ScanFrameParameters frame = test_frame();
    frame.Source = 255;
    start(frame);
    ASSERT_EQ(m_device->Calibrate(), 1);
    EXPECT_EQ(values("808", "distance"), std::vector<int>{1500 + 321});
}

TEST_F(Calibrate, OldLevelKeysGoAndTestSeriesStepByTheKeysWithTheirBlank) {
    // Each range key is given twice with different steps, once plain and once with a blank before
    // the equals sign. Results at multiples of 64 and 21 show that the spelling with the blank is
    // the one read.
    calibration_ini(only("Bypass1stDC BypassVGA") +
                    "[NS_DCLevel]\nReAdjustDC=1\nR DCLevel=4\nG DCLevel=5\nB DCLevel=6\nKept=7\n"
                    "[QAPI_DC_TEST]\nDCTest=1\nDCRange=100\nDCRange =64\n"
                    "[QAPI_VGA_TEST]\nVGATest=1\nVGARange=30\nVGARange =21\n");
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    for (const char* key : {"ReAdjustDC", "R DCLevel", "G DCLevel", "B DCLevel"})
        EXPECT_EQ(ini_text("NS_DCLevel", key), "") << key;
    // The clean-up removes the named keys one by one, so a neighbour in the same section survives.
    EXPECT_EQ(ini_int("NS_DCLevel", "Kept"), 7);
    for (const char* key : {"Set0", "Set64", "Set128", "Set192"})
        EXPECT_NE(ini_text("QAPI_DC_TEST", key), "") << key;
    // A set at 100 would mean the plain key had been used, and a set at 1 that the series stepped
    // by one.
    EXPECT_EQ(ini_text("QAPI_DC_TEST", "Set100"), "");
    EXPECT_EQ(ini_text("QAPI_DC_TEST", "Set1"), "");
    // At offset 128 the black levels are 38, 28 and 18.
    EXPECT_EQ(ini_text("QAPI_DC_TEST", "Set128"), "R[38.0],G[28.0], B[18.0]");
    // Steps of 21 from 0 reach exactly 63; the plain key's 30 would have left a set that the next
    // check rules out.
    for (const char* key : {"SetVGA[0]", "SetVGA[21]", "SetVGA[42]", "SetVGA[63]"})
        EXPECT_NE(ini_text("QAPI_VGA_TEST", key), "") << key;
    EXPECT_EQ(ini_text("QAPI_VGA_TEST", "SetVGA[30]"), "");
    const std::vector<std::string> texts = boxes();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "DC Test is finish, Please cancel this process"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "VGA Test is finish, Please cancel this process"), texts.end());
}

TEST_F(Calibrate, WarmUpEndsWhenTwoRoundsAgreeOrAfter80Seconds) {
    struct WarmupCase {
        const char* script;
        uint64_t at_least, below;
    };
    const WarmupCase cases[] = {
        {"", 1999, 2100},                                     // steady: the second round agrees
        {"[UsbDevice]\nFlickerPeriod=6\n", 80000, 81000},     // a flickering lamp never does
    };
    for (const WarmupCase& c : cases) {
        SCOPED_TRACE(c.script);
        script(c.script);
        calibration_ini("[QAPI_WARMUP_TEST]\nTEST_WARMUP=1\n");
        start();
        // WarmupTest is called directly so that the measured time holds nothing else, and the
        // settings have to be read first because Calibrate is not there to do it.
        ASSERT_EQ(m_device->ReadCalibrationSettings(), 1);
        const uint64_t begin = platform::Clock::now_ms();
        ASSERT_EQ(m_device->WarmupTest(), 1);
        const uint64_t took = platform::Clock::now_ms() - begin;
        // A steady lamp needs a second round to compare with the first, so even the quickest end
        // takes about two seconds.
        EXPECT_GE(took, c.at_least);
        EXPECT_LT(took, c.below);
        // Chip 11 reads 9600 pixels at 1200 dpi for the flatbed, six lines a round.
        EXPECT_EQ(values("810", "pixels").front(), 9600);
        EXPECT_EQ(values("810", "dpi").front(), 1200);
        // A whole number of rounds is expected even when the time limit ends the warm-up.
        EXPECT_EQ(count("810") % 6, 0);
        // Each round is logged under its elapsed ticks / 60.
        EXPECT_NE(ini_text("QAPI_WARMUP_TEST", "Range[16]"), "");
    }
}

TEST_F(Calibrate, EdgeSearchesFindTheEdgesWhereTheyWerePlaced) {
    struct EdgeCase {
        int reference_edge, shield_edge;
        int position, x_offset;
    };
    // The first row gives position 88 and x offset 289, the second 141 and 355. A reference edge
    // placed at n comes out as 180 - (n - 1).
    const EdgeCase cases[] = {
        {93, 77, 180 - 92, 2 * 37 + 77 * 2 + 61},
        {40, 150, 180 - 39, 2 * 37 + 1 + 280},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.reference_edge);
        script("[UsbDevice]\nReferenceEdge=" + std::to_string(c.reference_edge) +
               "\nShieldEdge=" + std::to_string(c.shield_edge) + "\n");
        calibration_ini("");
        start();
        ASSERT_EQ(m_device->ReadCalibrationSettings(), 1);
        ASSERT_EQ(m_device->FindLer(), 1);
        EXPECT_EQ(m_device->position(), c.position);
        // FindLer only notes where the carriage should go; the position checked above is still
        // that of the edge.
        EXPECT_EQ(m_device->target(0), -321);
        ASSERT_EQ(m_device->FindSer(), 1);
        EXPECT_EQ(m_device->x_offset(), c.x_offset);
        // Both searches together make a single 810 read, which starts at 75.
        EXPECT_EQ(values("810", "start"), std::vector<int>{2 * 37 + 1});
        EXPECT_EQ(values("QVdScan", "flags").size(), 1u);
    }
}

// An edge at 93 puts the carriage at 88, as in the edge table, so reaching -321 takes a move of
// 409 with direction 0, the opposite of the film move.
TEST_F(Calibrate, TheReferenceSearchMovesTheCarriageToItsTarget) {
    script("[UsbDevice]\nReferenceEdge=93\n");
    calibration_ini(only("BypassLER"));
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    // From 88 back to -321.
    EXPECT_EQ(values("808", "distance"), std::vector<int>{88 + 321});
    EXPECT_EQ(values("808", "direction"), std::vector<int>{0});
    // The position changes by the 12 that the move reported and not by the 409 requested;
    // direction 0 makes it a subtraction, giving 76.
    EXPECT_EQ(ini_int("AfterLERCurrentPos_FLB", "LER"), 88 - 12);
}

TEST_F(Calibrate, ButtonTestAsksAndShowsTheValueUntilCancelled) {
    struct ButtonCase {
        int chip;
        const char* shown;
    };
    const ButtonCase cases[] = {{11, "Button Value: 0xa35"}, {7, "Button Value: 0xa00"}};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.chip);
        // boxes() returns the whole log and the check wants exactly three texts, so the first
        // chip's boxes must be gone before the second runs.
        platform::responder_clear();
        calibration_ini("[Debug]\nTestPushButton=1\n");
        start(test_frame(), c.chip);
        // The answers are used in order: OK to the question, OK to the value shown, then Cancel
        // when the question returns, which ends the loop and makes Calibrate return 0.
        platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
        platform::responder_script(platform::responder_kind::kMessageBox, IDOK);
        platform::responder_script(platform::responder_kind::kMessageBox, IDCANCEL);
        EXPECT_EQ(m_device->Calibrate(), 0);
        EXPECT_EQ(boxes(), (std::vector<std::string>{"Test Button?", c.shown, "Test Button?"}));
        EXPECT_EQ(count("807"), 0);
    }
}

TEST_F(Calibrate, StatusBoxesGoThroughTheResponder) {
    // With all steps bypassed, the first box reports the fixed position -321. Only the first and
    // last texts are pinned, so the boxes between them may vary.
    calibration_ini(only("") + "ShowCalibrationStatus=1\n");
    start();
    ASSERT_EQ(m_device->Calibrate(), 1);
    const std::vector<std::string> texts = boxes();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "LER position: -321");
    EXPECT_EQ(texts.back(), "Calibration finished");
}

TEST_F(Calibrate, WithoutAFrameStartThereIsNothingToCalibrate) {
    calibration_ini(only(""));
    open();
    // The record is cleared after opening, so the emptiness checked below means that Calibrate
    // itself sent nothing before it returned 0.
    clear_record();
    EXPECT_EQ(m_device->Calibrate(), 0);
    EXPECT_TRUE(record().empty());
}

// The link must exist before the dump is written, so the test creates the temp folder itself and
// places the link under the dump's own name.
TEST_F(Calibrate, DumpsLandInTheUsersTempAndFollowNoLink) {
    calibration_ini("");
    start();
    const std::string user = m_folder.user_path();
    const std::string outside_file = m_folder.path() + "victim.txt";
    ASSERT_TRUE(m_folder.write_file("victim.txt", "keep"));
    ASSERT_EQ(::mkdir((user + "temp").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(outside_file.c_str(), (user + "temp/Linked.raw").c_str()), 0);
    m_device->SaveDebugDump("abc", 3, "Linked.raw");
    m_device->SaveDebugDump("xyz", 3, "Plain.raw");
    std::ifstream victim(outside_file);
    std::stringstream kept;
    kept << victim.rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    // An ordinary name in the same folder is written, so the unchanged victim file is not just the
    // result of dumps being off.
    std::ifstream plain(user + "temp/Plain.raw");
    std::stringstream written;
    written << plain.rdbuf();
    EXPECT_EQ(written.str(), "xyz");
    // Taken literally, this name would climb out of temp into the user folder; no file may appear
    // there.
    m_device->SaveDebugDump("no", 2, "../Escaped.raw");
    EXPECT_NE(::access((user + "Escaped.raw").c_str(), F_OK), 0);
    EXPECT_NE(::access((m_folder.path() + "temp").c_str(), F_OK), 0);
}

// The count is the width of the range divided by the pitch 1200 / x, then held between 1 and the
// last argument.
TEST(CalibrationSteps, OpticalBlackPixelsNeverDivideByZero) {
    // Above 1200 dpi the pitch 1200 / x is 0; it counts as 1.
    EXPECT_EQ(engine::optical_black_pixels(4, 52, 2400, 750), 48u);
    // The pitch at 300 dpi is 4, so 48 / 4 gives 12.
    EXPECT_EQ(engine::optical_black_pixels(4, 52, 300, 750), 12u);
    // At 600 dpi 48 / 2 would be 24, which the limit cuts to 10.
    EXPECT_EQ(engine::optical_black_pixels(4, 52, 600, 10), 10u);
    // A range whose end lies before its start still gives one pixel, so a caller that divides by
    // the count stays clear of zero.
    EXPECT_EQ(engine::optical_black_pixels(52, 4, 300, 750), 1u);
}

TEST(CalibrationSteps, WarmUpRoundsAgreeWithin1Point2Percent) {
    const uint64_t before[3] = {10000, 20000, 30000};
    // Each total lies exactly on the limit, with changes of +120, -240 and +360, so the limit
    // itself counts as agreement in both directions.
    const uint64_t inside[3] = {10120, 19760, 30360};
    // Blue is off by 361 where 360 is allowed. With a count of 2 the third channel is not looked
    // at, and the same rounds agree.
    const uint64_t outside_blue[3] = {10000, 20000, 30361};
    EXPECT_TRUE(engine::warmup_rounds_agree(before, inside, 3));
    EXPECT_FALSE(engine::warmup_rounds_agree(before, outside_blue, 3));
    EXPECT_TRUE(engine::warmup_rounds_agree(before, outside_blue, 2));
}

TEST(CalibrationSteps, ShadingColumnIgnoresAStrayLine) {
    // A plain mean would be 888 / 9, about 98, pulled up by the 255; the result has to stay at 90.
    const uint8_t column[9] = {90, 91, 90, 255, 89, 90, 90, 3, 90};
    EXPECT_EQ(engine::shading_column_value(column, 9, 1), 90);
    // The 16-bit version gets one stray at each end, 0xFF00 and 0x0100, and must still give the
    // middle of the three close values.
    const uint16_t wide[5] = {0x5A10, 0x5A30, 0xFF00, 0x5A20, 0x0100};
    EXPECT_EQ(engine::shading_column_value16(wide, 5, 1), 0x5A20);
}

TEST(CalibrationSteps, LargestRiseIsTheFirstOfEquals) {
    // The rises from 5 to 9 and from 2 to 6 are both 4, so the earlier one wins. The result is the
    // index of the pixel before the rise, here 0.
    const uint8_t line[7] = {5, 9, 9, 2, 6, 6, 1};
    EXPECT_EQ(engine::largest_rise(line, 7), 0u);
    // Two rises of 25 begin at 1 and 3, and the first is taken; the larger change from 55 to 0 is
    // a fall and does not count.
    const uint8_t later[6] = {5, 5, 30, 30, 55, 0};
    EXPECT_EQ(engine::largest_rise(later, 6), 1u);
}

}  // namespace
