add_executable(bench_preview_rerender ${CMAKE_CURRENT_SOURCE_DIR}/preview_rerender.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bench_support.cpp)
target_link_libraries(bench_preview_rerender PRIVATE ventora_core imaging_core platform_win)
