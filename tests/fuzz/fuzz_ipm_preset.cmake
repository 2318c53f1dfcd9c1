# The separation preset reader, compiled here and instrumented; the job
# ids it names come from the data source's library.
add_executable(fuzz_ipm_preset
  fuzz_ipm_preset.cpp
  ${CMAKE_SOURCE_DIR}/source/control/ipm_preset_reader.cpp)
target_link_libraries(fuzz_ipm_preset PRIVATE ventora_core)
target_compile_options(fuzz_ipm_preset PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_ipm_preset PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_ipm_preset DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
