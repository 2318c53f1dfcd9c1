add_executable(bench_view_render ${CMAKE_CURRENT_SOURCE_DIR}/view_render.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bench_support.cpp)
target_link_libraries(bench_view_render PRIVATE ventora_core platform_ui platform_win)
