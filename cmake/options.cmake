# Compile options and the helpers that every component's build file uses.

option(DM_WERROR "Treat compiler warnings as errors" OFF)
option(DM_FUZZ "Build the libFuzzer targets (clang, native only)" OFF)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra)
if(DM_WERROR)
  add_compile_options(-Werror)
endif()

# The deliverables ship optimised (scripts build the cross tree as Release), at -O2.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

if(WIN32)
  set(DM_WIN32 ON)
  # The deliverables target the classic 32-bit desktop; pin the header level so that
  # record sizes do not follow whatever the headers default to.
  add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 WIN32_LEAN_AND_MEAN)
  # Every deliverable and test links the C and C++ run-time statically, so that it
  # needs nothing but system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(DM_WIN32 OFF)
  if(DM_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g)
    add_link_options(-fsanitize=address,undefined)
  else()
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# Sources are told apart by name: FILE_win32.cpp calls Windows and is built only by
# MinGW, FILE_native.cpp stands in for the platform in the host build, every other
# source is portable and builds in both trees.
function(dm_split_sources out_var)
  set(result)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_win32\\.(cpp|c|rc)$")
      if(DM_WIN32)
        list(APPEND result ${src})
      endif()
    elseif(src MATCHES "_native\\.(cpp|c)$")
      if(NOT DM_WIN32)
        list(APPEND result ${src})
      endif()
    else()
      list(APPEND result ${src})
    endif()
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# Windows resource scripts: compiled with an explicit code page so that the bytes of
# every translated text are the ones written in the script.  The code page goes on the
# target's .rc sources themselves, since windres gets none of the target's compile
# options.  A script included from another one may still switch pages with
# "#pragma code_page".
function(dm_resource_codepage target codepage)
  if(NOT DM_WIN32)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.rc$")
      set_property(SOURCE ${src} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -c${codepage})
    endif()
  endforeach()
endfunction()

# A native GoogleTest executable, its cases registered one by one with CTest.
function(dm_native_test name)
  if(DM_WIN32 OR DM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# A Win32 GoogleTest executable that CTest runs under Wine.  Further runs of the same
# executable with another Unix locale (Wine takes the user language and ANSI code page
# from it) are added with dm_wine_test_locale.
function(dm_wine_test name)
  if(NOT DM_WIN32)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT 300)
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
endfunction()

# Runs an existing Wine test executable again under LOCALE, limited to the cases that
# FILTER selects (a GoogleTest filter).
function(dm_wine_test_locale name locale filter)
  if(NOT DM_WIN32)
    return()
  endif()
  string(REGEX REPLACE "\\..*$" "" short ${locale})
  set(test_name ${name}.${short})
  add_test(NAME ${test_name} COMMAND ${name} --gtest_filter=${filter})
  set_tests_properties(${test_name} PROPERTIES
    LABELS "wine;locale" TIMEOUT 300 ENVIRONMENT "LC_ALL=${locale}")
endfunction()

# A libFuzzer target over portable code.
function(dm_fuzz_target name)
  if(NOT DM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY DM_FUZZ_TARGETS ${name})
endfunction()

# The test sources of a folder: portable test_*.cpp files run natively and again under
# Wine; test_*_win32.cpp files run only under Wine.
function(dm_test_sources portable_var win32_var dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  set(portable)
  set(win32)
  foreach(src IN LISTS all)
    if(src MATCHES "_win32\\.cpp$")
      list(APPEND win32 ${src})
    elseif(NOT src MATCHES "_native\\.cpp$")
      list(APPEND portable ${src})
    endif()
  endforeach()
  set(${portable_var} ${portable} PARENT_SCOPE)
  set(${win32_var} ${win32} PARENT_SCOPE)
endfunction()

# A test that a built binary imports system DLLs only; VERSION_RESOURCE also asks for a
# version resource, EXPORTS for exactly the exported names given.
function(dm_binary_test name target)
  if(NOT DM_WIN32)
    return()
  endif()
  cmake_parse_arguments(T "VERSION_RESOURCE" "" "EXPORTS" ${ARGN})
  set(args)
  if(T_VERSION_RESOURCE)
    list(APPEND args --version-resource)
  endif()
  if(T_EXPORTS)
    list(APPEND args --exports ${T_EXPORTS})
  endif()
  add_test(NAME ${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/check-binary ${CMAKE_OBJDUMP}
                   $<TARGET_FILE:${target}> ${args})
  set_tests_properties(${name} PROPERTIES LABELS wine)
endfunction()

# windres reports no dependencies, so the files a resource script includes are named
# here: SCRIPT (in the calling folder) is compiled again when a file matching one of
# the GLOBS patterns in that folder, or one of FILES, changes.
function(dm_resource_includes script)
  cmake_parse_arguments(T "" "" "GLOBS;FILES" ${ARGN})
  set(deps ${T_FILES})
  foreach(pattern IN LISTS T_GLOBS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    list(APPEND deps ${found})
  endforeach()
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()

