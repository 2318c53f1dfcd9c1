// The separation program's link: its folders and parameter file, whether
// it runs, and starting it, with the fake program in the test's own folders.
#include "source/control/ipm_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "fake_ipm_program.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "source/control/binu_blocks.h"
#include "source/jobs/job.h"
#include "source/twain/text/localizer.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// Checks CIpmLink's view of a separation program: where its folders are, whether it is installed
// or running, how a launch waits, and what a host callback supplies instead. Most tests describe a
// fake program with options(), put it in place with install() and compare the link's answers with
// paths under root(). CIpmLink is used without an object and keeps its state between calls, so the
// fixture resets it around each test. The waiting launches run on a manual clock, which a second
// thread moves while the test's own thread is inside Launch.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Moves a manual clock on, one launch step at a time, while the test's
// thread waits on it: each step waits (up to a second of real time) until
// the launching thread has seen the step, so the clock never runs far
// ahead of it however slow the machine is.
class ClockDriver {
public:
    // The thread starts inside this initialiser. m_done is declared before m_thread and is
    // therefore ready when the loop first reads it. The program is held by reference and must
    // outlive the driver.
    explicit ClockDriver(const fake_ipm::FakeIpmProgram& program)
        : m_thread([this, &program] {
              while (!m_done.load()) {
                  // The count is read before the clock moves. Read afterwards, it could already
                  // include the step just made, and the loop would wait for one more.
                  const int seen = program.launch_ticks();
                  platform::Clock::advance(400);
                  // The limit uses the real steady clock, because the manual one stands still
                  // while this thread waits. It also keeps the loop going when the launching
                  // thread isn't counting ticks.
                  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                  while (!m_done.load() && program.launch_ticks() == seen &&
                         std::chrono::steady_clock::now() < limit)
                      std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
          }) {}
    // The flag must be set before the join, or the loop would never end and the join would block.
    ~ClockDriver() {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

class IpmLinkTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        CIpmLink::Reset();
        platform::responder_clear();
    }
    // The fake program goes first, since its files lie under the scratch folder of the base
    // fixture, which is torn down last.
    void TearDown() override {
        m_program.reset();
        CIpmLink::Reset();
        SourceFixture::TearDown();
    }
    // The root has a space in its name, so paths with spaces are tried throughout. It ends in a
    // slash because tests append relative names to it directly.
    fake_ipm::Options options() const {
        fake_ipm::Options o;
        o.root = m_folder->scratch_path() + "Ipm Kit/";
        return o;
    }
    // The new program is built before the old one is destroyed, and only then installed. A
    // reference from an earlier call is dead after that. EXPECT is used because ASSERT can't stand
    // in a function that returns a value.
    fake_ipm::FakeIpmProgram& install(const fake_ipm::Options& o) {
        m_program = std::make_unique<fake_ipm::FakeIpmProgram>(o);
        EXPECT_TRUE(m_program->install());
        return *m_program;
    }
    // The same folder as options().root but in the form the link reports: with a drive,
    // backslashes and no separator at the end.
    std::string root() const { return "C:" + windows(m_folder->scratch_path()) + "Ipm Kit"; }
    static std::string windows(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    std::unique_ptr<fake_ipm::FakeIpmProgram> m_program;
};

TEST_F(IpmLinkTest, FoldersOfAnInstalledProgram) {
    install(options());
    ASSERT_TRUE(CIpmLink::IsInstalled());
    EXPECT_EQ(CIpmLink::GetRootFolder(), root());
    EXPECT_EQ(CIpmLink::GetTempFolder(), root() + "\\data\\tmp\\");
    EXPECT_EQ(CIpmLink::GetPresetFolder(), root() + "\\data\\modules\\");
    // The destination is lower-cased as a whole, scratch folder included, while the other paths
    // keep their case. All the folders but the root end in a backslash.
    EXPECT_EQ(CIpmLink::GetDestinationFolder(), lower(root() + "\\done\\"));
    EXPECT_EQ(CIpmLink::GetCheckFilePath(), root() + "\\tocheck\\qipm.tif");
    EXPECT_FALSE(CIpmLink::IsRunning());
}

TEST_F(IpmLinkTest, FoldersWithoutTheProgram) {
    // The two ways to be absent: an entry that is no path, and a path to a file that doesn't
    // exist. Both must give the same fallback folders.
    for (const char* path : {"<None>", "C:\\nowhere\\IPM.EXE"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_path", path));
        EXPECT_FALSE(CIpmLink::IsInstalled());
        EXPECT_EQ(CIpmLink::GetRootFolder(), m_folder->path() + "IPM");
        EXPECT_EQ(CIpmLink::GetPresetFolder(), m_folder->path() + "binupref\\factoset\\");
        EXPECT_FALSE(CIpmLink::IsRunning());
        EXPECT_FALSE(CIpmLink::Launch());
    }
    // Looked at after both cases: a launch without a program must fail before it tries to start
    // anything.
    EXPECT_TRUE(responder_records(platform::responder_kind::kWinExec).empty());
}

// The text is cut at the last separator of either kind, and no file needs to exist. "C:\I.EXE"
// leaves "C:", and "x", with no separator, leaves an empty folder.
TEST_F(IpmLinkTest, TheRootIsTheProgramFilesFolderWhateverItsLength) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\IPM\\IPM.EXE", "C:\\IPM"}, {"C:\\I.EXE", "C:"}, {"/a/b", "/a"}, {"x", ""}, {"D:/kit/IPM.EXE", "D:/kit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ipm_link::program_folder(c.first), c.second) << c.first;
}

TEST_F(IpmLinkTest, ParameterFileValuesWithEitherLineEnd) {
    struct Case {
        const char* line_end;
        std::string destination_line;
        std::string check_line;
        std::string destination;  // under the root
        std::string check;
    };
    // Forty letters show that a long folder name is returned whole.
    const std::string long_name(40, 'L');
    const Case cases[] = {
        {"\n", "  Out", "", "\\out\\", "\\tocheck\\qipm.tif"},
        {"\r\n", "  Out", "  Hold", "\\out\\", "\\Hold\\qipm.tif"},
        {"\n", "", "", "\\done\\", "\\tocheck\\qipm.tif"},
        {"\r\n", "xy", "ab", "\\done\\", "\\tocheck\\qipm.tif"},
        {"\r\n", "  " + long_name, "", "\\" + lower(long_name) + "\\", "\\tocheck\\qipm.tif"},
    };
    // Each round installs a fresh program with its own parameter file. "  Out" gives the folder
    // out, while an empty line and the two-character "xy" give no value, so the default folder
    // stands. With CRLF the carriage return must not end up in the name. The check folder keeps
    // its case, as in "Hold"; the destination doesn't.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination_line << (c.line_end[0] == '\r' ? " CRLF" : " LF"));
        fake_ipm::Options o = options();
        o.line_end = c.line_end;
        o.destination_line = c.destination_line;
        o.check_line = c.check_line;
        install(o);
        EXPECT_EQ(CIpmLink::GetDestinationFolder(), lower(root() + c.destination));
        EXPECT_EQ(CIpmLink::GetCheckFilePath(), root() + c.check);
    }
    // A header that isn't in the file gives an empty text, which callers can treat like an empty
    // value.
    EXPECT_EQ(CIpmLink::ReadCurParam("## no such header\n"), "");
}

TEST_F(IpmLinkTest, TheLowerCasedDestinationFindsTheRealFolder) {
    fake_ipm::Options o = options();
    o.destination_line = "  Out Folder";
    fake_ipm::FakeIpmProgram& program = install(o);
    (void)program;
    ASSERT_TRUE(m_folder->write_scratch_file("Ipm Kit/Out Folder/marker", "x"));
    // The link returns "out folder" but the directory is "Out Folder". resolve_path has to find it
    // despite the case, or files under the returned name couldn't be opened on a case-sensitive
    // system.
    std::ifstream found(platform::resolve_path(CIpmLink::GetDestinationFolder() + "marker"));
    EXPECT_TRUE(found.good());
}

TEST_F(IpmLinkTest, AFileSetAsideForCheckingIsSeen) {
    fake_ipm::FakeIpmProgram& program = install(options());
    // Installing doesn't create the file, so the flag starts out false and its change below comes
    // from the file alone.
    EXPECT_FALSE(CIpmLink::IsFlaggedForCheck());
    ASSERT_TRUE(m_folder->write_scratch_file("Ipm Kit/tocheck/qipm.tif", "poor"));
    EXPECT_EQ(program.check_path(), m_folder->scratch_path() + "Ipm Kit/tocheck/qipm.tif");
    EXPECT_TRUE(CIpmLink::IsFlaggedForCheck());
}

TEST_F(IpmLinkTest, RunningNeedsTheMarkerAndAWindowOfEitherTitle) {
    // marked_title chooses between the two window titles, and either must count as the program.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        fake_ipm::Options o = options();
        o.marked_title = marked;
        fake_ipm::FakeIpmProgram& program = install(o);
        EXPECT_FALSE(CIpmLink::IsRunning());
        ASSERT_TRUE(program.start());
        EXPECT_TRUE(CIpmLink::IsRunning());
        // Removes the marker file while the window stays open, which separates the two conditions:
        // the window alone isn't enough.
        std::remove((o.root + "data/service/ipm2").c_str());
        EXPECT_FALSE(CIpmLink::IsRunning()) << "a window without the marker";
        program.stop();
        EXPECT_FALSE(CIpmLink::IsRunning());
    }
}

TEST_F(IpmLinkTest, ADururaziHostIsTheRunningProgram) {
    // The identity is set before Open, which passes it to the source. No program is installed
    // here, so the host's manufacturer name alone makes the link report it as running.
    set_identity(m_app, "dururazi", "Separation", "IPM");
    RegisterFakes();
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_FALSE(CIpmLink::IsInstalled());
    EXPECT_TRUE(CIpmLink::IsRunning());
}

TEST_F(IpmLinkTest, ADururaziHostsColourToGreyJobsOnANewProgramLeaveTheTonesUnset) {
    struct Case {
        const char* manufacturer;
        const char* version;
        int mode;
        int first;
    };
    // The tones are left unset only when three things hold together: the manufacturer, a version
    // of at least 4.2, and colour to grey. Each later row breaks one of them. "4.10" counts as
    // newer than "4.2" because 10 is greater than 2.
    const Case cases[] = {
        {"dururazi", "4.2", job_ids::kModeColorToGrey, -1000}, {"dururazi", "4.10", job_ids::kModeColorToGrey, -1000},
        {"dururazi", "4.1", job_ids::kModeColorToGrey, 655},   {"dururazi", "4.2", job_ids::kModeRgb, 655},
        {"Other Maker", "4.2", job_ids::kModeColorToGrey, 655},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.manufacturer << " " << c.version << " " << c.mode);
        set_identity(m_app, c.manufacturer, "Separation", "IPM");
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        ASSERT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_version", c.version));
        // Left uninitialised, so the function has to write all four values in both outcomes.
        int tones[4];
        SeparationToneParameters(c.mode, tones);
        // The first value stands for the whole row: -1000 means all four are unset, anything else
        // means the fixed set 655, 305, 605, 302.
        const std::vector<int> want =
            c.first == -1000 ? std::vector<int>{-1000, -1000, -1000, -1000} : std::vector<int>{655, 305, 605, 302};
        EXPECT_EQ(std::vector<int>(tones, tones + 4), want);
        Unload();
    }
}

TEST_F(IpmLinkTest, LaunchWaitsForTheProgramToAppear) {
    RegisterFakes();
    Load();
    ASSERT_TRUE(CLocalizer().Load());
    fake_ipm::FakeIpmProgram& program = install(options());
    platform::ScopedClock clock(platform::ClockMode::Manual);
    // Has to be scripted before Launch. The program shows up after three launch ticks, at least 3
    // * 400 = 1200 ms on the manual clock.
    program.answer_launch(3);
    const uint64_t start = platform::Clock::now_ms();
    bool launched = false;
    uint64_t ended = 0;
    {
        // The driver lives only in this block. The end time is read inside it because the other
        // thread may keep moving the clock until the destructor has joined it.
        ClockDriver driver(program);
        launched = CIpmLink::Launch();
        ended = platform::Clock::now_ms();
    }
    EXPECT_TRUE(launched);
    EXPECT_TRUE(program.running());
    EXPECT_GE(ended - start, 3 * 400u);
    EXPECT_LT(ended - start, 40000u);
    const auto launches = responder_records(platform::responder_kind::kWinExec);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].text, program.ipm_path()) << "the program file as named, nothing added";
    // The launch may destroy its status dialog or only hide it; both count as gone. "#32770" is
    // the window class of standard dialogs.
    EXPECT_EQ(platform::FindWindowA("#32770", nullptr) == nullptr ||
                  !platform::IsWindowVisible(platform::FindWindowA("#32770", nullptr)),
              true)
        << "the status window is gone";
    // Running already: no second start.
    EXPECT_TRUE(CIpmLink::Launch());
    EXPECT_EQ(responder_records(platform::responder_kind::kWinExec).size(), 1u);
}

TEST_F(IpmLinkTest, LaunchGivesUpAfterFortySeconds) {
    RegisterFakes();
    Load();
    fake_ipm::FakeIpmProgram& program = install(options());
    platform::ScopedClock clock(platform::ClockMode::Manual);
    // With -1 the program never appears, so only the time limit can end the wait.
    program.answer_launch(-1);
    const uint64_t start = platform::Clock::now_ms();
    // Starts as true, so the check for false can't pass on the initial value.
    bool launched = true;
    uint64_t ended = 0;
    {
        ClockDriver driver(program);
        launched = CIpmLink::Launch();
        ended = platform::Clock::now_ms();
    }
    EXPECT_FALSE(launched);
    EXPECT_GE(ended - start, 40000u);
    // Forty seconds are 100 steps of 400 ms. The extra second leaves room for two more steps
    // between reaching the limit and reading the clock.
    EXPECT_LT(ended - start, 41000u);
    EXPECT_FALSE(program.running());
}

TEST_F(IpmLinkTest, AFailedStartEndsAtOnce) {
    // The program isn't told to answer, so WinExec reports a failure; it signals success only with
    // values above 31. Launch then returns without waiting and needs no clock driver.
    install(options());
    EXPECT_FALSE(CIpmLink::Launch());  // the stub answers 2 unless scripted
    EXPECT_EQ(responder_records(platform::responder_kind::kWinExec).size(), 1u);
}

TEST_F(IpmLinkTest, VersionsCompareByTheirNumbers) {
    // Major and minor are compared as separate whole numbers, so "3.10" is above "3.9". A version
    // without a minor part, "5", is settled by its major, and "x4.2" doesn't count as 4.2.
    const std::tuple<const char*, int, int, bool> cases[] = {
        {"3.9", 3, 10, false}, {"3.10", 3, 10, true}, {"10.0", 3, 10, true}, {"4.2", 4, 2, true},
        {"4.10", 4, 2, true},  {"4.1", 4, 2, false},  {"0.0", 4, 2, false},  {"x4.2", 4, 2, false},
        {"5", 4, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ipm_link::version_at_least(std::get<0>(c), std::get<1>(c), std::get<2>(c)), std::get<3>(c))
            << std::get<0>(c);
    ASSERT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_version", "4.25"));
    // GetVersion gives a decimal number, in which 4.10 would fall below 4.2. Checks against a
    // minimum therefore go through the comparison by parts, where 4.25 has minor 25.
    EXPECT_DOUBLE_EQ(CIpmLink::GetVersion(), 4.25);
    EXPECT_TRUE(CIpmLink::IsVersionAtLeast(4, 2));
}

// The host's texts: pointers to its own memory, read at most 259 characters.
std::string g_folder_answer;
short folder_host(int code, void** answer) {
    // Returning 0 means the question isn't answered, and the caller's pointer is left as it was.
    if (code != 10)
        return 0;
    *answer = const_cast<char*>(g_folder_answer.c_str());
    return 1;
}

TEST_F(IpmLinkTest, AHostFolderIsReadAtMost259CharactersAndClosed) {
    // A backslash is added unless the text already ends in a separator of either kind. The 300
    // characters are cut to 259 first, so that result is 260 long.
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/inbox", "/tmp/inbox\\"},
        {"/tmp/inbox/", "/tmp/inbox/"},
        {std::string(300, 'a'), std::string(259, 'a') + "\\"},
    };
    for (const auto& c : cases) {
        // The answer is set before the callback is handed over, because SetHostCallback puts its
        // questions right away.
        g_folder_answer = c.first;
        CIpmLink::SetHostCallback(&folder_host);
        EXPECT_EQ(CIpmLink::GetTempFolder(), c.second);
    }
}

// A host that answers every question and notes which it was asked.
std::vector<int> g_codes_asked;
uint32_t g_host_value = 0;
// The answers are static because the caller gets only pointers to them and may read them after the
// return. What a pointer leads to depends on the code: text for 10 and 13, a 16-bit number for 11,
// a 32-bit one for 14.
short recording_host(int code, void** answer) {
    static char folder[] = "/tmp/host done";
    static int16_t mode = 7;
    g_codes_asked.push_back(code);
    switch (code) {
    case 10:
    case 13: *answer = folder; return 1;
    case 11: *answer = &mode; return 1;
    case 14: *answer = &g_host_value; return 1;
    default: return 0;
    }
}

TEST_F(IpmLinkTest, TheDestinationIsAskedOfTheHostOnlyAboveValue255) {
    struct Case {
        uint32_t value;
        std::vector<int> asked;
        bool host_destination;
    };
    // Code 13 comes last because the answer to 14 decides whether it is asked: 255 isn't enough,
    // 256 is. The row 0x10000 shows that the whole 32-bit value counts, as its low 16 bits are 0.
    const Case cases[] = {
        {0, {10, 11, 14}, false},
        {255, {10, 11, 14}, false},
        {256, {10, 11, 14, 13}, true},
        {0x10000, {10, 11, 14, 13}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Clears what the previous row's host supplied; otherwise a destination from an earlier
        // answer could still be in force.
        CIpmLink::Reset();
        g_codes_asked.clear();
        g_host_value = c.value;
        CIpmLink::SetHostCallback(&recording_host);
        // Compared straight after the callback is set, so the questions must be asked there and
        // not at the first use of an answer.
        EXPECT_EQ(g_codes_asked, c.asked);
        EXPECT_EQ(CIpmLink::GetHostValue(), c.value);
        EXPECT_EQ(CIpmLink::GetHostMode(), 7);
        EXPECT_EQ(CIpmLink::GetDestinationFolder() == "/tmp/host done\\", c.host_destination)
            << CIpmLink::GetDestinationFolder();
    }
}

}  // namespace
}  // namespace twain_test
