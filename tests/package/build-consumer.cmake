# cmake -DZEBRANT_BUILD_DIR=... -DCONSUMER_SOURCE_DIR=... -DSCRATCH_DIR=... -P build-consumer.cmake
file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(prefix "${SCRATCH_DIR}/prefix")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
endfunction()

run("${CMAKE_COMMAND}" --install "${ZEBRANT_BUILD_DIR}" --prefix "${prefix}")
run("${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE_DIR}" -B "${SCRATCH_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DZEBRANT_PKGCONFIG_PATH=${prefix}")
run("${CMAKE_COMMAND}" --build "${SCRATCH_DIR}/build")
foreach(program consumer_cmake consumer_pkgconfig)
    run("${SCRATCH_DIR}/build/${program}")
endforeach()
