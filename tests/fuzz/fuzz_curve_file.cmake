# The curve-file reader and the curve model it fills, compiled here and
# instrumented; file access comes from the platform layer.
add_executable(fuzz_curve_file
  fuzz_curve_file.cpp
  ${CMAKE_SOURCE_DIR}/source/dialogs/curve_file.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/tone/dlg_curve.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/tone/lk_table.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/tone/q_memory.cpp)
target_link_libraries(fuzz_curve_file PRIVATE platform_win)
target_compile_options(fuzz_curve_file PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_curve_file PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_curve_file DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
