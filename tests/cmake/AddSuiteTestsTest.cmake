# The suite lister against made-up test programs: plain, typed and parameterised suites
# each become one ctest test with its filter and environment; a program that cannot list
# its tests is run whole, so its failure still shows.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P AddSuiteTestsTest.cmake
cmake_minimum_required(VERSION 3.25)

set(lister ${SOURCE_DIR}/cmake/AddSuiteTests.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures 0)

# A fake test program: a shell script that prints a listing and exits with a status.
function(make_program path listing status)
  file(WRITE ${path} "#!/bin/sh\ncat <<'LISTING'\n${listing}LISTING\nexit ${status}\n")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

function(run_lister program out)
  set(environment "A=1;B=2")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEST_TARGET=prog -DTEST_EXECUTABLE=${program}
                          -DCTEST_FILE=${out} "-DTEST_ENVIRONMENT=${environment}" -P ${lister}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "the lister failed on ${program}")
  endif()
endfunction()

function(expect_text name file pattern)
  file(READ ${file} text)
  if(NOT text MATCHES "${pattern}")
    message(SEND_ERROR "${name}: '${pattern}' not in:\n${text}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

make_program(${WORK_DIR}/good.sh
"Running main() from gtest_main.cc
Plain.
  First
  Second
Typed/0.  # TypeParam = int
  Works
Sizes/Param.
  Fits/0  # GetParam() = 1
" 0)
run_lister(${WORK_DIR}/good.sh ${WORK_DIR}/good.cmake)
expect_text("plain suite" ${WORK_DIR}/good.cmake "add_test\\(\\[==\\[prog\\.Plain\\]==\\] [^\n]*--gtest_filter=Plain\\.\\*")
expect_text("typed suite" ${WORK_DIR}/good.cmake "--gtest_filter=Typed/0\\.\\*")
expect_text("parameterised suite" ${WORK_DIR}/good.cmake "--gtest_filter=Sizes/Param\\.\\*")
expect_text("environment" ${WORK_DIR}/good.cmake "ENVIRONMENT \\[==\\[A=1;B=2\\]==\\]")
file(STRINGS ${WORK_DIR}/good.cmake tests REGEX "^add_test")
list(LENGTH tests count)
if(NOT count EQUAL 3)
  message(SEND_ERROR "expected 3 tests, got ${count}")
  math(EXPR failures "${failures} + 1")
endif()

make_program(${WORK_DIR}/broken.sh "Segmentation fault\n" 139)
run_lister(${WORK_DIR}/broken.sh ${WORK_DIR}/broken.cmake)
expect_text("unlistable program runs whole" ${WORK_DIR}/broken.cmake "add_test\\(\\[==\\[prog\\]==\\] [^\n]*broken.sh\\]==\\] --gtest_brief=1\\)")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
