add_executable(bench_free_rotate ${CMAKE_CURRENT_SOURCE_DIR}/free_rotate.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bench_support.cpp)
target_link_libraries(bench_free_rotate PRIVATE imaging_core platform_win)
