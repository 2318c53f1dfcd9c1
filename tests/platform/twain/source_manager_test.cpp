// The source manager against fake source libraries: listing, opening,
// forwarding, status, and notices delivered on the host's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/twain/dsm_fixture.h"

namespace dsm_test {
namespace {

std::vector<fake_source::Call> calls_with(TW_UINT16 dat, TW_UINT16 msg) {
    std::vector<fake_source::Call> found;
    for (const auto& c : recorded_calls())
        if (c.dat == dat && c.msg == msg)
            found.push_back(c);
    return found;
}

TEST_F(DsmTest, ListsSourceFilesOfTheFolderInOrder) {
    struct ListCase {
        std::vector<std::string> files;
        std::vector<std::string> names;
    };
    const ListCase cases[] = {
        {{"Beta.ds", "Alpha.ds", "notes.txt", "Gamma.DS"}, {"Fake Alpha", "Fake Beta", "Fake Gamma"}},
        {{"Beta.ds", "libVentora.so", "libOther.so"}, {"Fake libVentora", "Fake Beta"}},
        // The same product twice (an installed copy) is listed once.
        {{"Alpha.ds", "Alpha.x.ds"}, {"Fake Alpha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files.front() << " and " << c.files.size() - 1 << " more");
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        for (const auto& file : c.files)
            install(file);
        EXPECT_EQ(listed_names(), c.names);
    }
}

TEST_F(DsmTest, ListingAsksEachIdentityWithTheHostAsOriginAndUnloads) {
    install("Alpha.ds");
    install("Beta.ds");
    ASSERT_EQ(listed_names().size(), 2u);
    const auto asked = calls_with(DAT_IDENTITY, MSG_GET);
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& c : asked) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(c.origin_null);
        EXPECT_EQ(c.origin_id, m_host.Id);
        EXPECT_STREQ(c.origin_product, "dsm-test-host");
        EXPECT_EQ(c.dg, TW_UINT32{DG_CONTROL});
    }
    EXPECT_FALSE(is_loaded(m_folder + "Alpha.ds"));
    EXPECT_FALSE(is_loaded(m_folder + "Beta.ds"));
}

TEST_F(DsmTest, ListingEndsWithEndOfList) {
    install("Alpha.ds");
    TW_IDENTITY identity{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Fake Alpha");
    EXPECT_STREQ(identity.Manufacturer, "Fake Works");
    EXPECT_EQ(identity.Version.MajorNum, 2);
    EXPECT_EQ(identity.Version.MinorNum, 7);
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity), TWRC_ENDOFLIST);
}

TEST_F(DsmTest, EmptyFolderHasNoSources) {
    install("readme.txt");
    TW_IDENTITY identity{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_NODS);
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_NODS);
    EXPECT_EQ(open("", identity), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_NODS);
}

TEST_F(DsmTest, StatusIsReadOnceThenCleared) {
    TW_IDENTITY identity{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_SEQERROR);
    EXPECT_EQ(manager_condition(), TWCC_SUCCESS);
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IMAGEINFO, MSG_GET, &identity), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_BADPROTOCOL);
}

TEST_F(DsmTest, DefaultIsOwnSourceElseFirstByName) {
    install("Beta.ds");
    install("Alpha.ds");
    TW_IDENTITY identity{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Fake Alpha");
    install("libVentora.so");
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Fake libVentora");
    // Reading the default never opens it.
    EXPECT_TRUE(calls_with(DAT_IDENTITY, MSG_OPENDS).empty());
}

TEST_F(DsmTest, OpenAssignsAnIdAndHandsItToTheSource) {
    install("Alpha.ds");
    install("Beta.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Beta", source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductName, "Fake Beta");
    EXPECT_NE(source.Id, 0u);
    EXPECT_NE(source.Id, m_host.Id);
    EXPECT_TRUE(is_loaded(m_folder + "Beta.ds"));
    EXPECT_FALSE(is_loaded(m_folder + "Alpha.ds"));

    const auto opened = calls_with(DAT_IDENTITY, MSG_OPENDS);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_STREQ(opened[0].file, "Beta.ds");
    EXPECT_EQ(opened[0].origin_id, m_host.Id);
    EXPECT_EQ(opened[0].data_identity_id, source.Id);

    TW_IDENTITY second{};
    ASSERT_EQ(open("Fake Alpha", second), TWRC_SUCCESS);
    EXPECT_NE(second.Id, source.Id);
}

TEST_F(DsmTest, OpenWithoutNameTakesTheDefault) {
    install("Beta.ds");
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("", source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductName, "Fake Alpha");
}

TEST_F(DsmTest, OpenOfUnknownOrBusySourceFails) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    EXPECT_EQ(open("Fake Nobody", source), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_NODS);
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    TW_IDENTITY again{};
    EXPECT_EQ(open("Fake Alpha", again), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(calls_with(DAT_IDENTITY, MSG_OPENDS).size(), 1u);
}

TEST_F(DsmTest, RefusedOpenReportsTheSourcesConditionAndUnloads) {
    install("Refuse.ds");
    TW_IDENTITY source{};
    EXPECT_EQ(open("Fake Refuse", source), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), fake_source::kRefusalCondition);
    EXPECT_FALSE(is_loaded(m_folder + "Refuse.ds"));
}

TEST_F(DsmTest, ExplicitPathOpensASourceOutsideTheFolder) {
    install("Alpha.ds");
    const std::string outside = install_outside("Remote.ds");
    EXPECT_EQ(listed_names(), std::vector<std::string>{"Fake Alpha"});
    TW_IDENTITY source{};
    EXPECT_EQ(open("Fake Remote", source), TWRC_FAILURE);

    setenv("VENTORA_DS_PATH", outside.c_str(), 1);
    TW_IDENTITY identity{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_STREQ(identity.ProductName, "Fake Remote");
    ASSERT_EQ(open("", source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductName, "Fake Remote");
    EXPECT_TRUE(is_loaded(outside));
    // A listed source is still found by name.
    TW_IDENTITY listed{};
    ASSERT_EQ(open("Fake Alpha", listed), TWRC_SUCCESS);
}

TEST_F(DsmTest, EntryPointGoesOnlyToVersionTwoSources) {
    struct EntryCase {
        const char* file;
        const char* product;
        size_t entry_points;
    };
    const EntryCase cases[] = {{"Alpha.ds", "Fake Alpha", 0}, {"Two.ds", "Fake Two", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        clear_recorded_calls();
        install(c.file);
        TW_IDENTITY source{};
        ASSERT_EQ(open(c.product, source), TWRC_SUCCESS);
        const auto calls = recorded_calls();
        const auto entry = std::find_if(calls.begin(), calls.end(),
                                        [](const auto& call) { return call.dat == DAT_ENTRYPOINT; });
        const auto opening = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
            return call.dat == DAT_IDENTITY && call.msg == MSG_OPENDS;
        });
        EXPECT_EQ(static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                                    [](const auto& call) { return call.dat == DAT_ENTRYPOINT; })),
                  c.entry_points);
        if (c.entry_points != 0) {
            EXPECT_EQ(entry->msg, MSG_SET);
            EXPECT_LT(entry - calls.begin(), opening - calls.begin());
        }
    }
}

TEST_F(DsmTest, TripletsReachTheSourceWithTheHostAsOrigin) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    struct ForwardCase {
        TW_UINT32 dg;
        TW_UINT16 dat;
        TW_UINT16 msg;
    };
    const ForwardCase cases[] = {
        {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET},
        {DG_CONTROL, DAT_CUSTOMBASE, MSG_CUSTOMBASE + 9},
    };
    unsigned char payload[64] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DAT " << c.dat << " MSG " << c.msg);
        clear_recorded_calls();
        call(&source, c.dg, c.dat, c.msg, payload);
        const auto calls = recorded_calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].origin_id, m_host.Id);
        EXPECT_STREQ(calls[0].origin_product, "dsm-test-host");
        EXPECT_EQ(calls[0].dg, c.dg);
        EXPECT_EQ(calls[0].dat, c.dat);
        EXPECT_EQ(calls[0].msg, c.msg);
        EXPECT_EQ(calls[0].data, static_cast<const void*>(payload));
    }
}

TEST_F(DsmTest, UnknownDestinationIsRefused) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    TW_IDENTITY stranger = source;
    stranger.Id = source.Id + 100;
    TW_CAPABILITY capability{};
    clear_recorded_calls();
    EXPECT_EQ(call(&stranger, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_BADDEST);
    EXPECT_TRUE(recorded_calls().empty());
}

TEST_F(DsmTest, CloseManagerWaitsForItsSources) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_SEQERROR);
    ASSERT_EQ(close(source), TWRC_SUCCESS);
    EXPECT_EQ(calls_with(DAT_IDENTITY, MSG_CLOSEDS).size(), 1u);
    EXPECT_FALSE(is_loaded(m_folder + "Alpha.ds"));
}

TEST_F(DsmTest, CallsBeforeOpeningTheManagerFail) {
    TW_IDENTITY stranger{};
    std::strcpy(stranger.ProductName, "stranger");
    TW_IDENTITY identity{};
    EXPECT_EQ(m_dsm(&stranger, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_FAILURE);
    EXPECT_EQ(m_dsm(nullptr, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(m_dsm(&m_host, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(manager_condition(), TWCC_SEQERROR);
}

TEST_F(DsmTest, NoticeReachesTheRegisteredCallbackAtOnce) {
    struct CallbackCase {
        const char* name;
        bool per_source;  // registered with the source as destination
        TW_UINT16 trigger;
        TW_UINT16 notice;
    };
    const CallbackCase cases[] = {
        {"host-wide", false, fake_source::kSendXferReady, MSG_XFERREADY},
        {"per source", true, fake_source::kSendCloseRequest, MSG_CLOSEDSREQ},
    };
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        register_callback(c.per_source ? &source : nullptr);
        ASSERT_EQ(call(&source, DG_CONTROL, DAT_CUSTOMBASE, c.trigger, nullptr), TWRC_SUCCESS);
        const auto notices = received();
        ASSERT_EQ(notices.size(), ++expected);
        EXPECT_EQ(notices.back().origin_id, source.Id);
        EXPECT_EQ(notices.back().dest_id, m_host.Id);
        EXPECT_EQ(notices.back().dg, TW_UINT32{DG_CONTROL});
        EXPECT_EQ(notices.back().dat, DAT_NULL);
        EXPECT_EQ(notices.back().msg, c.notice);
        EXPECT_TRUE(notices.back().on_test_thread);
        const auto log = notice_log();
        EXPECT_EQ(log.route, platform::dsm::kRouteCallback);
        EXPECT_EQ(log.message, c.notice);
        EXPECT_EQ(log.source_id, source.Id);
        EXPECT_TRUE(log.sent_on_host_thread);
        EXPECT_TRUE(log.delivered_on_host_thread);
    }
}

TEST_F(DsmTest, TheSourceLearnsOfTheCallbackRegistration) {
    enum class When { kPerSource, kHostWideAfterOpen, kHostWideBeforeOpen };
    struct RegistrationCase {
        const char* name;
        When when;
    };
    const RegistrationCase cases[] = {
        {"per source", When::kPerSource},
        {"host-wide after the open", When::kHostWideAfterOpen},
        {"host-wide before the open", When::kHostWideBeforeOpen},
    };
    install("Alpha.ds");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A manager of its own for each case: a host-wide callback stays.
        ASSERT_EQ(m_dsm(&m_host, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
        m_host.Id = 0;
        ASSERT_EQ(m_dsm(&m_host, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
        clear_recorded_calls();
        if (c.when == When::kHostWideBeforeOpen)
            register_callback(nullptr);
        TW_IDENTITY source{};
        ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
        if (c.when != When::kHostWideBeforeOpen)
            register_callback(c.when == When::kPerSource ? &source : nullptr);

        const auto calls = recorded_calls();
        const auto opened = std::find_if(calls.begin(), calls.end(), [](const fake_source::Call& call) {
            return call.dat == DAT_IDENTITY && call.msg == MSG_OPENDS;
        });
        ASSERT_NE(opened, calls.end());
        const auto told = std::find_if(opened, calls.end(), [](const fake_source::Call& call) {
            return call.dg == DG_CONTROL && call.dat == DAT_CALLBACK && call.msg == MSG_REGISTER_CALLBACK;
        });
        ASSERT_NE(told, calls.end()) << "the source never heard of the callback after its open";
        EXPECT_EQ(told->origin_id, m_host.Id);
        EXPECT_NE(told->data, nullptr);
        EXPECT_EQ(calls_with(DAT_CALLBACK, MSG_REGISTER_CALLBACK).size(), 1u);
        ASSERT_EQ(close(source), TWRC_SUCCESS);
    }
}

TEST_F(DsmTest, WithoutCallbackTheNoticeWaitsForProcessEvent) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_CUSTOMBASE, fake_source::kSendXferReady, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(notice_log().delivered, 0u);

    unsigned char message_record[48] = {};
    TW_EVENT event{message_record, MSG_NULL};
    clear_recorded_calls();
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
    // The source saw the event first.
    EXPECT_EQ(calls_with(DAT_EVENT, MSG_PROCESSEVENT).size(), 1u);
    const auto log = notice_log();
    EXPECT_EQ(log.delivered, 1u);
    EXPECT_EQ(log.route, platform::dsm::kRouteProcessEvent);
    EXPECT_TRUE(log.delivered_on_host_thread);

    event.TWMessage = MSG_NULL;
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL);
    EXPECT_TRUE(received().empty());
}

TEST_F(DsmTest, NoticesFromUnknownSendersOrOfOtherKindsAreRefused) {
    install("Alpha.ds");
    TW_IDENTITY source{};
    ASSERT_EQ(open("Fake Alpha", source), TWRC_SUCCESS);
    TW_IDENTITY stranger = source;
    stranger.Id = source.Id + 50;
    EXPECT_EQ(m_dsm(&stranger, &m_host, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), TWRC_FAILURE);
    EXPECT_EQ(m_dsm(&source, &m_host, DG_CONTROL, DAT_NULL, MSG_ENABLEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(notice_log().delivered, 0u);
    unsigned char message_record[48] = {};
    TW_EVENT event{message_record, MSG_NULL};
    EXPECT_EQ(call(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
}

TEST_F(DsmTest, ManagerOffersItsEntryPointAndCallocMemory) {
    TW_ENTRYPOINT entry{};
    ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry), TWRC_SUCCESS);
    // The record is packed: copy its fields out before comparing them.
    const TW_UINT32 size = entry.Size;
    const DSMENTRYPROC entry_point = entry.DSM_Entry;
    EXPECT_EQ(size, sizeof(TW_ENTRYPOINT));
    EXPECT_EQ(entry_point, m_dsm);
    TW_HANDLE block = entry.DSM_MemAllocate(37);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(entry.DSM_MemLock(block), block);
    const auto* bytes = static_cast<unsigned char*>(block);
    EXPECT_TRUE(std::all_of(bytes, bytes + 37, [](unsigned char b) { return b == 0; }));
    entry.DSM_MemUnlock(block);
    std::free(block);  // plain calloc memory: the host may free it itself
    EXPECT_NE(m_host.SupportedGroups & DF_DSM2, 0u);
}

}  // namespace
}  // namespace dsm_test
