# Writes one ctest entry per GoogleTest suite of a test program: run at the end of its link as
#   cmake -D exe=<program> -D out=<file> -D workdir=<folder> [-D env=<NAME=value>] -P gtest_suites.cmake
# Each entry runs the suite's tests in one process; COST is the number of tests, so that ctest
# starts the long suites first on a machine it has no timings from.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${exe} --gtest_list_tests
  WORKING_DIRECTORY ${workdir} OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${exe} --gtest_list_tests failed (${rc}):\n${errors}")
endif()
# Parameter comments may hold any text; names hold none of CMake's list separators.
string(REGEX REPLACE "[ \t]+#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ .]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
    if(NOT suite MATCHES "^DISABLED_")
      list(APPEND suites ${suite})
      set(count_${suite} 0)
    endif()
  elseif(line MATCHES "^  [^ ]" AND DEFINED count_${suite})
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
set(script "")
foreach(suite IN LISTS suites)
  string(APPEND script "add_test([==[${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n")
  string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
    " LABELS suite TIMEOUT 600 COST ${count_${suite}}")
  if(env)
    string(APPEND script " ENVIRONMENT [==[${env}]==]")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE ${out} "${script}")
