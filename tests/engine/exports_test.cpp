// The engine's seventeen exports: what each answers without an engine and
// without a scanner, and that the deliverable exports exactly them.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "engine/module_binding.h"
#include "interfaces/engine.h"
#include "interfaces/scanner_capabilities.h"
#include "interfaces/status.h"
#include "tests/engine/fake_modules.h"

extern "C" {
// C linkage keeps these names unmangled, so they are the same names the symbol listing at the end
// of the file is compared with.
int32_t QVeInitEngine(void);
int32_t QVeReleaseEngine(void);
int32_t QVeChooseScanner(ScannerListRecord*);
int32_t QVeReleaseScanner(void);
int32_t QVeScan(ScanBatchHeader*);
int32_t QVeScanAsync(ScanBatchHeader*, EngineNotifyProc, int32_t);
int32_t QVePreview(PreviewRequest*);
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeStopScan(void);
int32_t QVeGetStatus(int32_t, uint8_t*, uint32_t*);
int32_t QVeSetStatus(int32_t, void*, int32_t);
int32_t QVeGetScannerCapabilities(ScannerCapabilities*);
int32_t QVeGetEngineInfo(void);
int32_t QVeProcessImage(int32_t, ScanJob*);
int32_t QVeGenerateScanFrameList(const char*, int32_t, FrameEntry*, int16_t*);
int32_t QVeScanProof(ScanBatchEntry*);
int32_t QVeRegisterNotification(DeviceNotifyProc);
}

namespace {

// The full list of names the deliverable may export. It is compared as a set, so the order is
// free, but adding or dropping an export means changing it here too.
const char* const kExports[] = {
    "QVeInitEngine",      "QVeReleaseEngine", "QVeChooseScanner",  "QVeReleaseScanner",
    "QVeScan",            "QVeScanAsync",     "QVePreview",        "QVePreviewAsync",
    "QVeStopScan",        "QVeGetStatus",     "QVeSetStatus",      "QVeGetScannerCapabilities",
    "QVeGetEngineInfo",   "QVeProcessImage",  "QVeGenerateScanFrameList", "QVeScanProof",
    "QVeRegisterNotification",
};

// std::function lets lambdas that capture the fixture and lambdas that capture nothing sit in one
// table.
struct ExportCall {
    const char* name;
    std::function<int32_t()> call;
};

class EngineExports : public fakes::FakeSystem {
protected:
    // Scanner and engine go before the base class unregisters the fake modules, because the engine
    // may still call into them while it releases. Without either, the calls just answer an error
    // that is ignored here.
    void TearDown() override {
        QVeReleaseScanner();
        QVeReleaseEngine();
        FakeSystem::TearDown();
    }
    ScannerListRecord m_record = fakes::scsi_record();
    ScannerCapabilities m_caps{};
    ScanBatchHeader m_header{};
    ScanBatchEntry m_entry{};
    PreviewRequest m_request{};
    ScanJob m_job{};
    uint8_t m_out = 0;
    // The status buffer is the single byte m_out, so the length starts at 1.
    uint32_t m_length = 1;
    int16_t m_count = 0;
    // Sixteen of the seventeen exports with the plainest arguments. The lambdas point at the
    // fixture's members, so the vector must not outlive the fixture.
    std::vector<ExportCall> every_call_but_init() {
        return {
            {"ReleaseEngine", [] { return QVeReleaseEngine(); }},
            {"ChooseScanner", [this] { return QVeChooseScanner(&m_record); }},
            {"ReleaseScanner", [] { return QVeReleaseScanner(); }},
            {"Scan", [this] { return QVeScan(&m_header); }},
            {"ScanAsync", [this] { return QVeScanAsync(&m_header, nullptr, 0); }},
            {"Preview", [this] { return QVePreview(&m_request); }},
            {"PreviewAsync", [this] { return QVePreviewAsync(&m_request, nullptr, 0); }},
            {"StopScan", [] { return QVeStopScan(); }},
            {"GetStatus", [this] { return QVeGetStatus(3, &m_out, &m_length); }},
            {"SetStatus", [] { return QVeSetStatus(1, nullptr, 0); }},
            {"GetScannerCapabilities", [this] { return QVeGetScannerCapabilities(&m_caps); }},
            {"GetEngineInfo", [] { return QVeGetEngineInfo(); }},
            {"ProcessImage", [this] { return QVeProcessImage(10, &m_job); }},
            {"GenerateScanFrameList", [this] { return QVeGenerateScanFrameList("x", 1, nullptr, &m_count); }},
            {"ScanProof", [this] { return QVeScanProof(&m_entry); }},
            {"RegisterNotification", [] { return QVeRegisterNotification(nullptr); }},
        };
    }
};

TEST_F(EngineExports, EveryExportButInitAnswersFiveWithoutAnEngine) {
    // The first round runs before this test makes an engine, the second after one was made and
    // released, which shows that the release leaves nothing behind that the exports would take for
    // an engine.
    for (int round = 0; round < 2; ++round) {
        for (const ExportCall& c : every_call_but_init())
            EXPECT_EQ(c.call(), QVE_NO_ENGINE) << c.name << " round " << round;
        // Once an engine has come and gone, the same again.
        ASSERT_EQ(QVeInitEngine(), status::kOk);
        ASSERT_EQ(QVeReleaseEngine(), status::kOk);
    }
}

TEST_F(EngineExports, WithoutAScannerTheDeviceCallsAnswerMinusOne) {
    ASSERT_EQ(QVeInitEngine(), status::kOk);
    // A second init while an engine exists is accepted as well.
    EXPECT_EQ(QVeInitEngine(), status::kOk);
    EXPECT_EQ(QVeGetStatus(3, &m_out, &m_length), QVE_NO_SCANNER);
    EXPECT_EQ(QVeSetStatus(1, nullptr, 0), QVE_NO_SCANNER);
    EXPECT_EQ(QVeGetScannerCapabilities(&m_caps), QVE_NO_SCANNER);
    EXPECT_EQ(QVeRegisterNotification(nullptr), QVE_NO_SCANNER);
    EXPECT_EQ(QVePreviewAsync(&m_request, nullptr, 0), QVE_NO_SCANNER);
    EXPECT_EQ(QVeScanAsync(&m_header, nullptr, 0), QVE_NO_SCANNER);
    EXPECT_EQ(QVeScanProof(&m_entry), QVE_NO_SCANNER);
    // This export answers unsupported, not QVE_NO_SCANNER, so it doesn't depend on a scanner being
    // chosen.
    EXPECT_EQ(QVeGetEngineInfo(), status::kUnsupportedFunction);
    // Nothing has run yet, so there is nothing to stop.
    EXPECT_EQ(QVeStopScan(), status::kOk);
}

TEST_F(EngineExports, TheStatusCallsPassThroughToTheModule) {
    // Both fakes must be registered before the choice, which binds the device module and needs the
    // image library to succeed.
    fakes::register_device_module("FakeScsi");
    fakes::register_image_library();
    ASSERT_EQ(QVeInitEngine(), status::kOk);
    ASSERT_EQ(QVeChooseScanner(&m_record), status::kOk);
    // The scripted answer is queued after the choice, so no status call made while choosing can
    // use it up. It serves one call; later ones get the fake's default.
    fakes::device().status_script.push_back({status::kDeviceBusy, 0, 1});
    EXPECT_EQ(QVeGetStatus(3, &m_out, &m_length), status::kDeviceBusy);
    // The fake's set_status gives the same fixed answer for any input, and the export hands it on.
    EXPECT_EQ(QVeSetStatus(1, nullptr, 0), status::kUnsupportedFunction);
    // The fake module has no notification entry.
    EXPECT_EQ(QVeRegisterNotification(nullptr), status::kDeviceFailure);
    // The width is changed after the scanner was chosen, so 850 can only come from asking the
    // module again, not from capabilities kept at the choice.
    fakes::device().caps.FlatbedWidth = 850;
    EXPECT_EQ(QVeGetScannerCapabilities(&m_caps), status::kOk);
    EXPECT_EQ(m_caps.FlatbedWidth, 850);
}

TEST(EngineDeliverable, ExportsExactlyTheSeventeenEntries) {
    const std::string path = std::string(VENTORA_SYSTEM_DIR) + "libQVEngine.so";
    // nm lists the dynamic symbols the library defines; those it merely imports are left out.
    const std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type = 0;
        char name[400] = {};
        // A line reads address, type letter, name; the address is skipped and 399 characters leave
        // room for the terminator. T is code and W a weak symbol, so an inline or template
        // function that leaks out of the library fails the test too.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && (type == 'T' || type == 'W'))
            symbols.insert(name);
    }
    // A failing nm is reported here as such, instead of as a set of absent exports.
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(symbols, std::set<std::string>(std::begin(kExports), std::end(kExports)));
}

}  // namespace
