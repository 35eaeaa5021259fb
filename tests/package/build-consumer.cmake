# cmake -DZEBRANT_BUILD_DIR=... -DCONSUMER_SOURCE_DIR=... -DSCRATCH_DIR=...
#       [-DEXAMPLES_SOURCE_DIR=examples/basics]
#       [-DINSTALLED_TOOL=bin/zebrant] [-DINSTALLED_QML_DIR=lib/.../qml] -P build-consumer.cmake
# The optional paths are relative to the prefix; empty ones skip their checks.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(prefix "${SCRATCH_DIR}/prefix")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Installed in one place and moved to another before use: everything must be
# found relative to where it is.
set(staging "${SCRATCH_DIR}/staging")
run("${CMAKE_COMMAND}" --install "${ZEBRANT_BUILD_DIR}" --prefix "${staging}")
file(RENAME "${staging}" "${prefix}")
set(expected_qml_dir "")
if(INSTALLED_QML_DIR)
    set(expected_qml_dir "${prefix}/${INSTALLED_QML_DIR}")
endif()
run("${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE_DIR}" -B "${SCRATCH_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DZEBRANT_PKGCONFIG_PATH=${prefix}"
    "-DZEBRANT_EXPECTED_QML_DIR=${expected_qml_dir}")
run("${CMAKE_COMMAND}" --build "${SCRATCH_DIR}/build")
foreach(program consumer_cmake consumer_pkgconfig)
    run("${SCRATCH_DIR}/build/${program}")
endforeach()

# Generation alone, where Qt Multimedia cannot be found.
if(GENERATION_SOURCE_DIR)
    run("${CMAKE_COMMAND}" -S "${GENERATION_SOURCE_DIR}" -B "${SCRATCH_DIR}/generation"
        "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Multimedia=ON)
    run("${CMAKE_COMMAND}" --build "${SCRATCH_DIR}/generation")
    run("${SCRATCH_DIR}/generation/generation_consumer")
endif()

# The installed tool finds its libraries relative to itself: no
# LD_LIBRARY_PATH, no QT_QPA_PLATFORM, no environment at all.
if(INSTALLED_TOOL)
    find_program(ENV_PROGRAM env REQUIRED)
    set(tool "${prefix}/${INSTALLED_TOOL}")
    set(symbol "${SCRATCH_DIR}/installed.png")
    run("${ENV_PROGRAM}" -i "${tool}" types)
    if(NOT run_output MATCHES "(^|\n)qr ")
        message(FATAL_ERROR "the installed tool lists no qr type:\n${run_output}")
    endif()
    run("${ENV_PROGRAM}" -i "${tool}" encode --type qr -o "${symbol}" "from the prefix")
    run("${ENV_PROGRAM}" -i "${tool}" decode "${symbol}")
    if(NOT run_output MATCHES "\tqr\tfrom the prefix\t")
        message(FATAL_ERROR "the installed tool did not read back its own symbol:\n${run_output}")
    endif()
endif()

# Both installed QML modules, found once through QQmlEngine::addImportPath
# with the package's Zebrant_QML_IMPORT_DIR and once through QML_IMPORT_PATH.
if(INSTALLED_QML_DIR)
    run("${CMAKE_COMMAND}" -E env --unset=QML_IMPORT_PATH
        "${SCRATCH_DIR}/build/consumer_qmlhost" --package)
    run("${CMAKE_COMMAND}" -E env "QML_IMPORT_PATH=${expected_qml_dir}"
        "${SCRATCH_DIR}/build/consumer_qmlhost")
endif()

# The examples page's programs, built as its text says: a project of their
# own given only the prefix. The window and camera programs are built; those
# that need neither run: a QR Code saved in three formats and read back, and
# the QML documents loaded through the import folder the package reports.
if(EXAMPLES_SOURCE_DIR)
    set(examples "${SCRATCH_DIR}/examples")
    run("${CMAKE_COMMAND}" -S "${EXAMPLES_SOURCE_DIR}" -B "${examples}" "-DCMAKE_PREFIX_PATH=${prefix}")
    run("${CMAKE_COMMAND}" --build "${examples}")
    foreach(program qrwindow camerascanner)
        if(NOT EXISTS "${examples}/${program}")
            message(FATAL_ERROR "the example ${program} was not built")
        endif()
    endforeach()
    foreach(suffix png svg pdf)
        run("${examples}/savesymbol" qr "example page" "${SCRATCH_DIR}/example.${suffix}")
        if(NOT EXISTS "${SCRATCH_DIR}/example.${suffix}")
            message(FATAL_ERROR "savesymbol wrote no ${suffix} file")
        endif()
    endforeach()
    run("${examples}/scanpicture" "${SCRATCH_DIR}/example.png")
    if(NOT run_output MATCHES ": QRCode example page\n")
        message(FATAL_ERROR "scanpicture did not read the saved symbol:\n${run_output}")
    endif()
    run("${examples}/labelpdf" "LOT-42" "${SCRATCH_DIR}/label.pdf" 300)
    if(NOT EXISTS "${SCRATCH_DIR}/label.pdf")
        message(FATAL_ERROR "labelpdf wrote no file")
    endif()
    foreach(document barcodefield camerascanner stillscanner)
        run("${CMAKE_COMMAND}" -E env --unset=QML_IMPORT_PATH
            "${examples}/qmlrunner" --check "${EXAMPLES_SOURCE_DIR}/${document}.qml")
    endforeach()
endif()
