# Helpers that keep each folder's CMake file short.

# zorva_library(NAME DIRS dir... [DEPS target...] [PRIVATE_DEPS target...])
# A static library of every .cpp in the given folders (relative to the source root).
# Includes are written from the repository root.
function(zorva_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zorva_test(NAME DIR dir DEPS target...)
# One GoogleTest program of every .cpp in the test folder and its subfolders. Once linked,
# it lists its suites and ctest runs each suite as a test of its own (NAME.Suite).
function(zorva_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # The test programs themselves need no full optimisation: the code under test keeps it,
  # and the tests compile in far less time.
  if(ZORVA_LIGHT_TEST_OPTIMISATION)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
  endif()

  set(environment
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    ZORVA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data)
  string(JOIN "$<SEMICOLON>" environment_argument ${environment})
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
            ${CMAKE_COMMAND} -DTEST_TARGET=${name} -DTEST_EXECUTABLE=$<TARGET_FILE:${name}>
                             -DCTEST_FILE=${suites_file} "-DTEST_ENVIRONMENT=${environment_argument}"
                             -P ${PROJECT_SOURCE_DIR}/cmake/AddSuiteTests.cmake
    VERBATIM)

  # Before the first build there is no list yet: ctest then reports the program as not built.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${suites_file}]==])\n"
    "  include([==[${suites_file}]==])\n"
    "else()\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# zorva_private_deps(TARGET dep...): links dependencies a folder's code needs privately.
# Works before the target has sources (it is then an interface library).
function(zorva_private_deps name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PRIVATE ${ARGN})
  endif()
endfunction()
