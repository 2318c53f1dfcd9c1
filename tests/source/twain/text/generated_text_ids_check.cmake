# Checks that the text ids made from text_ids.list are the hand-written ones:
# the header's constants and their order, the built-in id list, and the key
# name of every id in the string file.
#   cmake -DSOURCE=<source root> -DWORK=<scratch folder> -P generated_text_ids_check.cmake

set(text ${SOURCE}/source/twain/text)
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DLIST=${text}/text_ids.list -DOUT=${WORK} -P ${text}/generate_text_ids.cmake
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the generator failed")
endif()

# A file without its opening comment, which says where it comes from.
function(body_of file out_var)
  file(READ ${file} text)
  string(REGEX REPLACE "^(//[^\n]*\n)+" "" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

body_of(${text}/text_ids.h hand_header)
body_of(${WORK}/text_ids.h made_header)
if(NOT hand_header STREQUAL made_header)
  file(WRITE ${WORK}/hand_text_ids.h "${hand_header}")
  file(WRITE ${WORK}/made_text_ids.h "${made_header}")
  message(FATAL_ERROR "the headers differ: compare ${WORK}/hand_text_ids.h and made_text_ids.h")
endif()

foreach(which hand made)
  if(which STREQUAL hand)
    file(STRINGS ${text}/text_ids.cpp lines REGEX "^    (kText[A-Za-z0-9_]+|0),")
  else()
    file(STRINGS ${WORK}/text_ids.cpp lines REGEX "^    (kText[A-Za-z0-9_]+|0),")
  endif()
  set(${which}_ids "${lines}")
endforeach()
list(LENGTH made_ids made_count)
if(NOT hand_ids STREQUAL made_ids OR made_count LESS 2)
  message(FATAL_ERROR "the built-in id lists differ")
endif()

# Every line of the string file's key-name section, as id and key.
file(STRINGS ${SOURCE}/resources/strings/ventora_strings.txt string_lines)
set(in_keys FALSE)
set(hand_keys "")
foreach(line IN LISTS string_lines)
  if(line MATCHES "^# Key names")
    set(in_keys TRUE)
  elseif(line MATCHES "^#")
    set(in_keys FALSE)
  elseif(in_keys AND NOT line STREQUAL "")
    list(APPEND hand_keys "${line}")
  endif()
endforeach()
file(STRINGS ${text}/text_ids.list list_lines REGEX "^[0-9]+\t")
set(made_keys "")
foreach(line IN LISTS list_lines)
  string(REGEX REPLACE "^([0-9]+\t[^\t]+).*$" "\\1" entry "${line}")
  list(APPEND made_keys "${entry}")
endforeach()
if(NOT hand_keys STREQUAL made_keys)
  message(FATAL_ERROR "the key names differ")
endif()
list(LENGTH made_keys key_count)
message(STATUS "text ids: the header, the built-in list and ${key_count} key names match")
