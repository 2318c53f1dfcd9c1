add_executable(bench_x11_present ${CMAKE_CURRENT_SOURCE_DIR}/x11_present.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bench_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/ui/x11/xvfb_server.cpp)
target_link_libraries(bench_x11_present PRIVATE ventora_core platform_ui platform_win PkgConfig::XCB)
add_dependencies(bench_x11_present presenter_x11)
