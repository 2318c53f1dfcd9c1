// Runs an export's body so that nothing thrown inside crosses a library's
// boundary. Each library answers with its own interface's codes: one for
// running out of memory, one for any other failure.
#pragma once

#include <new>
#include <type_traits>

namespace platform {

template <typename Body>
auto guarded(Body&& body, std::invoke_result_t<Body&> on_no_memory,
             std::invoke_result_t<Body&> on_failure) noexcept -> std::invoke_result_t<Body&> {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return on_no_memory;
    } catch (...) {
        return on_failure;
    }
}

}  // namespace platform
