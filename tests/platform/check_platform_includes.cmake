# Fails when a file under platform/ includes a header of a subsystem: the
# stand-ins of the operating system sit below everything else and reach
# only each other and the shared records of interfaces/.
file(GLOB_RECURSE files ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/platform/*.c)
set(upward "")
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "^(platform|interfaces)/")
      file(RELATIVE_PATH name ${ROOT} ${file})
      string(APPEND upward "\n  ${name}: ${header}")
    endif()
  endforeach()
endforeach()
if(upward)
  message(FATAL_ERROR "platform/ includes headers above it:${upward}")
endif()
