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
  # The tests check the built library's symbol table against the list.
  set_property(GLOBAL APPEND PROPERTY VENTORA_DELIVERABLES ${target})
  set_target_properties(${target} PROPERTIES VENTORA_EXPORTS "${D_EXPORTS}")
endfunction()

# ventora_program(<target>)
#
# Puts an executable into the system folder beside the libraries it loads.
# A program exports nothing of its own: without the version script the
# standard library's template instances that the platform libraries also
# name would leave it and bind in their place.
function(ventora_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VENTORA_SYSTEM_DIR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/program.map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/program.map)
  set_property(GLOBAL APPEND PROPERTY VENTORA_PROGRAMS ${target})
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
  target_link_libraries(${target} PRIVATE ${T_LIBS} platform_win GTest::gtest GTest::gtest_main Threads::Threads)
  ventora_source_headers(${target} PRIVATE ${T_SOURCES})
  target_compile_definitions(${target} PRIVATE
    VENTORA_SYSTEM_DIR="${VENTORA_SYSTEM_DIR}/"
    VENTORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}/")
  # Tests run headless whatever desktop they start from: an empty DISPLAY
  # keeps the presenter unloaded. The presenter's own tests start their own
  # display server and name it.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "DISPLAY=" TIMEOUT 120 LABELS "${T_LABELS}")
endfunction()

# ventora_platform_library(<target> OUTPUT <file stem> SOURCES <src>... LIBS <lib>... [PRIVATE_LIBS <lib>...])
#
# A stand-in layer whose state is one per process (memory handles, windows,
# queues, timers, the clock, the responder, the registry, the loader): one
# shared library in the system folder, which every deliverable, program and
# test links and finds beside itself through $ORIGIN, so that a handle made
# in one deliverable is good in every other. It exports the platform
# namespace and nothing of the standard library's. Once loaded it stays for
# the life of the process, as the operating system's own libraries do, so
# its tables outlive every library that unloads.
function(ventora_platform_library target)
  cmake_parse_arguments(P "" "OUTPUT" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  set(map ${CMAKE_SOURCE_DIR}/cmake/platform_library.map)
  add_library(${target} SHARED ${P_SOURCES})
  target_link_libraries(${target} PUBLIC ${P_LIBS} PRIVATE ${P_PRIVATE_LIBS})
  ventora_source_headers(${target} PUBLIC ${P_SOURCES})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${P_OUTPUT}
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${VENTORA_SYSTEM_DIR}
    CXX_VISIBILITY_PRESET default
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${map} -Wl,--no-undefined -Wl,-z,defs -Wl,-z,nodelete)
  set_property(GLOBAL APPEND PROPERTY VENTORA_PLATFORM_LIBRARIES ${target})
endfunction()
