// A data source opened on the fakes with one listed scanner: the control
// window and its current job, as the control tests start from.
#pragma once

#include "source/control/ventora_control.h"
#include "source/jobs/buffer_file.h"
#include "source_fixture.h"

namespace twain_test {

// A preview-sized RGB header of 8 bits a sample at 50 dpi.
inline BufferFileHeader small_rgb_header(int bytes_per_line, int lines) {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = bytes_per_line;
    header.lines = lines;
    header.x_dpi = header.y_dpi = 50;
    return header;
}

class OpenControlWindow : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes(true, true);
        world().scanners_listed = 1;
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
    }

    QVgVentoraControl& Control() { return *GetControlWindow(); }
    CJob& Job() { return *Control().GetCurrentJob(); }
    CJobList& Jobs() { return *Control().GetJobList(); }
};

// Opened in Full Control without a scanner, as a first start is.
class FullControlWindow : public OpenControlWindow {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        m_folder->write_user_file("Tessaro50.ini", "[Setting]\nControlVersion=1.000000\nOperatorType=6940\n");
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
    }
};

}  // namespace twain_test
