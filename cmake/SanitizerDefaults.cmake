# In a sanitizer or fuzz build, every program carries the project's leak suppressions
# (tests/lsan.supp) and the sanitizers' options, so that running one by hand needs no
# LSAN_OPTIONS or UBSAN_OPTIONS. Called once every target exists.
function(zorva_sanitizer_defaults)
  set(list ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
  file(READ ${list} ZORVA_LSAN_SUPPRESSIONS)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp.in
                 ${CMAKE_BINARY_DIR}/sanitizer_defaults/SanitizerDefaults.cpp @ONLY)
  add_library(sanitizer_defaults OBJECT ${CMAKE_BINARY_DIR}/sanitizer_defaults/SanitizerDefaults.cpp)
  # The hooks must be objects of the program itself: the runtime defines them weakly, so a
  # static library's copy would never be pulled in.
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_link_libraries(${target} PRIVATE sanitizer_defaults)
      endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
  endwhile()
endfunction()
