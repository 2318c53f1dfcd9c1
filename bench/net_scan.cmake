# The network module over loopback against the local module, same scan.
add_executable(bench_net_scan net_scan.cpp ${CMAKE_CURRENT_SOURCE_DIR}/page_scan.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sharing_program.cpp
  ${CMAKE_SOURCE_DIR}/tests/devices/netclient/test_share_server.cpp)
target_link_libraries(bench_net_scan PRIVATE net_core platform_win Threads::Threads)
target_compile_definitions(bench_net_scan PRIVATE VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/")
add_dependencies(bench_net_scan QVFireWire QVNetScan sti_service SimScanner qvnetworkui QVScsi
  QVLocalChooser setupapi cfgmgr32)
