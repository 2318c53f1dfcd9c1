# Makes the three forms of the text ids from text_ids.list: the header's
# constants (text_ids.h), the built-in id list (text_ids.cpp) and the string
# table (string_table.cpp), whose key names come from the list and whose
# other entries (help pages, the product title) from the string file.
#
#   cmake -DLIST=<text_ids.list> -DSTRINGS=<ventora_strings.txt>
#         -DTEMPLATE=<string_table.cpp.in> -DOUT=<folder> -P generate_text_ids.cmake
#
# STRINGS and TEMPLATE may be left out to make only the two forms of the ids.

foreach(input LIST OUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "generate_text_ids.cmake: ${input} is not set")
  endif()
endforeach()

# The lines of a file. A semicolon or a bracket would change how CMake reads
# a list of lines, so both stand in for themselves as placeholders until the
# files are written (restored()).
function(read_lines file out_var)
  file(READ ${file} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open-bracket>" text "${text}")
  string(REPLACE "]" "<close-bracket>" text "${text}")
  string(REGEX REPLACE "\r?\n$" "" text "${text}")
  string(REGEX REPLACE "\r?\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

function(restored text out_var)
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "<open-bracket>" "[" text "${text}")
  string(REPLACE "<close-bracket>" "]" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(c_string text out_var)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

read_lines(${LIST} list_lines)
set(constants "")
set(id_list "")
set(key_entries "")
set(count 0)
foreach(line IN LISTS list_lines)
  if(line MATCHES "^## (.+)$")
    string(APPEND constants "\n// ${CMAKE_MATCH_1}\n")
  elseif(line STREQUAL "" OR line MATCHES "^#")
    continue()
  elseif(line MATCHES "^// ")
    string(APPEND constants "${line}\n")
  elseif(line MATCHES "^([0-9]+)\t([^\t ]+)(\t([A-Za-z0-9_]+))?$")
    set(id ${CMAKE_MATCH_1})
    set(key "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_4}")
    if(name STREQUAL "")
      set(name "${key}")
    endif()
    if(NOT name MATCHES "^[A-Za-z0-9_]+$")
      message(FATAL_ERROR "${LIST}: '${name}' cannot name a constant; give the name after a second tab")
    endif()
    string(APPEND constants "inline constexpr int kText${name} = ${id};\n")
    string(APPEND id_list "    kText${name},\n")
    restored("${key}" key_text)
    c_string("${key_text}" key_text)
    string(APPEND key_entries "    {${id}u, \"${key_text}\"},\n")
    math(EXPR count "${count} + 1")
  else()
    message(FATAL_ERROR "${LIST}: not an id, a tab and a key name: '${line}'")
  endif()
endforeach()

restored("${constants}" constants)
set(generated_note "// Generated from source/twain/text/text_ids.list; edit the list, not this file.")

file(WRITE ${OUT}/text_ids.h "${generated_note}
// Text ids of the localised text table, one named constant per key of the
// localisation file. The key names are in the data source's string table,
// made from the same list; localizer.cpp reads them.
#pragma once

#include <cstddef>

namespace text {
${constants}
// The ids whose key names a localisation file may use, closed by an end
// marker of 0. Its order carries no meaning.
extern const int kBuiltInTextIds[];
inline constexpr size_t kBuiltInTextIdCount = ${count};

}  // namespace text
")

file(WRITE ${OUT}/text_ids.cpp "${generated_note}
// The built-in id list: every text id that has a key name.
#include \"source/twain/text/text_ids.h\"

namespace text {

const int kBuiltInTextIds[] = {
${id_list}    0,  // end marker
};

}  // namespace text
")

if(NOT DEFINED STRINGS OR NOT DEFINED TEMPLATE)
  return()
endif()

read_lines(${STRINGS} string_lines)
set(VENTORA_STRING_ENTRIES "")
foreach(line IN LISTS string_lines)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.+)$")
    message(FATAL_ERROR "${STRINGS}: not an id, a tab and a text: '${line}'")
  endif()
  restored("${CMAKE_MATCH_2}" entry_text)
  c_string("${entry_text}" entry_text)
  string(APPEND VENTORA_STRING_ENTRIES "    {${CMAKE_MATCH_1}u, \"${entry_text}\"},\n")
endforeach()
string(APPEND VENTORA_STRING_ENTRIES "${key_entries}")
configure_file(${TEMPLATE} ${OUT}/string_table.cpp @ONLY)
