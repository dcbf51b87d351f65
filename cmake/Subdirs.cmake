# add_existing_subdirs(dir ...): adds each listed folder that holds a CMakeLists.txt,
# so that a folder whose work has not started yet does not break the build.
macro(add_existing_subdirs)
  foreach(_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/CMakeLists.txt)
      add_subdirectory(${_dir})
    endif()
  endforeach()
endmacro()
