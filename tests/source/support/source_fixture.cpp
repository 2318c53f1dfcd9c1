/*
 * Puts plain functions in place of the source manager, the engine and the scanner chooser,
 * registers them under the module names, and drives the loaded data source through Call(). The
 * fakes have no object of their own, so they share the state in world(), which the tests set and
 * read. A test registers its fakes, then calls Load(), then sends triplets with Open(), Enable()
 * or Call(). TearDown() unloads the data source while the fakes are still registered.
 */
#include "source_fixture.h"

#include <stdlib.h>

#include "interfaces/scanner_capabilities.h"
#include "interfaces/scanner_list.h"
#include "fake_engine.h"
#include "source/twain/protocol/window_policy.h"

namespace twain_test {
namespace {

// Only DG_CONTROL / DAT_NULL messages are noted, together with the thread that sent them; they may
// come from a thread other than the test's, hence the lock. Everything else is answered with
// success and leaves no trace.
TW_UINT16 fake_dsm_entry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
    if (dg == DG_CONTROL && dat == DAT_NULL) {
        std::lock_guard<std::mutex> guard(world().lock);
        world().notices.push_back({msg, std::this_thread::get_id()});
    }
    return TWRC_SUCCESS;
}

int32_t fake_init_engine() { return world().engine_init_status; }
int32_t fake_release_engine() {
    // The engine lets go of its threads when it is released.
    fake_engine_stop();
    join_fake_engine(10000);
    return 0;
}
int32_t fake_choose_scanner(ScannerListRecord*) {
    ++world().engine_choose_calls;
    return world().engine_choose_status;
}
int32_t fake_release_scanner() {
    ++world().engine_release_scanner_calls;
    return 0;
}
int32_t fake_stop_scan() { return fake_engine_stop(); }
int32_t fake_get_scanner_capabilities(ScannerCapabilities*) { return 0; }

// Static storage, so the list outlives the call that hands it out and its release has nothing to
// free. There is room for two, so scanners_listed must not exceed 2.
ScannerListRecord g_records[2];

int32_t fake_get_scanner_list(ScannerListFilter*, ScannerListRecord** list, int16_t* count) {
    // With no scanners the count is 0 and the caller's list pointer is left untouched.
    if (world().scanners_listed == 0) {
        *count = 0;
        return 0;
    }
    // Only the first record is filled in, so with two scanners listed the second is all zeros.
    std::memset(g_records, 0, sizeof g_records);
    g_records[0].ConnectionType = QV_CONNECTION_SCSI;
    std::strcpy(g_records[0].VendorText, "NELO");
    std::strcpy(g_records[0].ProductText, "LUMORA 525");
    *list = g_records;
    *count = static_cast<int16_t>(world().scanners_listed);
    return 0;
}
int32_t fake_release_scanner_list(ScannerListRecord**) { return 0; }

}  // namespace

FakeWorld& world() {
    // Built on first use and kept for the whole process, so values carry over from test to test
    // until SetUp() resets them.
    static FakeWorld state;
    return state;
}

std::vector<platform::ResponderRecord> responder_records(const std::string& kind) {
    std::vector<platform::ResponderRecord> out;
    for (const auto& r : platform::responder_log())
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

// Copies at most one byte less than each field holds and never writes the last byte. The identity
// must therefore be zeroed beforehand, or a long name would lack its terminator.
void set_identity(TW_IDENTITY& id, const char* manufacturer, const char* family, const char* product) {
    std::strncpy(id.Manufacturer, manufacturer, sizeof id.Manufacturer - 1);
    std::strncpy(id.ProductFamily, family, sizeof id.ProductFamily - 1);
    std::strncpy(id.ProductName, product, sizeof id.ProductName - 1);
}

void SourceFixture::SetUp() {
    // The tests drive the windows that ShowUI TRUE makes, with no one to see them.
    setenv(twain::kHeadlessWindowsVariable, "1", 1);
    {
        std::lock_guard<std::mutex> guard(world().lock);
        world().notices.clear();
    }
    // Each answer and counter is put back by hand; a field added to FakeWorld needs its own line
    // here.
    world().engine_init_status = 0;
    world().engine_choose_status = 0;
    world().engine_choose_calls = 0;
    world().engine_release_scanner_calls = 0;
    world().scanners_listed = 0;
    reset_fake_engine();
    m_folder = std::make_unique<platform::TempSystemFolder>();
    m_folder->copy_in(std::string(VENTORA_SOURCE_DIR) + "resources/Tessaro50.loc", "Tessaro50.loc");
    platform::responder_clear();
    m_app = TW_IDENTITY{};
    m_app.Id = 7;
    set_identity(m_app, "Test Maker", "Test Family", "Test Host");
    m_given = TW_IDENTITY{};
    m_given.Id = 42;
    set_identity(m_given, "NELO Data Systems Inc.", "Scanner Data Source", "Tessaro V5.0");
}

// The order matters: the data source goes first, while the fakes it may call are still registered,
// and its folder goes after that. All three module names are unregistered, whichever of them the
// test used.
void SourceFixture::TearDown() {
    Unload();
    reset_fake_engine();
    for (const char* name : {"TWAIN_32", "QVEngine", "QVLocalChooser"})
        platform::unregister_fake_module(name);
    m_folder.reset();
    unsetenv(twain::kHeadlessWindowsVariable);
}

void SourceFixture::RegisterFakes(bool with_manager, bool with_chooser) {
    if (with_manager)
        platform::register_fake_module("TWAIN_32", {{"DSM_Entry", reinterpret_cast<void*>(&fake_dsm_entry)}});
    std::vector<platform::FakeEntry> engine{
        {"QVeInitEngine", reinterpret_cast<void*>(&fake_init_engine)},
        {"QVeReleaseEngine", reinterpret_cast<void*>(&fake_release_engine)},
        {"QVeChooseScanner", reinterpret_cast<void*>(&fake_choose_scanner)},
        {"QVeReleaseScanner", reinterpret_cast<void*>(&fake_release_scanner)},
        {"QVeStopScan", reinterpret_cast<void*>(&fake_stop_scan)},
        {"QVeGetScannerCapabilities", reinterpret_cast<void*>(&fake_get_scanner_capabilities)}};
    // The scanning and preview entries come from the fake engine itself; the list above covers
    // only the calls answered in this file.
    for (const platform::FakeEntry& entry : fake_engine_scan_entries())
        engine.push_back(entry);
    platform::register_fake_module("QVEngine", engine);
    if (with_chooser)
        platform::register_fake_module(
            "QVLocalChooser", {{"QVcGetScannerList", reinterpret_cast<void*>(&fake_get_scanner_list)},
                               {"QVcReleaseScannerList", reinterpret_cast<void*>(&fake_release_scanner_list)}});
}

void SourceFixture::Load() {
    ASSERT_FALSE(m_loaded);
    // What the test installed is all the data source may find; from here
    // the system folder is only read.
    m_folder->seal();
    // A failed assertion leaves only this function, not the test body. m_loaded then stays false,
    // so TearDown() does not unload what never loaded.
    ASSERT_TRUE(ventora_module_load(nullptr));
    m_loaded = true;
}

void SourceFixture::Unload() {
    if (!m_loaded)
        return;
    ventora_module_unload();
    m_loaded = false;
}

TW_UINT16 SourceFixture::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return Source().Dispatch(&m_app, dg, dat, msg, data);
}

TW_UINT16 SourceFixture::Open() {
    // A copy is passed, so whatever the call writes into the identity leaves m_given as it was.
    TW_IDENTITY given = m_given;
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &given);
}

TW_UINT16 SourceFixture::Enable(TW_BOOL show_ui) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = show_ui;
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 SourceFixture::Condition() {
    // Zeroed first, so a call that fills nothing in yields condition code 0 besides the failed
    // expectation.
    TW_STATUS status{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
}

std::vector<Notice> SourceFixture::Notices() {
    // The copy is made under the lock, so the caller can walk it while further notices arrive.
    std::lock_guard<std::mutex> guard(world().lock);
    return world().notices;
}

}  // namespace twain_test
