# The ICC reader and its tag texts, compiled here, instrumented.
add_executable(fuzz_icc_profile
  fuzz_icc_profile.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/icc/icc_profile.cpp
  ${CMAKE_SOURCE_DIR}/source/jobs/icc/icc_tags.cpp)
target_link_libraries(fuzz_icc_profile PRIVATE platform_win)
target_compile_options(fuzz_icc_profile PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_icc_profile PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_icc_profile DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
