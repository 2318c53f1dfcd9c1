#include "platform/win/export_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace {

TEST(ExportGuard, AnswersTheLibrarysCodeForWhatWasThrown) {
    auto guard = [](auto body) { return platform::guarded(body, int32_t{-2}, int32_t{5}); };
    EXPECT_EQ(guard([] { return int32_t{17}; }), 17);
    EXPECT_EQ(guard([]() -> int32_t { throw std::bad_alloc(); }), -2);
    EXPECT_EQ(guard([]() -> int32_t { throw std::runtime_error("device gone"); }), 5);
    EXPECT_EQ(guard([]() -> int32_t { throw 3; }), 5);
    // The codes take the body's own type, as an interface's unsigned codes do.
    EXPECT_EQ(platform::guarded([]() -> uint32_t { throw std::bad_alloc(); }, 0xFFFFFFFEu, 9u), 0xFFFFFFFEu);
}

}  // namespace
