/*
 * Gives the job tests a scanner engine without hardware and a private surrounding for each test.
 * The engine takes its answers from one shared state record and counts its calls there, so a test
 * steers it by writing to that record. The fixture resets the record, loads the texts, and binds
 * the engine and a job environment before the test body runs, then undoes the bindings afterwards.
 * Opening a scanner first stores the capabilities in the shared record and then goes through the
 * scanner model, which asks the bound engine for them.
 */
#include "fake_engine.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/responder.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/text/localizer.h"

namespace jobs_test {
namespace {

class FakeScannerEngine : public ScannerEngine {
public:
    int ChooseScanner(ScannerListRecord* record) override {
        ++engine_state().choose_calls;
        // Keeps the caller's pointer, not a copy, so it is good only while that record lives.
        engine_state().chosen = record;
        return engine_state().choose_status;
    }
    int ReleaseScanner() override {
        ++engine_state().release_calls;
        return 0;
    }
    int GetScannerCapabilities(ScannerCapabilities* capabilities) override {
        // A failure status returns before the output is touched.
        if (engine_state().capabilities_status != 0)
            return engine_state().capabilities_status;
        *capabilities = engine_state().capabilities;
        return 0;
    }
};

// Has static lifetime because the scanner model is handed its address; it holds no data of its
// own, so resetting the shared state is enough between tests.
FakeScannerEngine g_engine;

}  // namespace

FakeEngineState& engine_state() {
    static FakeEngineState state;
    return state;
}

std::vector<std::string> warning_texts() {
    std::vector<std::string> texts;
    for (const auto& record : platform::responder_log())
        if (record.kind == platform::responder_kind::kMessageBox)
            texts.push_back(record.text);
    return texts;
}

ScannerCapabilities make_capabilities(const std::string& product, int optical_hundreds) {
    ScannerCapabilities caps{};
    caps.FlatbedWidth = 850;   // 8.5 inches
    caps.FlatbedLength = 1170; // 11.7 inches
    caps.TransparencyLeft = 3060;
    caps.TransparencyTop = 600;
    caps.TransparencyWidth = 300;
    caps.TransparencyLength = 900;
    caps.FlatbedLengthCopy = 1400;
    caps.FlatbedWidthCopy = 850;
    caps.MaxOpticalResX = static_cast<uint8_t>(optical_hundreds);
    // The vertical resolution is twice the horizontal: 12 gives 12 and 24. Values above 127 would
    // not fit the byte once doubled.
    caps.MaxOpticalResY = static_cast<uint8_t>(optical_hundreds * 2);
    std::memcpy(caps.VendorId, "NELO    ", 8);
    // The field has a fixed width: a longer text is cut, a shorter one leaves the zero bytes from
    // the initialisation.
    std::memcpy(caps.ProductId, product.data(),
                product.size() < sizeof caps.ProductId ? product.size() : sizeof caps.ProductId);
    std::memcpy(caps.ProductRevision, "1.07", 4);
    return caps;
}

void JobsFixture::SetUp() {
    engine_state() = FakeEngineState{};
    m_folder = std::make_unique<platform::TempSystemFolder>();
    m_folder->copy_in(std::string(VENTORA_SOURCE_DIR) + "resources/Tessaro50.loc", "Tessaro50.loc");
    // Needs the text file copied in just before; a failure here ends the set-up and the test body
    // is not run.
    ASSERT_TRUE(CLocalizer().Load());
    // New jobs write into the documents folder; here that is the test's own.
    ::setenv("XDG_DOCUMENTS_DIR", m_folder->path().c_str(), 1);
    CScannerModel::reset_state();
    CScannerModel::set_engine_binding(&g_engine);
    m_environment = jobs::JobEnvironment{};
    // The override points at the member, so a test can change the environment later without
    // registering it again. It must be cleared before the fixture goes away.
    jobs::set_environment_override(&m_environment);
    platform::responder_clear();
}

void JobsFixture::TearDown() {
    jobs::set_environment_override(nullptr);
    CScannerModel::reset_state();
    CScannerModel::set_engine_binding(nullptr);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    m_folder.reset();
}

bool JobsFixture::OpenScanner(const ScannerCapabilities& capabilities, int* failure) {
    engine_state().capabilities = capabilities;
    CScannerModel model;
    model.SetChosenScanner(&m_record);
    model.SetScannerChosen(TRUE);
    int status = 0;
    const bool opened = model.OpenChosenScanner(&status) == 1;
    // Written on success too, so the caller may read it either way.
    if (failure != nullptr)
        *failure = status;
    return opened;
}

void JobsFixture::SetEnvironment(const jobs::JobEnvironment& environment) {
    m_environment = environment;
}

}  // namespace jobs_test
