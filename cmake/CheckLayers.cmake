# Refuses an include that reaches up the layers.
#
#   cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# Every #include "..." of the C and C++ files below the layered folders is checked against
# what the folder may see; a breach is reported as "file:line: ..." and the script fails.
# STAMP, when given, is touched after a clean run (the build's record of it).
#
# The layers, lowest first (each sees only those below it):
#   platform <- framework/files <- framework/rasterizer <- framework/graphics
#            <- framework/widgets <- framework/app <- game
# framework/audio sits on files, framework/resources on graphics, audio and files.
# Inside the game, game/common (callbacks and the singleton pattern) sits below everything
# else; the effects sit on it, the board on the effects and the application (never on the
# screens), and game/ui (controls and windows) above all of them. xmlinput (how XML texts reach
# TinyXML) sits below everything and includes none of the program's folders.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: SOURCE_DIR is not set")
endif()

set(outside tests/ tools/ examples/ bench/)

# What each folder may not include, most specific folder first.
set(folders xmlinput platform framework/files framework/rasterizer framework/audio framework/graphics
            framework/widgets framework/resources framework/app framework
            game/common game/effects game/board game/app game/screens game pyro)
set(forbid_xmlinput platform/ framework/ game/ pyro/ ${outside})
set(forbid_platform framework/ game/ ${outside})
set(forbid_framework/files game/ ${outside} framework/rasterizer/ framework/audio/ framework/graphics/
    framework/widgets/ framework/resources/ framework/app/)
set(forbid_framework/rasterizer game/ ${outside} framework/audio/ framework/graphics/ framework/widgets/
    framework/resources/ framework/app/)
set(forbid_framework/audio game/ ${outside} framework/rasterizer/ framework/graphics/ framework/widgets/
    framework/resources/ framework/app/)
set(forbid_framework/graphics game/ ${outside} framework/audio/ framework/widgets/ framework/resources/
    framework/app/)
set(forbid_framework/widgets game/ ${outside} framework/audio/ framework/resources/ framework/app/)
set(forbid_framework/resources game/ ${outside} framework/widgets/ framework/app/)
set(forbid_framework/app game/ ${outside})
set(forbid_framework game/ ${outside})
set(forbid_game/common ${outside} game/effects/ game/board/ game/app/ game/screens/ game/ui/)
set(forbid_game/effects ${outside} game/board/ game/app/ game/screens/ game/ui/)
set(forbid_game/board ${outside} game/screens/ game/ui/)
set(forbid_game/app ${outside} game/ui/)
set(forbid_game/screens ${outside} game/ui/)
set(forbid_game ${outside})
# The particle library stands outside the project's layers: it includes none of them, only
# xmlinput for its XML texts.
set(forbid_pyro platform/ framework/ game/ ${outside})

set(breaches 0)
set(checked "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.c")
  foreach(file IN LISTS files)
    # A file is judged by its own (most specific) folder only.
    if(file IN_LIST checked)
      continue()
    endif()
    list(APPEND checked "${file}")

    file(READ "${SOURCE_DIR}/${file}" content)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][^\">\n]+[\">]" includes "${content}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE ".*[\"<]([^\">]+)[\">]$" "\\1" included "${include}")
      foreach(prefix IN LISTS forbid_${folder})
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          # The line number, for the report only.
          string(FIND "${content}" "${include}" offset)
          string(SUBSTRING "${content}" 0 ${offset} before)
          string(REGEX MATCHALL "\n" newlines "${before}\n")
          list(LENGTH newlines line)
          if(include MATCHES "^\n")
            math(EXPR line "${line} + 1")
          endif()
          message(SEND_ERROR "${file}:${line}: includes ${included}: ${folder}/ may not include ${prefix}")
          math(EXPR breaches "${breaches} + 1")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "${breaches} include(s) reach above their layer")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
