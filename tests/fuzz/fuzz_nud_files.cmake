# The sharing program's three data-file loaders, one target each, with the
# codec they read through instrumented.
set(nud_files user scanner booking)
foreach(nud_file ${nud_files})
  list(FIND nud_files ${nud_file} nud_index)
  add_executable(fuzz_${nud_file}_nud fuzz_nud_file.cpp ${CMAKE_SOURCE_DIR}/netshare/nud_codec.cpp)
  target_compile_definitions(fuzz_${nud_file}_nud PRIVATE NUD_FILE=${nud_index})
  target_compile_options(fuzz_${nud_file}_nud PRIVATE -fsanitize=fuzzer,address -g)
  target_link_options(fuzz_${nud_file}_nud PRIVATE -fsanitize=fuzzer,address)
  file(COPY corpus_fuzz_${nud_file}_nud DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
endforeach()
