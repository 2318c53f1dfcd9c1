# The raw image file loader: its header codec and the image buffer are
# compiled here, instrumented; the rest of the data source comes from its
# library.
add_executable(fuzz_buffer_file
  fuzz_buffer_file.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/buffer_file.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/image_buffer.cpp)
target_link_libraries(fuzz_buffer_file PRIVATE ventora_core)
target_compile_options(fuzz_buffer_file PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_buffer_file PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_buffer_file DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
