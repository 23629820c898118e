# The build refuses an include that reaches above its layer: cmake/CheckLayers.cmake runs
# whenever a file of the layered folders changes, and the build fails on a breach.
file(GLOB_RECURSE layered_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.c
     ${PROJECT_SOURCE_DIR}/framework/*.h ${PROJECT_SOURCE_DIR}/framework/*.cpp ${PROJECT_SOURCE_DIR}/framework/*.c
     ${PROJECT_SOURCE_DIR}/game/*.h ${PROJECT_SOURCE_DIR}/game/*.cpp)
set(layer_check_stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
add_custom_command(OUTPUT ${layer_check_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAMP=${layer_check_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  DEPENDS ${layered_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking that no include reaches above its layer"
  VERBATIM)
add_custom_target(check_layers ALL DEPENDS ${layer_check_stamp})
