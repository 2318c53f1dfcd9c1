// The road of an image from the engine's threads to the host: memory, native
// and file transfers of the same scan, a batch of three jobs, and every way
// a transfer can be cut short, each ending in bounded time.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fake_engine.h"
#include "interfaces/engine.h"
#include "platform/win/clock.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"
#include "source/control/file_format_binding.h"
#include "source/control/transfer_block.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job_persistence.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// A small asymmetric frame: 1212 x 600 units at 100 dpi (the preview's
// resolution) gives 100 pixels of 50 lines.
constexpr int kFrameRight = 1212;
constexpr int kFrameBottom = 600;
constexpr uint32_t kWidth = 100;
constexpr uint32_t kLines = 50;

// One answer of a memory transfer. The code is kept beside the record because TWRC_SUCCESS and
// TWRC_XFERDONE both come with rows that must be copied.
struct Strip {
    TW_UINT16 rc;
    TW_IMAGEMEMXFER record;
};

// Leaves each test with an open source and one RGB job of 100 by 50 pixels, not yet enabled. Tests
// change that job or add others before they start a scan.
class ImageTransfer : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes(true, true);
        world().scanners_listed = 1;
        Load();
        // Must come before the job is set up, since the lines below go through the control window.
        // A fatal failure here ends SetUp, and the test body is then not run.
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        Control().SetOperatorType(QPreferences::kOperatorFullControl);
        Job().SetScanRect(0, 0, kFrameRight, kFrameBottom);
        Job().SetScanMode(job_ids::kModeRgb);
        // Comes after the frame and the mode are set. Tests that later choose another mode for
        // this job, such as grey or CMYK, call it again in the same order.
        Job().BuildScanJob(0);
    }

    QVgVentoraControl& Control() { return *GetControlWindow(); }
    // Looks the current job up on every call, so the result changes once a test selects another
    // job, adds one or loads a list. Do not keep the reference across such a step.
    CJob& Job() { return *Control().GetCurrentJob(); }

    // A wrong return code is recorded without ending the test, and the caller then gets whatever
    // was filled in, zeros at first. Several tests drop the result and call this only because a
    // host asks for the image info before it transfers.
    TW_IMAGEINFO Info(TW_UINT16 expected = TWRC_SUCCESS) {
        TW_IMAGEINFO info{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), expected);
        return info;
    }

    // Asks for one strip into the caller's buffer. The record points into that buffer, so its rows
    // must be used before the next Read with the same buffer overwrites them.
    Strip Read(std::vector<uint8_t>& buffer) {
        Strip strip{};
        // The host owns the memory and TheMem is a plain pointer, not a handle to be locked.
        strip.record.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.record.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        strip.record.Memory.TheMem = buffer.data();
        strip.rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip.record);
        return strip;
    }

    // Every strip of one image, placed by its offsets.
    std::vector<uint8_t> ReceiveByMemory(size_t buffer_bytes, uint32_t row_bytes, uint32_t lines,
                                         int* strips = nullptr) {
        // Starts as zeros, so a line that no strip covers stays zero instead of holding stray
        // values when the image is compared.
        std::vector<uint8_t> image(static_cast<size_t>(row_bytes) * lines, 0);
        std::vector<uint8_t> buffer(buffer_bytes);
        // The cap turns an endless run of TWRC_SUCCESS into a failure. It counts strips, not time,
        // so it does not cut short a single Read that blocks.
        for (int n = 0; n < 10000; ++n) {
            const Strip strip = Read(buffer);
            if (strip.rc != TWRC_SUCCESS && strip.rc != TWRC_XFERDONE) {
                ADD_FAILURE() << "strip " << n << " answered " << strip.rc;
                return image;
            }
            // The copy below steps through the buffer by row_bytes, so a strip with another row
            // length would be taken apart wrongly. This check names that cause before the image
            // comparison fails.
            EXPECT_EQ(strip.record.BytesPerRow, row_bytes);
            for (uint32_t r = 0; r < strip.record.Rows; ++r) {
                const uint32_t y = strip.record.YOffset + r;
                // Rows past the expected height are dropped, because copying them would write
                // beyond the end of the image.
                if (y < lines)
                    std::copy_n(buffer.begin() + static_cast<long>(r) * row_bytes, row_bytes,
                                image.begin() + static_cast<long>(y) * row_bytes);
            }
            // The finished image looks the same however it was cut into strips, so only this count
            // lets a caller check the cutting.
            if (strips != nullptr)
                ++*strips;
            // Tested after the copy because the strip that ends the image carries rows too.
            // Returning earlier would lose the last lines.
            if (strip.rc == TWRC_XFERDONE)
                return image;
        }
        ADD_FAILURE() << "the image never ended";
        return image;
    }

    // Rebuilds the bytes the fake engine makes for one entry of a batch. Here x counts bytes, not
    // pixels: an RGB row of 100 pixels runs from 0 to 299. The entry number matters, since it
    // selects which image of the batch is meant.
    std::vector<uint8_t> Expected(int entry, uint32_t row_bytes, uint32_t lines) {
        std::vector<uint8_t> image(static_cast<size_t>(row_bytes) * lines);
        for (uint32_t y = 0; y < lines; ++y)
            for (uint32_t x = 0; x < row_bytes; ++x)
                image[static_cast<size_t>(y) * row_bytes + x] = fake_pixel_byte(entry, y, x);
        return image;
    }

    // Rows of a packed 24-bit DIB, top-down and red first.
    static std::vector<uint8_t> RowsOfDib(const uint8_t* dib, uint32_t width, uint32_t lines) {
        const uint32_t header = 40;
        // DIB rows are padded to a multiple of four bytes. 100 pixels take 300 bytes and need no
        // padding, while 101 pixels would take 303 and be stored as 304.
        const uint32_t stride = (width * 3 + 3) / 4 * 4;
        std::vector<uint8_t> rows(static_cast<size_t>(width) * 3 * lines);
        for (uint32_t y = 0; y < lines; ++y) {
            const uint8_t* in = dib + header + static_cast<size_t>(lines - 1 - y) * stride;
            for (uint32_t x = 0; x < width; ++x) {
                // DIB pixels are stored blue, green, red; swapping the outer two bytes gives the
                // order of the memory transfer.
                rows[(static_cast<size_t>(y) * width + x) * 3] = in[3 * x + 2];
                rows[(static_cast<size_t>(y) * width + x) * 3 + 1] = in[3 * x + 1];
                rows[(static_cast<size_t>(y) * width + x) * 3 + 2] = in[3 * x];
            }
        }
        return rows;
    }

    // Ends the current image and reports how many are still pending. The count is written whatever
    // the return code, and it starts at 0, so check the code before taking 0 to mean that no image
    // is left.
    TW_UINT16 EndXfer(TW_UINT16* count) {
        TW_PENDINGXFERS pending{};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        *count = pending.Count;
        return rc;
    }

    // Time a cut-short transfer may take before the test calls it hung.
    static constexpr auto kBound = std::chrono::seconds(5);
};

TEST_F(ImageTransfer, MemoryTransferDeliversEveryLineInOrder) {
    // 50 lines in chunks of 7 make seven full chunks and a last one of a single line, so both a
    // full and a short chunk are covered.
    fake_scan_script().lines_per_chunk = 7;
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    // Without the interface, Enable starts the scan itself and the image is on offer when the call
    // returns.
    ASSERT_EQ(Source().GetState(), twain::kStateXferReady);
    const TW_IMAGEINFO info = Info();
    EXPECT_EQ(info.ImageWidth, static_cast<TW_INT32>(kWidth));
    EXPECT_EQ(info.ImageLength, static_cast<TW_INT32>(kLines));
    EXPECT_EQ(info.SamplesPerPixel, 3);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.XResolution.Whole, 100);

    // 1000 bytes hold 3 lines of 300 bytes: strips never cross a chunk, so
    // a chunk of 7 lines comes as 3 + 3 + 1.
    int strips = 0;
    const std::vector<uint8_t> image = ReceiveByMemory(1000, kWidth * 3, kLines, &strips);
    EXPECT_EQ(image, Expected(0, kWidth * 3, kLines));
    // Seven full chunks give three strips each and the last line gives one: 7 * 3 + 1 = 22.
    EXPECT_EQ(strips, 7 * 3 + 1);
    TW_UINT16 count = 99;
    EXPECT_EQ(EndXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // Ending the last image takes the source back to enabled, not to closed, so the host could
    // scan again.
    EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
    EXPECT_TRUE(join_fake_engine(5000));
}

TEST_F(ImageTransfer, ScanCommandOfAnEnabledInterfaceOffersTheImage) {
    // With the interface asked for, no scan starts yet. The job is switched to grey after
    // enabling, and the image info further down must show grey, which proves that the command
    // scans the job as it stands at that moment.
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    Job().SetScanRect(0, 0, kFrameRight, kFrameBottom);
    Job().SetScanMode(job_ids::kModeGrey);
    Job().BuildScanJob(0);
    EXPECT_EQ(Control().DispatchCommand(1042), 1);  // a plain setting is handled too
    ASSERT_EQ(Control().DispatchCommand(6932), 1);
    // The notice comes from the engine's thread through the host's events.
    MSG message{};
    TW_EVENT event{};
    event.pEvent = &message;
    // The wait is bounded, so a notice that never arrives fails the state check after the loop
    // instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (Source().GetState() != twain::kStateXferReady && std::chrono::steady_clock::now() < deadline)
        Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    ASSERT_EQ(Source().GetState(), twain::kStateXferReady);
    EXPECT_EQ(Info().PixelType, TWPT_GRAY);
    EXPECT_EQ(ReceiveByMemory(65535, kWidth, kLines), Expected(0, kWidth, kLines));
}

TEST_F(ImageTransfer, ChunkBeforeImageInfoIsKept) {
    // One chunk holds all 50 lines, so if it were lost nothing would follow to fill the image.
    fake_scan_script().lines_per_chunk = 50;
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    // The engine's only chunk is waiting before the host asks anything.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // Only looks at the event and takes nothing from the hand-over, so the chunk is still there
    // for the host's first Read.
    while (!control::GetTransferHandOver().data_ready_event().is_set() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Tells an engine that never delivered apart from a deadline that ran out just as the chunk
    // came.
    ASSERT_TRUE(control::GetTransferHandOver().data_ready_event().is_set());
    Info();
    const std::vector<uint8_t> image = ReceiveByMemory(65535, kWidth * 3, kLines);
    EXPECT_EQ(image, Expected(0, kWidth * 3, kLines));
}

TEST_F(ImageTransfer, MemoryNativeAndFileTransfersGiveTheSamePixels) {
    const std::vector<uint8_t> expected = Expected(0, kWidth * 3, kLines);
    TW_UINT16 count = 0;

    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    Info();
    EXPECT_EQ(ReceiveByMemory(65535, kWidth * 3, kLines), expected);
    ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    // The batch must be over before the next Enable, so that each of the three scans starts with
    // no earlier one still running.
    ASSERT_TRUE(Control().WaitForBatchEnd(5000));

    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    Info();
    TW_HANDLE dib = nullptr;
    // The native transfer hands over the whole image in one call, so its first answer is already
    // TWRC_XFERDONE.
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    ASSERT_NE(dib, nullptr);
    const auto* bits = static_cast<const uint8_t*>(platform::GlobalLock(dib));
    EXPECT_EQ(RowsOfDib(bits, kWidth, kLines), expected);
    platform::GlobalUnlock(dib);
    // The handle belongs to the host once the transfer is done, so the test frees it.
    platform::GlobalFree(dib);
    // Handing over the image does not end the transfer. The source stays in this state until
    // MSG_ENDXFER.
    EXPECT_EQ(Source().GetState(), twain::kStateTransferring);
    ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    ASSERT_TRUE(Control().WaitForBatchEnd(5000));

    const std::string target = m_folder->scratch_path() + "host copy.bmp";
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", target.c_str());
    setup.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    Info();
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    std::ifstream in(target, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the two headers of a BMP, 14 for the file and 40 for the bitmap. The check must
    // be fatal, because the rows below are read through a bare pointer into this vector.
    ASSERT_GT(file.size(), 54u);
    // Skipping the 14-byte file header leaves the same layout as the native transfer's DIB.
    EXPECT_EQ(RowsOfDib(file.data() + 14, kWidth, kLines), expected);
}

// Colour, grey and line art, saved as a job-list file and loaded back,
// scanned as a plain batch and as a merged one (the fake scanner scans one
// frame per pass): the merged entry goes first, to the transfer file, and
// the host receives the three jobs' images only.
TEST_F(ImageTransfer, BatchOfThreeJobsFromAJobListReachesTheHostInOrder) {
    // first_job_entry is the engine's entry number of the first job. In the merged batch entry 0
    // is the merged scan, so job i is entry 1 + i and its expected pixels are made from that
    // number.
    struct Kind { const char* name; int scan_type; int entries; int first_job_entry; };
    const Kind kinds[] = {
        {"plain", QPreferences::kScanTypeMultiple, 3, 0},
        {"merged", QPreferences::kScanTypeBatch, 4, 1},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Clears what the fake engine recorded in the previous round, so the entry count and paths
        // below belong to this batch alone.
        reset_fake_engine();
        Control().SetScanType(kind.scan_type);
        struct Wanted { int mode; TW_INT16 pixel_type; uint32_t row_bytes; TW_INT32 width; };
        const Wanted wanted[] = {
            {job_ids::kModeRgb, TWPT_RGB, kWidth * 3, static_cast<TW_INT32>(kWidth)},
            {job_ids::kModeGrey, TWPT_GRAY, kWidth, static_cast<TW_INT32>(kWidth)},
            // 100 pixels are 13 bytes, cut to 12 whole 32-bit words' bytes: 96 pixels.
            {job_ids::kModeLineArt, TWPT_BW, 12, 96},
        };
        const std::string list_file = m_folder->scratch_path() + "three.twn";
        {
            // The list lives only inside this block, so the jobs scanned afterwards can come only
            // from the file.
            CJobList list;
            for (const Wanted& w : wanted) {
                auto job = std::make_unique<CJob>();
                job->SetScanRect(0, 0, kFrameRight, kFrameBottom);
                job->SetScanMode(w.mode);
                job->SetJobPath(m_folder->scratch_path());
                list.Add(std::move(job));
            }
            SaveJobListFile(list_file, list, TRUE);
        }
        Control().LoadJobList(list_file, TRUE);
        // Exactly three, in the second round too: loading replaces the jobs already in the list
        // instead of adding to them.
        ASSERT_EQ(Control().GetJobList()->GetCount(), 3);

        ASSERT_EQ(Enable(0), TWRC_SUCCESS);
        EXPECT_EQ(fake_engine_entry_count(), kind.entries);
        const std::vector<std::string> paths = fake_engine_paths();
        ASSERT_EQ(paths.size(), static_cast<size_t>(kind.entries));
        for (const std::string& path : paths)
            EXPECT_EQ(path, TransferFilePath());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(Source().GetState(), twain::kStateXferReady);
            const TW_IMAGEINFO info = Info();
            EXPECT_EQ(info.PixelType, wanted[i].pixel_type);
            EXPECT_EQ(info.ImageWidth, wanted[i].width);
            EXPECT_EQ(ReceiveByMemory(65535, wanted[i].row_bytes, kLines),
                      Expected(kind.first_job_entry + i, wanted[i].row_bytes, kLines));
            TW_UINT16 count = 99;
            ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
            // The count goes 2, 1, 0. While it is above 0 the source offers the next image at
            // once, which the state check at the top of the loop relies on.
            EXPECT_EQ(count, 2 - i);
        }
        EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
        EXPECT_TRUE(join_fake_engine(5000));
        EXPECT_TRUE(Control().WaitForBatchEnd(5000));
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    }
}

// A setting made through a capability while its job was current reaches
// the engine's entry for that job, though another job is current when the
// scan starts: a brightness set on a grey job takes effect as the line-art
// threshold once the host makes the job line art.
TEST_F(ImageTransfer, ABrightnessSetThroughTheCapabilityReachesItsJobsEntry) {
    auto second = std::make_unique<CJob>();
    second->SetScanRect(0, 0, kFrameRight, kFrameBottom);
    second->SetScanMode(job_ids::kModeGrey);
    second->BuildScanJob(0);
    // The test relies on Add making the new job current: the capabilities below are meant for it,
    // and nothing else selects it.
    Control().GetJobList()->Add(std::move(second));
    auto set_one = [&](TW_UINT16 cap, TW_UINT16 type, const void* value, size_t bytes) {
        TW_CAPABILITY capability{cap, TWON_ONEVALUE, platform::GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE))};
        auto* one = static_cast<TW_ONEVALUE*>(platform::GlobalLock(capability.hContainer));
        one->ItemType = type;
        // Clears the whole item first, since a 16-bit value fills only two of its four bytes.
        one->Item = 0;
        std::memcpy(&one->Item, value, bytes);
        // Unlocked before the call, because the source gets the handle and has to lock it for
        // itself. The test keeps ownership and frees it afterwards.
        platform::GlobalUnlock(capability.hContainer);
        EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_SUCCESS) << cap;
        platform::GlobalFree(capability.hContainer);
    };
    // 800 of the host's 0..1000 is +60 of the job's -100..100.
    const TW_FIX32 brightness{800, 0};
    set_one(ICAP_BRIGHTNESS, TWTY_FIX32, &brightness, sizeof brightness);
    const TW_UINT16 line_art = TWPT_BW;
    // The order is the point of the test: the brightness is set while the job is still grey, and
    // only then does the job become line art.
    set_one(ICAP_PIXELTYPE, TWTY_UINT16, &line_art, sizeof line_art);
    Control().GetJobList()->SetCurrentByIndex(0);

    ASSERT_EQ(Control().StartScan(), 1);
    const std::vector<ScanJob> records = fake_engine_records();
    ASSERT_EQ(records.size(), 2u);
    // The line-art threshold, a signed 16-bit value in the record's
    // Contrast field.
    auto threshold = [](const ScanJob& record) {
        uint8_t bytes[sizeof(ScanJob)];
        std::memcpy(bytes, &record, sizeof bytes);
        const size_t at = offsetof(ScanJob, Contrast);
        // Puts the low byte first and lets the cast restore the sign: bytes 3C 00 give 60, and C4
        // FF give -60.
        return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    // The first job was current when the scan started but never had the setting, so it must not
    // have picked it up.
    EXPECT_EQ(threshold(records[0]), 0);
    EXPECT_EQ(threshold(records[1]), 60);
    // No host reads these images, so the scan is stopped here instead of being left to wait for a
    // reader.
    Control().StopRunningScan();
    EXPECT_TRUE(join_fake_engine(5000));
    EXPECT_TRUE(Control().WaitForBatchEnd(5000));
}

// Each scan of a job scanned to a file moves it on to its next free name:
// three scans leave three files.
TEST_F(ImageTransfer, AScanToFileJobScannedThreeTimesLeavesThreeFiles) {
    Job().SetScanToFile(1);
    Job().SetJobPath(m_folder->scratch_path());
    std::vector<std::string> written;
    for (int scan = 0; scan < 3; ++scan) {
        SCOPED_TRACE(scan);
        ASSERT_EQ(Control().StartScan(), 1);
        ASSERT_TRUE(join_fake_engine(5000));
        ASSERT_TRUE(Control().WaitForBatchEnd(5000));
        const std::vector<std::string> paths = fake_engine_paths();
        // One path after each scan, without a reset in between: the fake engine reports the latest
        // batch, not a running total.
        ASSERT_EQ(paths.size(), 1u);
        written.push_back(paths[0]);
    }
    EXPECT_EQ(written[0], m_folder->scratch_path() + "Tessaro0.tif");
    EXPECT_EQ(written[1], m_folder->scratch_path() + "Tessaro1.tif");
    EXPECT_EQ(written[2], m_folder->scratch_path() + "Tessaro2.tif");
    for (const std::string& path : written)
        EXPECT_TRUE(std::ifstream(path).good()) << path;
    // The name moves on after the third scan as well, so the job already stands at the next free
    // number.
    EXPECT_EQ(Job().GetJobName(TRUE), "Tessaro3.tif");
}

TEST_F(ImageTransfer, ScanToFileJobsAreNotCountedAsPending) {
    Job().SetScanToFile(1);
    Job().SetJobPath(m_folder->scratch_path());
    auto second = std::make_unique<CJob>();
    second->SetScanRect(0, 0, kFrameRight, kFrameBottom);
    second->SetScanMode(job_ids::kModeGrey);
    Control().GetJobList()->Add(std::move(second));
    ASSERT_EQ(Control().StartScan(), 1);
    // Two jobs are scanned, but one goes to its own file, so only one image is left for the host.
    EXPECT_EQ(Control().GetBatchPendingCount(), 1);
    std::vector<uint32_t> types = fake_engine_file_types();
    // Sorted because the test fixes which file types are used, not which entry has which. The job
    // scanned to a file uses TIFF, the one for the host BMP.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<uint32_t>{QV_FILE_BMP, QV_FILE_TIFF}));
    Control().StopRunningScan();
    EXPECT_TRUE(join_fake_engine(5000));
    EXPECT_TRUE(Control().WaitForBatchEnd(5000));
}

TEST_F(ImageTransfer, MemoryTransferWithNoImagePendingFailsAtOnce) {
    // The interface is enabled but no scan has been started, so there is no image to wait for and
    // Read must refuse instead of blocking.
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    std::vector<uint8_t> buffer(1000);
    const auto started = std::chrono::steady_clock::now();
    const Strip strip = Read(buffer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
    EXPECT_EQ(strip.rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

TEST_F(ImageTransfer, ResetInTheMiddleOfAMemoryTransferStopsTheScan) {
    // With 5 lines to a chunk the image needs ten strips, so after the first Read the transfer is
    // surely unfinished.
    fake_scan_script().lines_per_chunk = 5;
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    Info();
    std::vector<uint8_t> buffer(65535);
    ASSERT_EQ(Read(buffer).rc, TWRC_SUCCESS);
    const auto started = std::chrono::steady_clock::now();
    TW_PENDINGXFERS pending{};
    // MSG_RESET drops every pending image at once, so the source is back in the enabled state
    // without a MSG_ENDXFER.
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
    EXPECT_TRUE(join_fake_engine(5000));
    EXPECT_TRUE(Control().WaitForBatchEnd(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
    // At least one stop is asked for, not exactly one, so a repeated stop does not fail the test.
    EXPECT_GE(fake_engine_stops(), 1);
}

TEST_F(ImageTransfer, DisableDuringAScanStopsItAndReleasesTheEngine) {
    fake_scan_script().hold_after_first_chunk = true;
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
    EXPECT_TRUE(join_fake_engine(5000));
    EXPECT_TRUE(Control().WaitForBatchEnd(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
    // After the stop the host reads nothing, and waits for nothing.
    std::vector<uint8_t> buffer(65535);
    // The source is no longer enabled, so this is a plain failure. In the silence test below the
    // transfer is still open, and the same call answers TWRC_CANCEL.
    EXPECT_EQ(Read(buffer).rc, TWRC_FAILURE);
}

TEST_F(ImageTransfer, HostThatStopsAskingForStripsIsStoppedAfterTheSilenceLimit) {
    platform::ScopedClock clock(platform::ClockMode::Automatic);
    fake_scan_script().lines_per_chunk = 5;
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    Info();
    std::vector<uint8_t> buffer(65535);
    ASSERT_EQ(Read(buffer).rc, TWRC_SUCCESS);
    // The host goes quiet; the engine's writer gives up on it.
    EXPECT_TRUE(join_fake_engine(10000));
    // Shows that the engine's thread ended because the hand-over was stopped, not because the
    // image was complete.
    EXPECT_TRUE(control::GetTransferHandOver().is_stopped());
    EXPECT_GE(fake_engine_stops(), 1);
    EXPECT_EQ(Read(buffer).rc, TWRC_CANCEL);
}

TEST_F(ImageTransfer, ClosingWithAScanRunningEndsIt) {
    fake_scan_script().hold_after_first_chunk = true;
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    const auto started = std::chrono::steady_clock::now();
    // The call takes a pointer it may write through, so it gets a copy and the fixture's own
    // identity stays as it was.
    TW_IDENTITY identity = m_given;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity), TWRC_SUCCESS);
    EXPECT_TRUE(join_fake_engine(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
    // Unloaded here instead of being left to the fixture, so that the next line can check that no
    // engine thread outlives the source.
    Unload();
    EXPECT_FALSE(fake_engine_running());
}

TEST_F(ImageTransfer, EngineErrorCancelsTheWaitingStrip) {
    fake_scan_script().lines_per_chunk = 5;
    fake_scan_script().fail_code = 5;
    platform::responder_set_strict(false);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    Info();
    std::vector<uint8_t> buffer(65535);
    Strip strip = Read(buffer);
    // Strips handed over before the error may still arrive, so some successes are accepted. A
    // whole image is ten strips of 5 lines, so 20 more reads are enough to reach the end, which
    // must be a cancel and not TWRC_XFERDONE.
    for (int n = 0; n < 20 && strip.rc == TWRC_SUCCESS; ++n)
        strip = Read(buffer);
    EXPECT_EQ(strip.rc, TWRC_CANCEL);
    EXPECT_TRUE(join_fake_engine(5000));
}

TEST_F(ImageTransfer, SamplesTheTransferFileCannotHoldFailNativeButNotMemory) {
    Job().SetScanMode(job_ids::kModeCmyk);
    Job().BuildScanJob(0);
    ASSERT_EQ(Enable(0), TWRC_SUCCESS);
    const TW_IMAGEINFO info = Info();
    EXPECT_EQ(info.PixelType, TWPT_CMYK);
    TW_HANDLE dib = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
    // The condition is read right after each failing call, so that it belongs to that call.
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    // Neither refusal used up the image: all 50 lines are still there from the first one on, with
    // four bytes to a pixel and 400 to a row.
    EXPECT_EQ(ReceiveByMemory(65535, kWidth * 4, kLines), Expected(0, kWidth * 4, kLines));
}

// The queue names why a batch cannot be scanned; the Scan command shows it.
TEST_F(ImageTransfer, ABatchTheQueueRefusesIsExplained) {
    // Left and right are both 100, so the frame is 800 units high but has no width.
    Job().SetScanRect(100, 100, 100, 900);  // an empty frame
    platform::responder_clear();
    EXPECT_EQ(Control().StartScan(), 0);
    // No batch reached the engine, so the refusal came before the scan was started.
    EXPECT_EQ(fake_engine_batches(), 0);
    const auto boxes = responder_records(platform::responder_kind::kMessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TextOrGenericError(text::kTextMsgScanAreaTooSmall));
}

TEST_F(ImageTransfer, OverLongOutputPathIsRefusedWithAMessage) {
    Job().SetScanToFile(1);
    // 300 characters exceed the 260 of a classic Windows path even before the file name is added.
    Job().SetJobPath(m_folder->scratch_path() + std::string(300, 'd'));
    platform::responder_clear();
    EXPECT_EQ(Control().StartScan(), 0);
    EXPECT_EQ(fake_engine_batches(), 0);
    // Checks only that something was shown; the wording is left open here, unlike in the test
    // above.
    EXPECT_FALSE(platform::responder_log().empty());
}

}  // namespace
}  // namespace twain_test
