# Writes a copy of a template with @NAME@ placeholders replaced by values.
#
#   cmake -DTEMPLATE=<file> -DOUTPUT=<file> "-DVALUES=NAME=value;NAME=value" -P SubstituteTemplate.cmake
#
# A placeholder left without a value is an error, so a misspelt name cannot slip through.
if(NOT DEFINED TEMPLATE OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "SubstituteTemplate: TEMPLATE and OUTPUT are required")
endif()
file(READ "${TEMPLATE}" text)
foreach(pair IN LISTS VALUES)
  string(FIND "${pair}" "=" at)
  if(at LESS 1)
    message(FATAL_ERROR "SubstituteTemplate: '${pair}' is not NAME=value")
  endif()
  string(SUBSTRING "${pair}" 0 ${at} name)
  math(EXPR start "${at} + 1")
  string(SUBSTRING "${pair}" ${start} -1 value)
  string(REPLACE "@${name}@" "${value}" text "${text}")
endforeach()
string(REGEX MATCH "@[A-Z0-9_]+@" left "${text}")
if(left)
  message(FATAL_ERROR "SubstituteTemplate: ${TEMPLATE} still has ${left} for ${OUTPUT}")
endif()
file(WRITE "${OUTPUT}.part" "${text}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
