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
# notes.h makes the file only once the program notes something.
set(given "")
if(EXISTS ${NOTES})
    file(STRINGS ${NOTES} given)
endif()
set(ended "${INPUT} ended ${PROGRAM} with ${status}")
if(status EQUAL 0 AND NOT given)
    message(FATAL_ERROR "${PROGRAM} notes nothing that it hands the library, so ${INPUT} cannot be checked")
endif()

if(KEEP)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ended}:\n${log}")
    endif()
    file(COPY_FILE ${NOTES} ${kept})
    return()
endif()
if(NOT EXISTS ${kept})
    message(FATAL_ERROR "${kept} is missing; `cmake --build --preset fuzz --target fuzz_notes` writes it")
endif()

# A program that failed wrote the lines up to its end, with which the kept ones must begin; then the failure is its
# fault, and not a change of what the input means.
file(STRINGS ${kept} expected)
list(LENGTH expected expected_count)
list(LENGTH given given_count)
set(count ${given_count})
if(status EQUAL 0 AND expected_count GREATER count)
    set(count ${expected_count})
endif()
set(index 0)
while(index LESS count)
    set(was "(nothing)")
    set(now "(nothing)")
    if(index LESS expected_count)
        list(GET expected ${index} was)
    endif()
    if(index LESS given_count)
        list(GET given ${index} now)
    endif()
    math(EXPR index "${index} + 1")
    if(NOT was STREQUAL now)
        message(FATAL_ERROR "${INPUT} no longer hands the library what it was stored with. At line ${index} of "
                            "${kept}:\n  kept:  ${was}\n  given: ${now}\n"
                            "It may no longer reach its fault; see the head of fuzz/CMakeLists.txt.")
    endif()
endwhile()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ended}, having handed the library what it was stored with up to there:\n${log}")
endif()
