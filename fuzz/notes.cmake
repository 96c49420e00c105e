# Replays the stored input INPUT through PROGRAM and compares what it hands the library, written to NOTES, with the
# lines kept in INPUT.notes. With KEEP it writes those lines anew instead.
#
#     cmake -DPROGRAM=<fuzzer> -DINPUT=<stored input> -DNOTES=<scratch file> [-DKEEP=ON] -P notes.cmake

set(kept ${INPUT}.notes)
get_filename_component(folder ${NOTES} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${NOTES})
set(ENV{TAV_FUZZ_NOTES} ${NOTES})
# The leak check runs an input a second time.
execute_process(COMMAND ${PROGRAM} -runs=1 -detect_leaks=0 ${INPUT}
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${INPUT} ended ${PROGRAM} with ${status}:\n${log}")
endif()
file(STRINGS ${NOTES} given)
if(NOT given)
    message(FATAL_ERROR "${PROGRAM} notes nothing that it hands the library, so ${INPUT} cannot be checked")
endif()

if(KEEP)
    file(COPY_FILE ${NOTES} ${kept})
    return()
endif()
if(NOT EXISTS ${kept})
    message(FATAL_ERROR "${kept} is missing; `cmake --build --preset fuzz --target fuzz_notes` writes it")
endif()

file(STRINGS ${kept} expected)
list(LENGTH expected expected_count)
list(LENGTH given given_count)
set(count ${expected_count})
if(given_count GREATER count)
    set(count ${given_count})
endif()
foreach(index RANGE 1 ${count})
    math(EXPR at "${index} - 1")
    set(was "(nothing)")
    set(now "(nothing)")
    if(at LESS expected_count)
        list(GET expected ${at} was)
    endif()
    if(at LESS given_count)
        list(GET given ${at} now)
    endif()
    if(NOT was STREQUAL now)
        message(FATAL_ERROR "${INPUT} no longer hands the library what it was stored with. At line ${index} of "
                            "${kept}:\n  kept:  ${was}\n  given: ${now}\n"
                            "It may no longer reach its fault; see the head of fuzz/CMakeLists.txt.")
    endif()
endforeach()
