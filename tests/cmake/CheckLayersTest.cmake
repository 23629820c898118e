# The include check against small trees: the real tree passes, an include upwards fails
# with its file and line, an include sideways or downwards passes.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

set(checker ${SOURCE_DIR}/cmake/CheckLayers.cmake)
set(failures 0)

# Runs the check on a tree; expect_ok is TRUE or FALSE, pattern must appear in its output.
function(expect_check name tree expect_ok pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${checker}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  set(ok FALSE)
  if(result EQUAL 0)
    set(ok TRUE)
  endif()
  if(NOT ok STREQUAL expect_ok)
    message(SEND_ERROR "${name}: check passed=${ok}, expected ${expect_ok}. Output: ${out}")
    math(EXPR failures "${failures} + 1")
  elseif(pattern AND NOT out MATCHES "${pattern}")
    message(SEND_ERROR "${name}: output lacks '${pattern}': ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# A tree of one file per case.
function(make_tree tree file text)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "${text}")
endfunction()

expect_check("repository" ${SOURCE_DIR} TRUE "")

set(cases
  "graphics on app|framework/graphics/Bad.cpp|#include \"framework/graphics/Image.h\"\n\n#include \"framework/app/ZorvaAppBase.h\"\n|FALSE|framework/graphics/Bad.cpp:3: includes framework/app/ZorvaAppBase.h"
  "widgets on resources|framework/widgets/Bad.h|#pragma once\n#include <framework/resources/ResourceManager.h>\n|FALSE|framework/widgets/Bad.h:2:"
  "widgets on app|framework/widgets/Bad.cpp|  #  include \"framework/app/ZorvaAppBase.h\"\n|FALSE|framework/widgets/Bad.cpp:1:"
  "files on graphics|framework/files/Bad.cpp|#include \"framework/graphics/Image.h\"\n|FALSE|framework/files/Bad.cpp:1:"
  "platform on framework|platform/window/Bad.cpp|#include \"framework/files/Rect.h\"\n|FALSE|platform/window/Bad.cpp:1:"
  "framework on game|framework/app/Bad.cpp|#include \"game/board/Board.h\"\n|FALSE|framework/app/Bad.cpp:1:"
  "resources on widgets|framework/resources/Bad.cpp|#include \"framework/widgets/Widget.h\"\n|FALSE|framework/resources/Bad.cpp:1:"
  "app on everything below|framework/app/Good.cpp|#include \"framework/widgets/Widget.h\"\n#include \"framework/resources/ResourceManager.h\"\n#include \"platform/system/Clock.h\"\n|TRUE|"
  "resources on graphics and audio|framework/resources/Good.cpp|#include \"framework/graphics/Image.h\"\n#include \"framework/audio/SoundManager.h\"\n|TRUE|"
  "app on ui|game/app/Bad.cpp|#include \"game/ui/WindowBase.h\"\n|FALSE|game/app/Bad.cpp:1:"
  "ui on app and effects|game/ui/Good.cpp|#include \"game/app/GlobalLookups.h\"\n#include \"game/effects/LiveValue.h\"\n|TRUE|"
  "board on screens|game/board/Bad.cpp|#include \"game/board/Board.h\"\n#include \"game/screens/BaseScreen.h\"\n|FALSE|game/board/Bad.cpp:2: includes game/screens/BaseScreen.h"
  "board header on screens|game/board/Bad.h|#pragma once\n#include \"game/screens/GameScreen.h\"\n|FALSE|game/board/Bad.h:2:"
  "effects on screens|game/effects/Bad.cpp|#include \"game/screens/Callbacks.h\"\n|FALSE|game/effects/Bad.cpp:1:"
  "effects on board|game/effects/Bad.h|#include \"game/board/Board.h\"\n|FALSE|game/effects/Bad.h:1:"
  "effects on app|game/effects/Bad.cpp|#include \"game/app/ProfileManager.h\"\n|FALSE|game/effects/Bad.cpp:1:"
  "common on effects|game/common/Bad.h|#include \"game/effects/LiveValue.h\"\n|FALSE|game/common/Bad.h:1:"
  "board on common, effects and app|game/board/Good.cpp|#include \"game/common/Callbacks.h\"\n#include \"game/effects/LiveValue.h\"\n#include \"game/app/ProfileManager.h\"\n|TRUE|"
  "effects on common|game/effects/Good.h|#include \"game/common/Singleton.h\"\n|TRUE|"
  "commented out|framework/graphics/Good.cpp|// #include \"framework/app/ZorvaAppBase.h\"\n|TRUE|"
  "pyro on xmlinput|pyro/Good.cpp|#include \"xmlinput/TinyXmlInput.h\"\n|TRUE|"
  "pyro on framework|pyro/Bad.cpp|#include \"framework/files/TinyXmlFunctions.h\"\n|FALSE|pyro/Bad.cpp:1:"
  "files on xmlinput|framework/files/Good.cpp|#include \"xmlinput/TinyXmlInput.h\"\n|TRUE|"
  "xmlinput on platform|xmlinput/Bad.cpp|#include \"platform/system/DebugOutput.h\"\n|FALSE|xmlinput/Bad.cpp:1:"
  "xmlinput on pyro|xmlinput/Bad.h|#include \"pyro/PyroParticles.h\"\n|FALSE|xmlinput/Bad.h:1:"
)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 text)
  list(GET fields 3 expect_ok)
  list(LENGTH fields count)
  set(pattern "")
  if(count GREATER 4)
    list(GET fields 4 pattern)
  endif()
  string(REPLACE "\\n" "\n" text "${text}")
  set(tree ${WORK_DIR}/tree${index})
  make_tree(${tree} ${file} "${text}")
  expect_check("${name}" ${tree} ${expect_ok} "${pattern}")
  math(EXPR index "${index} + 1")
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
