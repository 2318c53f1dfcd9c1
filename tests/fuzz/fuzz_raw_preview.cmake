# The raw preview file reader, compiled here and instrumented; the file
# functions it calls come from the platform layer.
add_executable(fuzz_raw_preview
  fuzz_raw_preview.cpp
  ${CMAKE_SOURCE_DIR}/imaging/raw_preview.cpp)
target_link_libraries(fuzz_raw_preview PRIVATE platform_win)
target_compile_options(fuzz_raw_preview PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_raw_preview PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_raw_preview DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
