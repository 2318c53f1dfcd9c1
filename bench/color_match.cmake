add_executable(bench_color_match color_match.cpp bench_support.cpp)
# Little CMS itself is the yardstick the benchmark measures against.
target_link_libraries(bench_color_match PRIVATE imaging_core platform_win ${LCMS2_LIBRARY})
