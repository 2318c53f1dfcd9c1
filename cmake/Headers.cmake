# Include access by linking. Every include names a header from the source
# root ("platform/win/memory.h"), yet a target reaches only the headers of
# its own source folders and of the targets it links: the headers that lie
# directly in one source folder are linked, one by one, into a tree of
# their own under build/include/, and that tree is the include directory
# the folder's targets give their users. A sub-folder is a tree of its own,
# so linking devices/choosers gives nothing of devices/choosers/network.
# The test helpers under tests/ form one tree that every test target gets.

set(VENTORA_HEADER_TREES ${CMAKE_BINARY_DIR}/include)

# Sets out to the include tree of folder (relative to the source root),
# made afresh once per configure run, so that it follows added and removed
# headers.
function(ventora_header_tree folder out)
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(tree ${VENTORA_HEADER_TREES}/${key})
  get_property(made GLOBAL PROPERTY VENTORA_HEADER_TREE_${key})
  if(NOT made)
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${tree}/${folder}/${name} SYMBOLIC)
    endforeach()
    set_property(GLOBAL PROPERTY VENTORA_HEADER_TREE_${key} TRUE)
  endif()
  set(${out} ${tree} PARENT_SCOPE)
endfunction()

# ventora_header_folders(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
# Gives target (and, by scope, its users) the headers of the folders.
function(ventora_header_folders target scope)
  foreach(folder ${ARGN})
    ventora_header_tree(${folder} tree)
    target_include_directories(${target} ${scope} ${tree})
  endforeach()
endfunction()

# ventora_header_files(<target> <scope> <header>...)
# Gives target (and, by scope, its users) only the listed headers (paths
# from the source root), for a folder whose other headers stay private.
function(ventora_header_files target scope)
  set(tree ${VENTORA_HEADER_TREES}/${target}_files)
  file(REMOVE_RECURSE ${tree})
  foreach(header ${ARGN})
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${tree}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${tree}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${tree})
endfunction()

# The test helpers' tree: the whole of tests/, for test targets only.
function(ventora_test_header_target out)
  if(NOT TARGET ventora_test_headers)
    set(tree ${VENTORA_HEADER_TREES}/tests_tree)
    file(MAKE_DIRECTORY ${tree})
    if(NOT EXISTS ${tree}/tests)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${tree}/tests SYMBOLIC)
    endif()
    add_library(ventora_test_headers INTERFACE)
    target_include_directories(ventora_test_headers INTERFACE ${tree})
  endif()
  set(${out} ventora_test_headers PARENT_SCOPE)
endfunction()

# ventora_source_headers(<target> <scope> <source>...)
# Gives target the headers of the folders its sources lie in: their trees,
# or the test helpers' tree for sources under tests/. Generated sources in
# the build folder bring none.
function(ventora_source_headers target scope)
  set(folders)
  set(in_tests FALSE)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(dir ${path} DIRECTORY)
    string(FIND "${dir}/" "${CMAKE_BINARY_DIR}/" in_build)
    if(in_build EQUAL 0)
      continue()
    endif()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(folder MATCHES "^tests(/|$)")
      set(in_tests TRUE)
    else()
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  ventora_header_folders(${target} ${scope} ${folders})
  if(in_tests)
    ventora_test_header_target(test_headers)
    target_link_libraries(${target} ${scope} ${test_headers})
  endif()
endfunction()

# ventora_directory_headers([LIBS <lib>...])
# For a folder of plain add_executable targets (benchmarks, fuzzers): gives
# every target defined in it so far the headers of its source folders, and
# links the listed libraries to each.
function(ventora_directory_headers)
  cmake_parse_arguments(H "" "" "LIBS" ${ARGN})
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    ventora_source_headers(${target} PRIVATE ${sources})
    if(H_LIBS)
      target_link_libraries(${target} PRIVATE ${H_LIBS})
    endif()
  endforeach()
endfunction()
