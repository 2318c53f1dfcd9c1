# Both ends of discovery: the responder's judgement of a datagram and the
# network chooser's reading of a reply, each with the record codec
# instrumented.
set(net_dir ${CMAKE_SOURCE_DIR}/devices/netclient/net)
add_executable(fuzz_discovery_request
  fuzz_discovery_request.cpp
  ${CMAKE_SOURCE_DIR}/netshare/discovery_request.cpp
  ${net_dir}/wire_bytes.cpp
  ${net_dir}/wire_records.cpp)
add_executable(fuzz_discovery_reply
  fuzz_discovery_reply.cpp
  ${CMAKE_SOURCE_DIR}/devices/choosers/network/discovery_reply.cpp
  ${net_dir}/wire_bytes.cpp
  ${net_dir}/wire_records.cpp)
foreach(target fuzz_discovery_request fuzz_discovery_reply)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address -g)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address)
  file(COPY corpus_${target} DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
endforeach()
