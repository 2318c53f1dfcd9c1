# The save dialog's type-change rename, pure text handling.
add_executable(fuzz_file_type_choice
  fuzz_file_type_choice.cpp
  ${CMAKE_SOURCE_DIR}/source/dialogs/file_type_choice.cpp)
target_compile_options(fuzz_file_type_choice PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_file_type_choice PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_file_type_choice DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
