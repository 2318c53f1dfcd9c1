# Frame detection from the raw preview file: the reader, the detection image
# and the three finders are compiled here; the platform layer comes from its
# library, uninstrumented.
set(frame_sources_dir ${CMAKE_SOURCE_DIR}/imaging)
add_executable(fuzz_frame_detection
  fuzz_frame_detection.cpp
  ${frame_sources_dir}/frame_detection.cpp
  ${frame_sources_dir}/frame_detection_entry.cpp
  ${frame_sources_dir}/slide_tray.cpp
  ${frame_sources_dir}/frame_holder.cpp
  ${frame_sources_dir}/film_strip.cpp
  ${frame_sources_dir}/raw_preview.cpp
  ${frame_sources_dir}/resample.cpp)
target_link_libraries(fuzz_frame_detection PRIVATE platform_win)
target_compile_options(fuzz_frame_detection PRIVATE -fsanitize=fuzzer,address -g)
target_link_options(fuzz_frame_detection PRIVATE -fsanitize=fuzzer,address)
file(COPY corpus_fuzz_frame_detection DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
