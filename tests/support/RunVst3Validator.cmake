# Runs Steinberg's VST3 validator on a bundle and fails unless it exits with 0 and its summary line
# reports passed tests and no failed one.
#   cmake -DVALIDATOR=<validator> -DBUNDLE=<Vexotune.vst3> [-DEXTENSIVE=ON] -P RunVst3Validator.cmake
if(NOT EXISTS "${VALIDATOR}")
    message(FATAL_ERROR "VST3 validator not found at '${VALIDATOR}': run scripts/setup-validator.sh "
        "(it builds the validator, a test dependency)")
endif()
if(NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "VST3 bundle not found at '${BUNDLE}'")
endif()

# The validator finds the module inside the bundle by the bundle's own name, so give it the
# bundle's real path (not .../Contents/x86_64-linux/../..).
file(REAL_PATH "${BUNDLE}" bundle)
set(options)
if(EXTENSIVE)
    list(APPEND options -e)
endif()

execute_process(COMMAND "${VALIDATOR}" ${options} "${bundle}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE output
    ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)

if(NOT status EQUAL 0)
    message(FATAL_ERROR "the VST3 validator exited with status ${status}")
endif()
if(NOT output MATCHES "Result: ([0-9]+) tests passed, ([0-9]+) tests failed")
    message(FATAL_ERROR "the VST3 validator printed no summary line")
endif()
if(NOT CMAKE_MATCH_2 EQUAL 0 OR CMAKE_MATCH_1 EQUAL 0)
    message(FATAL_ERROR "the VST3 validator reports ${CMAKE_MATCH_1} tests passed, ${CMAKE_MATCH_2} failed")
endif()
message("VST3 validator: ${CMAKE_MATCH_1} tests passed, 0 failed")
