// A data source opened on the fakes with one listed scanner: the control
// window and its current job, as the control tests start from.
#pragma once

#include "source/control/ventora_control.h"
#include "source_fixture.h"

namespace twain_test {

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
};

}  // namespace twain_test
