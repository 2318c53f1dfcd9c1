// The separation hand-off file through the file writer: what the writer is
// given and in which order, the option blocks only a TIFF carries, and the
// writer failures that leave a job unfinished, each shown once from the
// host's thread.
#include "source/control/separation_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fake_file_writer.h"
#include "open_control_window.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "source/control/file_format_binding.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

class SeparationOutput : public FullControlWindow {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        ASSERT_TRUE(FakeWriter::bind());
    }

    // A scan-to-file TIFF job of 7 lines of 5 RGB pixels, in the scratch
    // folder; the blocks and the description hold distinct bytes.
    control::SeparationPlan Plan(uint16_t format = FILEFORMAT_TIFF) {
        control::SeparationPlan plan = rgb_handoff_plan(m_folder->scratch_path() + "inbox.tif", format, 5, 7);
        plan.scan_to_file = true;
        plan.destination_path = m_folder->scratch_path() + "out.tif";
        std::memset(plan.description, ' ', sizeof plan.description);
        std::memcpy(plan.description, "2 R NELO", 8);
        std::memset(plan.description + 38, 0, 10);
        plan.blocks[0] = {3, 0, 0x11, 0x12, 0x13};
        plan.blocks[1] = {2, 0, 0x21, 0x22};
        plan.blocks[2] = {4, 0, 0x31, 0x32, 0x33, 0x34};
        return plan;
    }

    // Hands one chunk of lines to the band block, as the scan notification does.
    static int Band(std::vector<uint8_t>& data, uint32_t lines) {
        control::IpmBandBlock& band = control::GetIpmBandBlock();
        data.assign(static_cast<size_t>(lines) * band.bytes_per_line, 0x5A);
        band.data = data.data();
        band.bytes = static_cast<uint32_t>(data.size());
        band.lines_received += lines;
        band.lines_remaining = band.lines - band.lines_received;
        return control::WriteJobBand();
    }

    // The warnings shown once the host's thread has handled what was left for it.
    std::vector<std::string> Warnings() {
        // Long enough for the shortest timer the host's thread runs them by.
        platform::run_until([] { return false; }, platform::Clock::now_ms() + 50);
        std::vector<std::string> texts;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox)) {
            EXPECT_EQ(box.thread, std::this_thread::get_id()) << box.text;
            texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(SeparationOutput, OnlyATiffHandOffCarriesTheDescriptionAndTheBlocksBeforeItsBegin) {
    struct Case {
        uint16_t format;
        std::vector<int32_t> open_commands;
    };
    const Case cases[] = {
        {FILEFORMAT_TIFF, {13, 20, 21, 22, 1}}, {FILEFORMAT_BMP, {1}}, {FILEFORMAT_PCX, {1}},
        {FILEFORMAT_PSD, {1}},                  {FILEFORMAT_TGA, {1}}, {FILEFORMAT_JPEG, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        FakeWriter::get().reset();
        platform::responder_clear();
        const control::SeparationPlan plan = Plan(c.format);
        ASSERT_EQ(control::OpenJobOutput(plan), 1);
        EXPECT_EQ(FakeWriter::get().commands(), c.open_commands);
        std::vector<uint8_t> chunk;
        EXPECT_EQ(Band(chunk, 4), 1);
        EXPECT_EQ(Band(chunk, 3), 1);
        EXPECT_EQ(control::CloseJobOutput(plan), 1);

        const std::vector<WriterCall> calls = FakeWriter::get().taken();
        ASSERT_EQ(calls.size(), c.open_commands.size() + 3);
        const WriterCall& begin = calls[c.open_commands.size() - 1];
        EXPECT_EQ(std::string(begin.record.path), plan.handoff_path);
        EXPECT_EQ(begin.record.format, c.format);
        EXPECT_EQ(begin.record.width, 5u);
        EXPECT_EQ(begin.record.height, 7u);
        const WriterCall& first = calls[c.open_commands.size()];
        const WriterCall& second = calls[c.open_commands.size() + 1];
        EXPECT_EQ(first.command, FILEFORMAT_WRITE_BAND);
        EXPECT_EQ(first.first_line, 0);
        EXPECT_EQ(first.band_bytes, 60u);
        EXPECT_EQ(second.first_line, 4);
        EXPECT_EQ(second.band_bytes, 45u);
        EXPECT_EQ(calls.back().command, FILEFORMAT_END);
        if (plan.tiff) {
            EXPECT_EQ(calls[0].bytes, std::vector<uint8_t>(plan.description, plan.description + 38));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(calls[1 + i].bytes, std::vector<uint8_t>(plan.blocks[i].begin() + 2, plan.blocks[i].end()))
                    << "block " << i + 1;
        }
    }
    // A job scanned to a file is not waited for and sends no notice.
    EXPECT_TRUE(Warnings().empty());
    for (const Notice& notice : Notices())
        EXPECT_NE(notice.message, MSG_XFERREADY);
}

TEST_F(SeparationOutput, AWriterFailureIsShownOnceAndLeavesTheJobUnfinished) {
    struct Case {
        const char* what;
        int32_t failing;
        int after;
        size_t path_length;  // 0: the plan's own
        int opened;
        std::vector<int> bands;  // WriteJobBand's answers for three chunks
        int text_id;             // 0: no warning
    };
    const Case cases[] = {
        {"the begin fails", FILEFORMAT_BEGIN, 0, 0, 0, {0, 0, 0}, text::kTextMsgErrorOpenFile},
        {"the first band fails", FILEFORMAT_WRITE_BAND, 0, 0, 1, {0, 0, 0}, text::kTextMsgErrorWriteFile},
        {"the second band fails", FILEFORMAT_WRITE_BAND, 1, 0, 1, {1, 0, 0}, text::kTextMsgErrorWriteFile},
        {"a path that does not fit", 0, 0, control::kHandoffPathField, 0, {0, 0, 0}, text::kTextMsgErrorOpenFile},
        {"the longest path that fits", 0, 0, control::kHandoffPathField - 1, 1, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::responder_clear();
        FakeWriter::get().reset(c.failing, c.after);
        control::SeparationPlan plan = Plan();
        if (c.path_length != 0) {
            std::string path = m_folder->scratch_path();
            path += std::string(c.path_length - path.size() - 4, 'p') + ".tif";
            ASSERT_EQ(path.size(), c.path_length);
            plan.handoff_path = path;
        }
        plan.band.lines = 6;
        EXPECT_EQ(control::OpenJobOutput(plan), c.opened);
        std::vector<uint8_t> chunk;
        for (size_t i = 0; i < c.bands.size(); ++i)
            EXPECT_EQ(Band(chunk, 2), c.bands[i]) << "band " << i;
        EXPECT_EQ(control::CloseJobOutput(plan), c.text_id == 0 ? 1 : 0);

        const std::vector<int32_t> commands = FakeWriter::get().commands();
        // A path cut to fit would name another file: it never reaches the writer.
        if (c.path_length == control::kHandoffPathField)
            EXPECT_TRUE(commands.empty());
        // Bands after a failure are not offered to the writer again.
        const size_t bands = static_cast<size_t>(std::count(commands.begin(), commands.end(), FILEFORMAT_WRITE_BAND));
        EXPECT_EQ(bands, c.opened == 0 ? 0u : c.failing == FILEFORMAT_WRITE_BAND ? static_cast<size_t>(c.after + 1) : 3u);

        const std::vector<std::string> shown = Warnings();
        if (c.text_id == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], CLocalizer().GetText(c.text_id));
        }
    }
}

TEST_F(SeparationOutput, AJobLeftWithoutItsEndIsEndedBeforeTheNextBegins) {
    const control::SeparationPlan first = Plan(FILEFORMAT_BMP);
    control::SeparationPlan second = Plan(FILEFORMAT_BMP);
    second.handoff_path = m_folder->scratch_path() + "second.bmp";
    ASSERT_EQ(control::OpenJobOutput(first), 1);
    std::vector<uint8_t> chunk;
    EXPECT_EQ(Band(chunk, 3), 1);
    ASSERT_EQ(control::OpenJobOutput(second), 1);
    EXPECT_EQ(Band(chunk, 7), 1);
    EXPECT_EQ(control::CloseJobOutput(second), 1);
    const std::vector<int32_t> want = {FILEFORMAT_BEGIN, FILEFORMAT_WRITE_BAND, FILEFORMAT_END, FILEFORMAT_BEGIN,
                                       FILEFORMAT_WRITE_BAND, FILEFORMAT_END};
    EXPECT_EQ(FakeWriter::get().commands(), want);
    // The second job's bands start at its own first line.
    EXPECT_EQ(FakeWriter::get().taken()[4].first_line, 0);
}

}  // namespace
}  // namespace twain_test
