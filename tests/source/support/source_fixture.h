// A loaded data source in a private system folder, with a fake engine and a
// fake source manager that records the notices it is sent.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/twain.h"
#include "platform/win/library.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"

namespace twain_test {

struct Notice {
    TW_UINT16 message;
    std::thread::id thread;
};

// What the fakes saw and answer; one per test, reset in SetUp.
struct FakeWorld {
    std::mutex lock;
    std::vector<Notice> notices;
    int engine_init_status = 0;
    int engine_choose_status = 0;
    int engine_choose_calls = 0;
    int engine_release_scanner_calls = 0;
    int scanners_listed = 0;  // records the fake chooser returns
};
FakeWorld& world();

// Room for any record a triplet may read or write.
union TripletPayload {
    TW_IDENTITY identity;
    TW_USERINTERFACE ui;
    TW_PENDINGXFERS pending;
    TW_STATUS status;
    TW_EVENT event;
    TW_CAPABILITY capability;
    TW_IMAGEINFO info;
    TW_IMAGEMEMXFER memory;
    char bytes[1024];
};

class SourceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the fakes; `with_manager` false leaves TWAIN_32 missing.
    void RegisterFakes(bool with_manager = true, bool with_chooser = false);
    void Load();
    void Unload();

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 Open();
    TW_UINT16 Enable(TW_BOOL show_ui);
    TW_UINT16 Condition();  // DAT_STATUS MSG_GET
    std::vector<Notice> Notices();

    twain::CScannerSource& Source() { return *GetScannerSource(); }

    std::unique_ptr<platform::TempSystemFolder> m_folder;
    TW_IDENTITY m_app{};
    TW_IDENTITY m_given{};  // the identity the manager gives the source at MSG_OPENDS
    bool m_loaded = false;
};

// The responder's records of one kind, in order.
std::vector<platform::ResponderRecord> responder_records(const std::string& kind);

void set_identity(TW_IDENTITY& id, const char* manufacturer, const char* family, const char* product);

}  // namespace twain_test
