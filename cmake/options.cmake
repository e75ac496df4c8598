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

# A Win32 GoogleTest executable whose cases CTest runs one by one under Wine, each in a
# process of its own, so that every case shows its time and cases run side by side.
# SERIAL: the cases share what is the whole machine's (the foreground, the screen, the
# session), so each runs alone, apart from every other test, and in the program's own
# order: what one case leaves in the session, the next one meets, as in one process.  SHARED FILTER (a GoogleTest
# filter): those cases share state of the prefix with one another and never run at the
# same time, but beside other tests.  FIXTURES_REQUIRED names a ctest fixture that every
# case needs; TIMEOUT is each case's limit in seconds (300 unless given).  Further runs of the same executable with another Unix locale (Wine takes
# the user language and ANSI code page from it) are added with dm_wine_test_locale and
# inherit all of these.
function(dm_wine_test name)
  if(NOT DM_WIN32)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "SHARED;FIXTURES_REQUIRED;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(properties "TIMEOUT ${T_TIMEOUT}")
  if(T_SERIAL)
    string(APPEND properties " RUN_SERIAL ON")
  endif()
  if(T_FIXTURES_REQUIRED)
    string(APPEND properties " FIXTURES_REQUIRED ${T_FIXTURES_REQUIRED}")
  endif()
  set_target_properties(${name} PROPERTIES DM_CASE_PROPERTIES "${properties}"
                                           DM_SHARED_CASES "${T_SHARED}"
                                           DM_CASES_IN_ORDER "${T_SERIAL}")
  dm_wine_cases(${name} "" "" "LABELS wine")
endfunction()

# Runs an existing Wine test executable again under LOCALE, limited to the cases that
# FILTER selects (a GoogleTest filter).
function(dm_wine_test_locale name locale filter)
  if(NOT DM_WIN32)
    return()
  endif()
  string(REGEX REPLACE "\\..*$" "" short ${locale})
  dm_wine_cases(${name} ${short} "${filter}"
                "LABELS \"wine;locale\" ENVIRONMENT \"LC_ALL=${locale}\"")
endfunction()

# The regular expression over "Suite.Case" that a GoogleTest filter of positive
# patterns stands for.
function(dm_filter_regex filter out_var)
  if(filter STREQUAL "")
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "." "\\." regex "${filter}")
  string(REPLACE "*" ".*" regex "${regex}")
  string(REPLACE "?" "." regex "${regex}")
  string(REPLACE ":" "|" regex "${regex}")
  set(${out_var} "^(${regex})$" PARENT_SCOPE)
endfunction()

# Registers one run of the cases of NAME: ctest lists them when it reads the tests, inside
# the sandbox (cmake/discover-wine-cases.cmake), since the program runs only there.  RUN
# tells runs of one program apart ("" for the plain run), FILTER chooses the cases and
# PROPERTIES adds to those the program's registration gave.
function(dm_wine_cases name run filter properties)
  get_target_property(base ${name} DM_CASE_PROPERTIES)
  get_target_property(shared ${name} DM_SHARED_CASES)
  get_target_property(in_order ${name} DM_CASES_IN_ORDER)
  dm_filter_regex("${shared}" shared_regex)
  set(prefix "${name}.")
  set(file_base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  if(run)
    string(APPEND prefix "${run}.")
    string(APPEND file_base ".${run}")
  endif()
  set(registration "${file_base}-cases-include.cmake")
  file(GENERATE OUTPUT "${registration}" CONTENT
"set(dm_exe [==[$<TARGET_FILE:${name}>]==])
set(dm_emulator [==[${PROJECT_SOURCE_DIR}/tests/support/wine-exec]==])
set(dm_prefix [==[${prefix}]==])
set(dm_filter [==[${filter}]==])
set(dm_properties [==[${base} ${properties}]==])
set(dm_shared [==[${shared_regex}]==])
set(dm_lock [==[${name}-shared]==])
set(dm_in_order ${in_order})
set(dm_cases_file [==[${file_base}-cases.cmake]==])
set(dm_registration [==[${registration}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/discover-wine-cases.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${registration}")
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
# here: SCRIPT (in the calling folder) is compiled again when one of FILES (relative to
# that folder, or absolute) changes.
function(dm_resource_includes script)
  set(deps)
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND deps ${path})
  endforeach()
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()

