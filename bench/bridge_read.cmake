# bench_bridge_read: a 600 dpi A4 colour page through QVBridgeUSB's
# QVdRawRead over the simulated bridge, against QVFireWire in the same run.
add_executable(bench_bridge_read ${CMAKE_CURRENT_SOURCE_DIR}/bridge_read.cpp)
target_link_libraries(bench_bridge_read PRIVATE platform_win Threads::Threads)
target_compile_definitions(bench_bridge_read PRIVATE VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/")
add_dependencies(bench_bridge_read QVBridgeUSB QVFireWire sti_service SimScanner)
