# With DISPLAY unset JUCE opens :0, which may be a parallel test's virtual display that goes away
# mid-test. Every test gets a display that cannot exist; those that need one run under
# tests/host/with-virtual-display.sh, which starts a server of their own and overrides it.
set(GLOSSOLARIA_TEST_ENVIRONMENT "DISPLAY=:65535")
# Windows programs see no X display, as on Windows (Wine passes its own environment on to them), and
# Wine then opens none either.
if(WIN32)
  set(GLOSSOLARIA_TEST_ENVIRONMENT "DISPLAY=")
endif()

# One time limit for every test, well above what any needs, so that only a hang reaches it. A program
# run as one test (see glossolaria_discover_tests) gets it ten times; LMMS's render under CPU
# emulation, the slowest single test, sets its own.
set(GLOSSOLARIA_TEST_TIMEOUT 600)

# glossolaria_headless_tests (): gives the tests added so far in the calling folder that environment
# and, unless they set their own, the time limit. Tests found by gtest_discover_tests take both
# through its PROPERTIES instead.
function(glossolaria_headless_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${GLOSSOLARIA_TEST_TIMEOUT})
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${GLOSSOLARIA_TEST_ENVIRONMENT}")
  endforeach()
endfunction()

# glossolaria_discover_tests (<target> [DISCOVERY_TIMEOUT seconds] [TEST_FILTER filter] [PROPERTIES ...])
# Registers a GoogleTest program's cases with CTest, each with the test environment. Where the
# toolchain asks for one test per program (32-bit Windows, whose Wine may run under CPU emulation,
# where listing the cases would start every program once more at build time), the program is one
# test that runs the cases its filter selects, with a timeout ten times as long.
function(glossolaria_discover_tests target)
  cmake_parse_arguments(T "" "DISCOVERY_TIMEOUT;TEST_FILTER" "PROPERTIES" ${ARGN})
  if(NOT T_DISCOVERY_TIMEOUT)
    set(T_DISCOVERY_TIMEOUT 60)
  endif()
  if(NOT T_TEST_FILTER)
    set(T_TEST_FILTER "*")
  endif()
  if(GLOSSOLARIA_TESTS_PER_PROGRAM)
    math(EXPR timeout "${GLOSSOLARIA_TEST_TIMEOUT} * 10")
    add_test(NAME ${target} COMMAND ${target} --gtest_filter=${T_TEST_FILTER})
    set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${GLOSSOLARIA_TEST_ENVIRONMENT}" ${T_PROPERTIES})
  else()
    gtest_discover_tests(${target} TEST_FILTER "${T_TEST_FILTER}" DISCOVERY_TIMEOUT ${T_DISCOVERY_TIMEOUT}
      PROPERTIES TIMEOUT ${GLOSSOLARIA_TEST_TIMEOUT} ENVIRONMENT "${GLOSSOLARIA_TEST_ENVIRONMENT}" ${T_PROPERTIES})
  endif()
endfunction()
