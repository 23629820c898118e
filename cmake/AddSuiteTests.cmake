# Run after a test program is linked: lists its GoogleTest suites and writes a ctest file
# with one test per suite, so a crash in one suite hides no other and ctest -j spreads them.
# One process per suite, not per case: suites share their costly set-up (packed archives,
# loaded data) and the sanitizer start-up is paid once per suite.
#
# Inputs: TEST_TARGET, TEST_EXECUTABLE, CTEST_FILE, TEST_ENVIRONMENT (a ;-list, escaped as \;).

execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors
                RESULT_VARIABLE listing_result)

set(suites "")
if(listing_result EQUAL 0)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end with a dot (typed suites add a comment).
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

set(content "")
if(suites)
  foreach(suite IN LISTS suites)
    set(test_name "${TEST_TARGET}.${suite}")
    string(APPEND content
      "add_test([==[${test_name}]==] [==[${TEST_EXECUTABLE}]==] --gtest_brief=1 [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test_name}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
  endforeach()
else()
  # The program could not list its tests: run it whole, so the failure shows in ctest.
  string(APPEND content
    "add_test([==[${TEST_TARGET}]==] [==[${TEST_EXECUTABLE}]==] --gtest_brief=1)\n"
    "set_tests_properties([==[${TEST_TARGET}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
  message(WARNING "${TEST_TARGET}: could not list its tests (${listing_result}): ${listing_errors}")
endif()

# Rewrite only on change, so ctest's view stays put across builds that change nothing.
if(EXISTS "${CTEST_FILE}")
  file(READ "${CTEST_FILE}" previous)
else()
  set(previous "")
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${CTEST_FILE}" "${content}")
endif()
