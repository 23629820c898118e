# Gives an image font's fill layer a colour of its own (multiplied with the drawing colour).
#
#   cmake -DDESCRIPTOR=<font.txt> "-DCOLOR=r g b a" -P TintFont.cmake
#
# The colour's parts are fractions from 0 to 1.
if(NOT DEFINED DESCRIPTOR OR NOT DEFINED COLOR)
  message(FATAL_ERROR "TintFont: DESCRIPTOR and COLOR are required")
endif()
file(READ "${DESCRIPTOR}" text)
if(NOT text MATCHES "CreateLayer Fill;")
  message(FATAL_ERROR "TintFont: ${DESCRIPTOR} has no fill layer")
endif()
file(WRITE "${DESCRIPTOR}.part" "${text}LayerSetColorMult Fill (${COLOR});\n")
file(RENAME "${DESCRIPTOR}.part" "${DESCRIPTOR}")
