# Run by CTest when it starts, with suite_executable set: one CTest test per
# GoogleTest suite of that executable, which runs the suite's tests in one
# process.

if(NOT EXISTS "${suite_executable}")
  get_filename_component(target "${suite_executable}" NAME)
  add_test("${target}_NOT_BUILT" "${target}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${suite_executable}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed TIMEOUT 60)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${suite_executable} (${listed}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot; its tests' lines are indented.
  if(line MATCHES "^([^ ]+)\\.( |$)")
    add_test("${CMAKE_MATCH_1}" "${suite_executable}" "--gtest_filter=${CMAKE_MATCH_1}.*")
    set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endforeach()
