# bench_acquire: the data source's memory transfer against the engine alone,
# both through the real engine and the simulated scanner.
add_executable(bench_acquire ${CMAKE_CURRENT_SOURCE_DIR}/acquire.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bench_support.cpp)
target_link_libraries(bench_acquire PRIVATE ventora_core)
target_compile_definitions(bench_acquire PRIVATE VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/")
add_dependencies(bench_acquire Ventora QVEngine QVDSP QVGammaCalibration QVFileFormat QVFireWire QVScsi QVLocalChooser
  sti_service SimScanner setupapi cfgmgr32 twaindsm)
