# The ini document and the profile functions over it, compiled here and
# instrumented; paths and the system folder come from the platform layer.
add_executable(fuzz_ini_document
  fuzz_ini_document.cpp
  ${CMAKE_SOURCE_DIR}/platform/win/ini_document.cpp
  ${CMAKE_SOURCE_DIR}/platform/win/profile.cpp)
target_link_libraries(fuzz_ini_document PRIVATE platform_win)
target_compile_options(fuzz_ini_document PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_ini_document PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_ini_document DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
