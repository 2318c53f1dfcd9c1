# bench_acquire_whole: the whole ventora-acquire process against a process
# that reads the same page from the device module and writes it out.
add_executable(bench_acquire_whole ${CMAKE_CURRENT_SOURCE_DIR}/acquire_whole.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/page_scan.cpp)
target_link_libraries(bench_acquire_whole PRIVATE platform_win)
target_compile_definitions(bench_acquire_whole PRIVATE VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/")
add_dependencies(bench_acquire_whole ventora-acquire twaindsm Ventora QVEngine QVDSP QVGammaCalibration QVFileFormat
  QVFireWire QVScsi QVLocalChooser sti_service SimScanner setupapi cfgmgr32)
