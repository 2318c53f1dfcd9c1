// The shipped localisation file in a private, sealed system folder, with the
// data source's key names registered as the loaded data source registers
// them, and read as it reads them: windows and messages show their real
// texts. The folder lives as long as the caller keeps it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/resources.h"
#include "platform/win/temp_system_folder.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/string_table.h"

inline ::testing::AssertionResult load_shipped_texts(std::unique_ptr<platform::TempSystemFolder>& folder) {
    folder = std::make_unique<platform::TempSystemFolder>();
    if (!folder->copy_in(std::string(VENTORA_SOURCE_DIR) + "resources/Tessaro50.loc", "Tessaro50.loc"))
        return ::testing::AssertionFailure() << "the localisation file could not be copied in";
    folder->seal();
    size_t count = 0;
    const platform::StringResource* table = ventora_string_table(&count);
    platform::register_string_table(nullptr, table, count);
    if (!CLocalizer().Load())
        return ::testing::AssertionFailure() << "the localisation file did not load";
    return ::testing::AssertionSuccess();
}
