# The numeric frame dialog's arithmetic and what it calls, compiled here and
# instrumented; the text ids come from the text library's generated header.
add_executable(fuzz_frame_entry
  fuzz_frame_entry.cpp
  ${CMAKE_SOURCE_DIR}/source/dialogs/frame_numbers.cpp
  ${CMAKE_SOURCE_DIR}/source/dialogs/preview_dialog_values.cpp
  ${CMAKE_SOURCE_DIR}/source/twain/common/unit_value.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/scan_frame.cpp)
target_link_libraries(fuzz_frame_entry PRIVATE ventora_text)
target_compile_options(fuzz_frame_entry PRIVATE -fsanitize=fuzzer,address,undefined -g)
target_link_options(fuzz_frame_entry PRIVATE -fsanitize=fuzzer,address,undefined)
file(COPY corpus_fuzz_frame_entry DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
