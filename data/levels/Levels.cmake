# The game's levels: every data/levels/levelNNN.txt becomes "levels/levelNNN.level" through
# tools/mklevel, and combinations.xml is copied to "properties/combinations.xml".
#
#   zorva_level_files(<stage folder> <outputs variable>)
#
# adds the build steps that write those files below the stage folder and sets the
# variable (in the caller's scope) to the list of files written, for a target or an
# archive step to depend on. A source changed or mklevel rebuilt rebuilds its level; a
# level mklevel refuses fails the build and leaves no file.
set(ZORVA_LEVEL_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(zorva_level_files stage outputs_var)
  file(GLOB level_sources CONFIGURE_DEPENDS ${ZORVA_LEVEL_SOURCE_DIR}/level[0-9][0-9][0-9].txt)
  list(SORT level_sources)
  set(outputs "")
  foreach(source IN LISTS level_sources)
    get_filename_component(name ${source} NAME_WE)
    set(output ${stage}/levels/${name}.level)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/levels
      COMMAND $<TARGET_FILE:mklevel> ${source} ${output}
      DEPENDS ${source} mklevel
      COMMENT "Building level ${name}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  set(combinations ${stage}/properties/combinations.xml)
  add_custom_command(OUTPUT ${combinations}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/properties
    COMMAND ${CMAKE_COMMAND} -E copy ${ZORVA_LEVEL_SOURCE_DIR}/combinations.xml ${combinations}
    DEPENDS ${ZORVA_LEVEL_SOURCE_DIR}/combinations.xml
    COMMENT "Copying combinations.xml"
    VERBATIM)
  list(APPEND outputs ${combinations})
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()
