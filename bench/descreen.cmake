add_executable(bench_descreen ${CMAKE_CURRENT_SOURCE_DIR}/descreen.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bench_support.cpp)
target_link_libraries(bench_descreen PRIVATE imaging_core platform_win)
