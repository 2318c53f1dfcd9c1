# The sharing program's request parser with the wire codec it reads
# through, both instrumented.
set(net_dir ${CMAKE_SOURCE_DIR}/devices/netclient/net)
add_executable(fuzz_net_request
  fuzz_net_request.cpp
  ${CMAKE_SOURCE_DIR}/netshare/request_parser.cpp
  ${net_dir}/wire_bytes.cpp
  ${net_dir}/wire_records.cpp
  ${net_dir}/wire_messages.cpp
  ${net_dir}/command_exchange.cpp
  ${net_dir}/credentials.cpp
  ${net_dir}/rijndael.cpp
  ${net_dir}/rijndael_tables.cpp)
target_compile_options(fuzz_net_request PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_net_request PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_net_request DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
