# Run by ctest, not by the configure step: lists the cases of one Win32 GoogleTest
# program under Wine and registers each as a test of its own.  The program can only run
# inside the sandboxed prefix that tests/support/run-wine-tests prepares, so the list is
# made there, when ctest reads the tests, and made again only when the program (or its
# registration) is newer than the list.
#
# The include file that dm_wine_cases writes sets, before including this one:
#   dm_exe         the program
#   dm_emulator    tests/support/wine-exec
#   dm_prefix      the prefix of every case's test name ("dmlib_tests_win32.")
#   dm_filter      a GoogleTest filter that chooses the cases ("" for all)
#   dm_properties  the test properties of every case, as written in set_tests_properties
#   dm_shared      a regular expression over "Suite.Case": cases that share state of the
#                  machine and so never run at the same time as one another ("" for none)
#   dm_lock        the resource lock those cases hold
#   dm_in_order    ON: each case waits for the one listed before it, so that the cases
#                  run in the program's own order, as they would in one process
#   dm_cases_file  where the list of tests is kept
#   dm_registration  the include file itself

# A failed listing still shows as a failing test that runs the listing again, rather
# than leaving the program's cases out of the run without a word; it is not kept, so the
# next run lists the cases afresh.
function(dm_register_failed_listing output)
  file(REMOVE "${dm_cases_file}")
  message(WARNING "${dm_exe}: its cases could not be listed:\n${output}")
  add_test("${dm_prefix}listing" "${dm_emulator}" "${dm_exe}" --gtest_list_tests)
  set_tests_properties("${dm_prefix}listing" PROPERTIES LABELS wine)
endfunction()

function(dm_discover_cases)
  set(filter_argument)
  if(dm_filter)
    set(filter_argument "--gtest_filter=${dm_filter}")
  endif()
  execute_process(COMMAND "${dm_emulator}" "${dm_exe}" --gtest_list_tests ${filter_argument}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    dm_register_failed_listing("${result}\n${output}${errors}")
    return()
  endif()

  # Windows programs end their lines with CR LF.
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  set(suite "")
  set(previous "")
  set(count 0)
  foreach(line IN LISTS lines)
    # A parameterised case carries its parameter after " # "; the filter takes the name.
    string(REGEX REPLACE " +#.*$" "" line "${line}")
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)$")
      set(case "${suite}.${CMAKE_MATCH_1}")
      set(test "${dm_prefix}${case}")
      string(APPEND script
             "add_test([==[${test}]==] \"${dm_emulator}\" \"${dm_exe}\""
             " [==[--gtest_filter=${case}]==])\n"
             "set_tests_properties([==[${test}]==] PROPERTIES ${dm_properties})\n")
      if(dm_in_order AND previous)
        string(APPEND script
               "set_tests_properties([==[${test}]==] PROPERTIES DEPENDS [==[${previous}]==])\n")
      endif()
      set(previous "${test}")
      if(dm_shared AND case MATCHES "${dm_shared}")
        string(APPEND script
               "set_tests_properties([==[${test}]==] PROPERTIES RESOURCE_LOCK ${dm_lock})\n")
      endif()
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    dm_register_failed_listing("no cases in the listing:\n${output}")
    return()
  endif()
  file(WRITE "${dm_cases_file}" "${script}")
endfunction()

if(NOT EXISTS "${dm_cases_file}" OR "${dm_exe}" IS_NEWER_THAN "${dm_cases_file}" OR
   "${dm_registration}" IS_NEWER_THAN "${dm_cases_file}")
  dm_discover_cases()
endif()
if(EXISTS "${dm_cases_file}")
  include("${dm_cases_file}")
endif()
