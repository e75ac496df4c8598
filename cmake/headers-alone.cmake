# Every header compiles on its own, whatever was or was not included before it: for each
# header a source that includes only that header is compiled.  Portable headers are
# checked in the native and the cross tree, *_win32.h headers in the cross tree only, so
# a portable header that needs <windows.h> fails the native build.
if(DM_FUZZ)
  return()
endif()

file(GLOB_RECURSE dm_all_headers CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/*.h)
list(FILTER dm_all_headers EXCLUDE REGEX "^(build|dist)/")

set(dm_header_sources)
set(dm_header_dirs)
foreach(header ${dm_all_headers})
  get_filename_component(dir ${header} DIRECTORY)
  list(APPEND dm_header_dirs ${PROJECT_SOURCE_DIR}/${dir})
  get_filename_component(name ${header} NAME_WE)
  if(NOT DM_WIN32 AND name MATCHES "_win32$")
    continue()
  endif()
  if(DM_WIN32 AND name MATCHES "_native$")
    continue()
  endif()
  set(source ${CMAKE_BINARY_DIR}/headers-alone/${header}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${PROJECT_SOURCE_DIR}/${header}\"\n")
  list(APPEND dm_header_sources ${source})
endforeach()
list(REMOVE_DUPLICATES dm_header_dirs)

add_library(headers_alone OBJECT ${dm_header_sources})
# The headers find each other and the generated resource headers as the components'
# own builds do; GoogleTest's headers for the test kit.
target_include_directories(headers_alone PRIVATE ${dm_header_dirs}
  ${CMAKE_BINARY_DIR}/towerlight/res)
if(DM_WIN32)
  target_link_libraries(headers_alone PRIVATE gtest)
else()
  target_link_libraries(headers_alone PRIVATE GTest::gtest)
endif()
