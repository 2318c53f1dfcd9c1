// The General page against a scripted device module: a scanner in use is
// not opened, a module that cannot be bound gives the busy message and the
// cached capabilities, a scanner that never gets ready gives up at its
// bound on the clock, and fixed-width texts are shown each on its own.
#include "netshare/ui/general_page.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "interfaces/device_module.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "tests/netshare/ui/page_test_support.h"

namespace netshare_ui_test {
namespace {

using namespace netshare;

// The fake entries are registered under this stem, and SetUp uses the same stem for the
// placeholder file libPageChip.so and for PageChip.dll in the ini. Keep the three in step, or the
// page ends up with no module to bind.
constexpr char kModuleName[] = "PageChip";
constexpr char kBusyText[] = "The scanner is busy. Please try again later.";

// What the fake module answers and what it was asked.
struct FakeScanner {
    // Zero means the open succeeded. A failure case sets 5 here to have the open refused.
    int32_t create_status = 0;
    uint8_t ready_byte = 1;  // 0: never ready
    int32_t caps_status = 0;
    ScannerCapabilities caps{};
    int creations = 0;
    int releases = 0;
    int status_queries = 0;
    int caps_reads = 0;
};
// The module entries are plain function pointers with no context argument, so their script and
// counters have to live in a global. SetUp resets it before each test.
FakeScanner g_fake;

// The handle is written and the call counted even when create_status reports a failure, so the
// tests can expect a release to match a refused open too.
int32_t fake_create(uint32_t* handle, ScannerListRecord*) {
    ++g_fake.creations;
    *handle = 41;
    return g_fake.create_status;
}
int32_t fake_release(uint32_t*) {
    ++g_fake.releases;
    return 0;
}
// The record is filled before the status is returned, so a call that reports an error still leaves
// sample values in the caller's buffer. The last failure case depends on this.
int32_t fake_caps(uint32_t, ScannerCapabilities* caps) {
    ++g_fake.caps_reads;
    *caps = g_fake.caps;
    return g_fake.caps_status;
}
// Query 3 with room for at least one byte is the one that gets the ready byte. Other queries
// return success and leave the buffer untouched, and the length is not updated in either case.
int32_t fake_status(uint32_t, uint32_t query, uint8_t* out, uint32_t* length) {
    ++g_fake.status_queries;
    if (query == 3 && *length >= 1)
        *out = g_fake.ready_byte;
    return 0;
}

// The two resolutions are held in hundreds: 12 and 24 must appear on the page as "1200/2400". The
// flatbed sizes appear as they stand, "850/1169".
ScannerCapabilities sample_caps() {
    ScannerCapabilities caps{};
    caps.FlatbedWidth = 850;
    caps.FlatbedLength = 1169;
    caps.MaxOpticalResX = 12;
    caps.MaxOpticalResY = 24;
    // Vendor, product and revision run into one another, as INQUIRY has them.
    std::memcpy(caps.VendorId, "NELOCORP", 8);
    // Exactly 16 characters are copied, without a terminating zero. A reader that looks for a zero
    // instead of stopping at the field's size would run on into the revision and show "LUMORA 525
    // PRO X1.00".
    std::memcpy(caps.ProductId, "LUMORA 525 PRO X", 16);
    std::memcpy(caps.ProductRevision, "1.00", 4);
    return caps;
}

class GeneralPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The global outlives each test, so the counters start again here. The capabilities must
        // be set after this line, because the reset zeroes them.
        g_fake = FakeScanner{};
        g_fake.caps = sample_caps();
        ASSERT_TRUE(m_folder.write_file("libPageChip.so", "placeholder"));
        ASSERT_TRUE(m_folder.write_file("NeloModules.ini", "[SCSI]\nLLMODULE =PageChip.dll\n"));
        bind_entries(true);
        {
            std::lock_guard<std::mutex> lock(m_state.lock);
            // This entry sits at index 0, the index open_page passes, and its id equals
            // selected_scanner_id. The "in use" case puts the same id into session_scanner_id.
            m_state.scanners.push_back(test_scanner("Lumora 525", "4242", {}));
            m_state.selected_scanner_id = "4242";
        }
        m_listing.ConnectionType = QV_CONNECTION_SCSI;
    }
    void TearDown() override {
        platform::unregister_fake_module(kModuleName);
        PageTest::TearDown();
    }
    // Without the status entry the module cannot be bound.
    static void bind_entries(bool with_status) {
        // The casts drop all type checking, so the signatures of the fakes must be kept equal to
        // what the page's module loader calls.
        std::vector<platform::FakeEntry> entries = {
            {"QVdCreateScannerObject", reinterpret_cast<void*>(&fake_create)},
            {"QVdReleaseScannerObject", reinterpret_cast<void*>(&fake_release)},
            {"QVdGetScannerCapabilities", reinterpret_cast<void*>(&fake_caps)},
        };
        // The test that passes false runs after SetUp has already registered all four entries, so
        // it relies on this second registration replacing the first.
        if (with_status)
            entries.push_back({"QVdGetStatus", reinterpret_cast<void*>(&fake_status)});
        platform::register_fake_module(kModuleName, entries);
    }
    // Hands the page all its inputs before Create, so a test has to arrange m_state, m_listing and
    // g_fake before calling this. The creation is checked with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    HWND open_page() {
        m_page.SetListingRecord(m_listing);
        m_page.SetScannerRecord(0);
        m_page.SetScanners(m_state);
        m_page.SetIdTexts(m_state);
        m_page.SetCapabilitiesCache(m_state);
        m_page.SetReadyBound(2000);
        EXPECT_TRUE(m_page.Create(kGeneralPageTemplate, &m_host));
        m_page.ShowWindow(SW_SHOW);
        pump();
        return m_page.GetSafeHwnd();
    }
    struct Shown {
        std::string model, maker, area, resolution, id, name;
    };
    // The result is built by position, so the order of the control ids must follow the order of
    // Shown's members. The ids are not ascending: 1015 holds the scanner id and comes after 1017.
    Shown shown() {
        const HWND page = m_page.GetSafeHwnd();
        return {item_text(page, 1011), item_text(page, 1014), item_text(page, 1016),
                item_text(page, 1017), item_text(page, 1015), item_text(page, 1018)};
    }

    ScannerListRecord m_listing{};
    CGeneralPage m_page;
};

TEST_F(GeneralPageTest, ShowsWhatTheModuleReportsEachFixedTextAlone) {
    const HWND page = open_page();
    const Shown s = shown();
    EXPECT_EQ(s.model, "LUMORA 525 PRO X");
    EXPECT_EQ(s.maker, "NELOCORP");
    EXPECT_EQ(s.area, "850/1169");
    EXPECT_EQ(s.resolution, "1200/2400");
    EXPECT_EQ(s.id, "4242");
    EXPECT_EQ(s.name, "Lumora 525");
    // The revision field holds "1.00", but the page is expected to show its first three
    // characters.
    EXPECT_EQ(item_text(page, 1012), "V 1.0");
    EXPECT_EQ(item_text(page, 1020), "Model:");
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(g_fake.creations, 1 + 1);  // the loader's probe, then the page's own
    EXPECT_EQ(g_fake.releases, g_fake.creations);
    // The loader's probe opens and releases the scanner without reading capabilities, so a single
    // read belongs to the page.
    EXPECT_EQ(g_fake.caps_reads, 1);
}

// Each case: how the module and the state are set, then what the page shows
// and whether the busy message came.
struct FailureCase {
    const char* name;
    // Called with m_state.lock already held, so an arrange function must not take that lock
    // itself; std::mutex cannot be locked twice by one thread. It may also change g_fake.
    std::function<void(netshare::SharedState&, ScannerListRecord&)> arrange;
    bool busy;
    const char* model;
    const char* area;
    int creations;  // by the page, beyond the loader's probe; -1 none at all
    bool module_missing = false;
};

class GeneralPageFailures : public GeneralPageTest, public ::testing::WithParamInterface<int> {};

// The values differ from sample_caps on purpose of telling the sources apart: "11/22" can have
// come from the cache alone, "850/1169" from the module alone.
ScannerCapabilities cached_caps() {
    ScannerCapabilities caps{};
    std::memcpy(caps.ProductId, "CACHED MODEL 16C", 16);
    caps.FlatbedWidth = 11;
    caps.FlatbedLength = 22;
    return caps;
}

// In the first three cases the module is not even probed, hence -1. In the last one fake_caps
// fills the record and then returns -6, so the module's values are shown together with the busy
// message.
const FailureCase kFailures[] = {
    {"in use by a client session",
     [](netshare::SharedState& s, ScannerListRecord&) { s.session_scanner_id = "4242"; }, false, "", "0/0", -1},
    {"no scanner selected", [](netshare::SharedState&, ScannerListRecord& r) { r.ConnectionType = 0; }, false, "",
     "0/0", -1},
    {"the module file is missing, the cache is shown",
     [](netshare::SharedState& s, ScannerListRecord&) { s.capabilities = cached_caps(); }, true, "CACHED MODEL 16C",
     "11/22", -1, true},
    {"the scanner cannot be opened",
     [](netshare::SharedState&, ScannerListRecord&) { g_fake.create_status = 5; }, true, "", "0/0", 1},
    {"the capabilities cannot be read",
     [](netshare::SharedState&, ScannerListRecord&) { g_fake.caps_status = -6; }, true, "LUMORA 525 PRO X",
     "850/1169", 1},
};

// The arrangement is made before open_page, since the page takes its inputs there. Comparing the
// whole list of box texts also catches a second busy message.
TEST_P(GeneralPageFailures, ShowWhatTheRecordHolds) {
    const FailureCase& c = kFailures[GetParam()];
    SCOPED_TRACE(c.name);
    {
        std::lock_guard<std::mutex> lock(m_state.lock);
        c.arrange(m_state, m_listing);
    }
    // Overwrites the ini from SetUp so that it names a module for which no file was written.
    if (c.module_missing)
        ASSERT_TRUE(m_folder.write_file("NeloModules.ini", "[SCSI]\nLLMODULE =Absent.dll\n"));
    open_page();
    const Shown s = shown();
    EXPECT_EQ(s.model, c.model);
    EXPECT_EQ(s.area, c.area);
    EXPECT_EQ(box_texts(), c.busy ? std::vector<std::string>{kBusyText} : std::vector<std::string>{});
    // For a scanner that cannot be opened the count is 1 + 1 = 2, the probe and the page's
    // attempt, and both must be released.
    if (c.creations >= 0) {
        EXPECT_EQ(g_fake.creations, 1 + c.creations);
        EXPECT_EQ(g_fake.releases, g_fake.creations);
    } else {
        EXPECT_EQ(g_fake.creations, 0);
    }
}

// The range is half open and gives 0 to 4, one index for each entry of kFailures. A case added to
// the table does not run until the end is raised.
INSTANTIATE_TEST_SUITE_P(Cases, GeneralPageFailures, ::testing::Range(0, 5));

// Here the ini and the placeholder file are both in order and the missing status entry alone
// prevents the binding, unlike the case with the absent file.
TEST_F(GeneralPageTest, AModuleWithoutAnEntryGivesTheCache) {
    bind_entries(false);
    {
        std::lock_guard<std::mutex> lock(m_state.lock);
        m_state.capabilities = cached_caps();
    }
    open_page();
    EXPECT_EQ(shown().model, "CACHED MODEL 16C");
    EXPECT_EQ(box_texts(), std::vector<std::string>{kBusyText});
}

TEST_F(GeneralPageTest, AScannerNeverReadyGivesUpAtTheBoundAndTheWindowAnswers) {
    platform::ScopedClock clock(platform::ClockMode::Automatic);
    g_fake.ready_byte = 0;
    // Read after the scoped clock is in place, so that both ends of the measured wait come from
    // the same clock.
    const uint64_t start = platform::Clock::now_ms();
    const HWND page = open_page();
    const uint64_t waited = platform::Clock::now_ms() - start;
    EXPECT_GE(waited, 2000u);
    EXPECT_LT(waited, 2000u + 1000u);
    // At least two queries show that the page polls for readiness instead of asking once and then
    // sleeping until the bound.
    EXPECT_GE(g_fake.status_queries, 2);
    EXPECT_EQ(g_fake.caps_reads, 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{kBusyText});
    EXPECT_EQ(g_fake.releases, g_fake.creations);
    // No cached capabilities were set in this test, so giving up leaves the model empty.
    EXPECT_EQ(shown().model, "");
    // The page goes on answering: a posted text change is applied.
    platform::PostMessageA(platform::GetDlgItem(page, 1011), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after"));
    pump();
    EXPECT_EQ(item_text(page, 1011), "after");
}

// One scanner was added, so index 7 finds no record and the name and id stay empty, while the
// model still comes from the module. The setters are called by hand because open_page would set
// the index back to 0.
TEST_F(GeneralPageTest, AScannerIndexOutsideTheArrayShowsNoRecord) {
    m_page.SetScannerRecord(7);
    m_page.SetListingRecord(m_listing);
    m_page.SetScanners(m_state);
    m_page.SetReadyBound(2000);
    ASSERT_TRUE(m_page.Create(kGeneralPageTemplate, &m_host));
    EXPECT_EQ(shown().name, "");
    EXPECT_EQ(shown().id, "");
    EXPECT_EQ(shown().model, "LUMORA 525 PRO X");
}

// The settings dialog around the page: Escape on the page must not reach
// its Cancel.
class OuterDialog : public platform::CDialog {
public:
    OuterDialog() : CDialog(168, nullptr) {}
    int cancels = 0;
    // Counts without calling the base class, so the dialog is not ended and can be used for both
    // halves of the test.
    void OnCancel() override { ++cancels; }
};

TEST_F(GeneralPageTest, EscapeOnThePageEndsNothing) {
    OuterDialog outer;
    ASSERT_TRUE(outer.Create(168, nullptr));
    outer.ShowWindow(SW_SHOW);
    // With no connection type the page leaves the module alone, which keeps busy boxes out of a
    // test about keys.
    m_listing.ConnectionType = 0;
    m_page.SetListingRecord(m_listing);
    ASSERT_TRUE(m_page.Create(kGeneralPageTemplate, &outer));
    m_page.ShowWindow(SW_SHOW);
    platform::SetFocus(m_page.GetSafeHwnd());
    platform::inject_key(VK_ESCAPE);
    pump();
    EXPECT_TRUE(platform::IsWindowVisible(m_page.GetSafeHwnd()));
    EXPECT_EQ(outer.cancels, 0);
    // The same key on the outer dialog itself does cancel it.
    platform::SetFocus(outer.GetSafeHwnd());
    platform::inject_key(VK_ESCAPE);
    pump();
    // This second half proves that the injected key does reach a dialog, so the zero above is not
    // just a lost key press.
    EXPECT_EQ(outer.cancels, 1);
}

}  // namespace
}  // namespace netshare_ui_test
