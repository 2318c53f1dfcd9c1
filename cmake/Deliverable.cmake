# ventora_deliverable(<target> OUTPUT <file stem> EXPORTS <sym>... SOURCES <src>... LIBS <lib>...)
#
# Builds one shared library into the system folder. A linker version script
# keeps every symbol local except the listed exports, so nothing of ours (the
# standard library's template instances included) can bind to a host's.
function(ventora_deliverable target)
  cmake_parse_arguments(D "" "OUTPUT" "EXPORTS;SOURCES;LIBS" ${ARGN})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  set(body "{\n  global:\n")
  foreach(sym ${D_EXPORTS})
    string(APPEND body "    ${sym};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(WRITE ${map} "${body}")
  add_library(${target} SHARED ${D_SOURCES})
  target_link_libraries(${target} PRIVATE ${D_LIBS})
  ventora_source_headers(${target} PRIVATE ${D_SOURCES})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${D_OUTPUT}
    PREFIX "lib"
    NO_SONAME OFF
    LIBRARY_OUTPUT_DIRECTORY ${VENTORA_SYSTEM_DIR}
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,defs)
endfunction()

# A static library of code that several deliverables carry (or that the
# tests link directly): position independent, symbols hidden. Whoever links
# it gets the headers of its folders (Headers.cmake).
function(ventora_static target)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${S_SOURCES})
  target_link_libraries(${target} PUBLIC ${S_LIBS})
  ventora_source_headers(${target} PUBLIC ${S_SOURCES})
endfunction()

# ventora_test(<target> SOURCES <src>... LIBS <lib>... [LABELS threaded])
function(ventora_test target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # Every test process gets private user and lock folders of its own, so a
  # test that makes none never writes the user's real files or takes the
  # machine's device locks.
  add_executable(${target} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/private_folders.cpp)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  ventora_source_headers(${target} PRIVATE ${T_SOURCES})
  target_compile_definitions(${target} PRIVATE
    VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/"
    VENTORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}/")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS "${T_LABELS}")
endfunction()
