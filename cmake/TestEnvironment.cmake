# With DISPLAY unset JUCE opens :0, which may be a parallel test's virtual display that goes away
# mid-test. Every test gets a display that cannot exist; those that need one run under
# tests/host/with-virtual-display.sh, which starts a server of their own and overrides it.
set(GLOSSOLARIA_TEST_ENVIRONMENT "DISPLAY=:65535")
# Windows programs see no X display, as on Windows (Wine passes its own environment on to them), and
# Wine then opens none either.
if(WIN32)
  set(GLOSSOLARIA_TEST_ENVIRONMENT "DISPLAY=")
endif()

# glossolaria_headless_tests (): gives the tests added so far in the calling folder that environment.
# Tests found by gtest_discover_tests take it through its PROPERTIES instead.
function(glossolaria_headless_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${GLOSSOLARIA_TEST_ENVIRONMENT}")
  endif()
endfunction()
