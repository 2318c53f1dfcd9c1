// SCSI generic: the result mapping, a command through a fake SG_IO
// descriptor, and the listing of type-6 nodes in a sysfs tree.
#include "platform/sti/sg_backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "platform/win/temp_system_folder.h"

namespace {

struct MapCase {
    const char* name;
    uint8_t status;        // SCSI status byte
    uint16_t host_status;
    uint16_t driver_status;
    int resid;
    uint32_t expected;
};

TEST(SgBackend, ResultsMapToTransportStatuses) {
    const MapCase cases[] = {
        {"good", 0x00, 0, 0, 0, 0x01},
        {"residual", 0x00, 0, 0, 17, 0x12},
        {"busy", 0x08, 0, 0, 0, 0x05},
        {"no connect", 0x00, 0x01, 0, 0, 0x0A},
        {"time-out", 0x00, 0x03, 0, 0, 0x0A},
        {"check condition", 0x02, 0, 0, 0, 0x84},
        {"driver sense", 0x00, 0, 0x08, 0, 0x84},
        {"reservation conflict", 0x18, 0, 0, 0, 0x04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sg_io_hdr_t h;
        std::memset(&h, 0, sizeof h);
        h.status = c.status;
        h.host_status = c.host_status;
        h.driver_status = c.driver_status;
        h.resid = c.resid;
        EXPECT_EQ(sti::map_sg_result(h), c.expected);
    }
}

// The fake device behind the descriptor: records the request and answers
// with a short read and, for TEST UNIT READY, a check condition.
struct FakeDevice {
    int fd = -1;
    sg_io_hdr_t last{};
    uint8_t cdb[16]{};
    int calls = 0;
};
FakeDevice g_fake;

int fake_ioctl(int fd, unsigned long request, void* argument) {
    if (fd != g_fake.fd)
        return -1;
    if (request == SG_GET_SCSI_ID) {
        auto* id = static_cast<struct sg_scsi_id*>(argument);
        id->channel = 3;
        id->scsi_id = 5;
        id->lun = 1;
        return 0;
    }
    if (request != SG_IO)
        return -1;
    auto* h = static_cast<sg_io_hdr_t*>(argument);
    ++g_fake.calls;
    g_fake.last = *h;
    std::memcpy(g_fake.cdb, h->cmdp, h->cmd_len);
    if (h->cmdp[0] == 0x00) {
        h->status = 0x02;
        h->driver_status = 0x08;
        const uint8_t sense[18] = {0x70, 0, 0x06, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x29, 0x00};
        std::memcpy(h->sbp, sense, sizeof sense);
        h->sb_len_wr = sizeof sense;
        return 0;
    }
    if (h->dxfer_direction == SG_DXFER_FROM_DEV) {
        std::memset(h->dxferp, 0x5A, h->dxfer_len - 3);
        h->resid = 3;
    }
    return 0;
}

class SgBackendCommand : public testing::Test {
protected:
    void SetUp() override {
        g_fake = FakeDevice{};
        g_fake.fd = 1234;
        sti::set_sg_ioctl(fake_ioctl);
    }
    void TearDown() override { sti::set_sg_ioctl(nullptr); }
};

TEST_F(SgBackendCommand, ReadGoesFromDeviceAndShortTailIsZeroed) {
    uint8_t cdb[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 10, 0};
    uint8_t data[10];
    std::memset(data, 0xEE, sizeof data);
    ScsiCommandBlock block{cdb, 10, data, 10, 0, {}};
    EXPECT_TRUE(sti::run_sg_command(g_fake.fd, block, 1500));
    EXPECT_EQ(block.Status, QV_SCSI_STATUS_DATA_OVERRUN);
    EXPECT_EQ(g_fake.last.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(g_fake.last.cmd_len, 10);
    EXPECT_EQ(g_fake.last.dxfer_len, 10u);
    EXPECT_EQ(g_fake.last.mx_sb_len, QV_SCSI_SENSE_LENGTH);
    EXPECT_EQ(g_fake.last.timeout, 1500u);
    EXPECT_EQ(data[6], 0x5A);
    EXPECT_EQ(data[7], 0x00);
    EXPECT_EQ(data[9], 0x00);
}

TEST_F(SgBackendCommand, WritesGoToDeviceAndCheckConditionCarriesSense) {
    uint8_t window[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, 4, 0};
    uint8_t list[4] = {1, 2, 3, 4};
    ScsiCommandBlock write{window, 10, list, 4, 0, {}};
    EXPECT_TRUE(sti::run_sg_command(g_fake.fd, write));
    EXPECT_EQ(g_fake.last.dxfer_direction, SG_DXFER_TO_DEV);

    uint8_t tur[6] = {0, 0, 0, 0, 0, 0};
    ScsiCommandBlock check{tur, 6, nullptr, 0, 0, {}};
    EXPECT_TRUE(sti::run_sg_command(g_fake.fd, check));
    EXPECT_EQ(g_fake.last.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(check.Status, QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID);
    EXPECT_EQ(check.SenseData[2], 0x06);
    EXPECT_EQ(check.SenseData[12], 0x29);
}

TEST_F(SgBackendCommand, FailedIoctlIsASelectionTimeoutAndAddressComesFromScsiId) {
    uint8_t tur[6] = {0, 0, 0, 0, 0, 0};
    ScsiCommandBlock block{tur, 6, nullptr, 0, 0, {}};
    EXPECT_FALSE(sti::run_sg_command(999, block));
    EXPECT_EQ(block.Status, QV_SCSI_STATUS_SELECTION_TIMEOUT);
    uint8_t path = 0, target = 0, lun = 0;
    ASSERT_TRUE(sti::sg_scsi_address(g_fake.fd, path, target, lun));
    EXPECT_EQ(path, 3);
    EXPECT_EQ(target, 5);
    EXPECT_EQ(lun, 1);
    EXPECT_FALSE(sti::sg_scsi_address(999, path, target, lun));
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path) << text << "\n";
}

TEST(SgBackendListing, OnlyTypeSixNodesAreScanners) {
    platform::TempSystemFolder folder;
    const std::string root = folder.scratch_path() + "sys";
    for (const char* node : {"sg0", "sg2", "sg11"}) {
        const std::string dir = root + "/class/scsi_generic/" + node + "/device";
        ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
    }
    write_text(root + "/class/scsi_generic/sg0/device/type", "0");  // a disk
    write_text(root + "/class/scsi_generic/sg2/device/type", "6");
    write_text(root + "/class/scsi_generic/sg2/device/vendor", "NELO    ");
    write_text(root + "/class/scsi_generic/sg2/device/model", "LUMORA 800      ");
    write_text(root + "/class/scsi_generic/sg11/device/type", "6");
    const auto nodes = sti::list_sg_scanners(root);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].device_path, "/dev/sg2");
    EXPECT_EQ(nodes[0].vendor, "NELO");
    EXPECT_EQ(nodes[0].model, "LUMORA 800");
    EXPECT_EQ(nodes[1].index, 11);
    EXPECT_NE(sti::sg_scan_report(root).find("2 scanner"), std::string::npos);
}

TEST(SgBackendListing, ThisMachineHasNoScannerAndSaysSo) {
    EXPECT_TRUE(sti::list_sg_scanners("/sys").empty());
    EXPECT_EQ(sti::sg_scan_report("/sys"), "SCSI generic: no scanner (no /dev/sg* node of SCSI type 6)");
}

}  // namespace
