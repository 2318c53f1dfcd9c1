# bench_engine_scan: a 600 dpi A4 colour scan to TIFF through the engine's
# QVeScanAsync, against the device module's reads written with one write loop.
add_executable(bench_engine_scan ${CMAKE_CURRENT_SOURCE_DIR}/engine_scan.cpp ${CMAKE_CURRENT_SOURCE_DIR}/page_scan.cpp)
target_link_libraries(bench_engine_scan PRIVATE platform_win Threads::Threads)
target_compile_definitions(bench_engine_scan PRIVATE VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/")
add_dependencies(bench_engine_scan QVEngine QVDSP QVGammaCalibration QVFileFormat QVFireWire sti_service SimScanner)
