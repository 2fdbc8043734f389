# Runs the equivalence cases through the plain build of the engine once and through the shipped
# one on every kernel set this processor runs, and compares each run with the plain one.
#   cmake -DFAST=... -DPLAIN=... -DCOMPARE=... -DWORK_DIR=... [-DEMULATOR=a|b|c] [-DSECONDS=s] -P RunEngineEquivalence.cmake
# EMULATOR (a cross build's, '|' between its words) runs each program; SECONDS keeps each case
# to its first seconds, as an emulator takes about thirty times as long.

string(REPLACE "|" ";" emulator "${EMULATOR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run_or_fail what)
    execute_process(COMMAND ${emulator} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result})")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

run_or_fail("listing the kernel sets" "${FAST}" --kernels)
string(STRIP "${run_output}" kernel_sets)
string(REPLACE "\n" ";" kernel_sets "${kernel_sets}")
list(GET kernel_sets 0 build_path)

run_or_fail("the plain build's cases" "${PLAIN}" ${build_path} "${WORK_DIR}/plain.cases" ${SECONDS})
set(outside_the_rule "")
foreach(kernels IN LISTS kernel_sets)
    message("-- the shipped engine on the kernel set '${kernels}' against the plain build")
    run_or_fail("the shipped engine's cases on '${kernels}'" "${FAST}" ${kernels} "${WORK_DIR}/${kernels}.cases" ${SECONDS})
    execute_process(COMMAND ${emulator} "${COMPARE}" "${WORK_DIR}/plain.cases" "${WORK_DIR}/${kernels}.cases"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT result EQUAL 0)
        list(APPEND outside_the_rule ${kernels})
    endif()
    file(REMOVE "${WORK_DIR}/${kernels}.cases")
endforeach()
file(REMOVE "${WORK_DIR}/plain.cases")
if(outside_the_rule)
    message(FATAL_ERROR "outside the equivalence rule on the kernel sets: ${outside_the_rule}")
endif()
