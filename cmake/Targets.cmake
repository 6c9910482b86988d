include(GoogleTest)

# tindral_add_subdirectories(folders...)
function(tindral_add_subdirectories)
    foreach(folder IN LISTS ARGN)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# tindral_add_library(NAME SOURCES files... [PUBLIC libraries...] [PRIVATE libraries...])
function(tindral_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${TINDRAL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# tindral_add_plugin(ID SOURCES files... LIBRARIES libraries...)
# The thin lib<ID>.so around a plugin's static library; it exports tindral_plugin_init alone.
function(tindral_add_plugin id)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    set(exports ${PROJECT_SOURCE_DIR}/cmake/plugin.map)
    add_library(${id} MODULE ${ARG_SOURCES})
    target_compile_options(${id} PRIVATE ${TINDRAL_WARNINGS})
    target_link_libraries(${id} PRIVATE ${ARG_LIBRARIES})
    target_link_options(${id} PRIVATE LINKER:--version-script=${exports} LINKER:--as-needed
                        $<$<CXX_COMPILER_ID:GNU>:LINKER:--no-undefined>)
    set_target_properties(${id} PROPERTIES LINK_DEPENDS ${exports})
endfunction()

# tindral_embed_glsl(TARGET files...)
# Lets the target's sources take shaders/x.glsl as a string literal: #include "shaders/x.glsl.inc"
function(tindral_embed_glsl target)
    set(script ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake)
    foreach(shader IN LISTS ARGN)
        set(input ${CMAKE_CURRENT_SOURCE_DIR}/${shader})
        set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${shader}.inc)
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${script}
            DEPENDS ${input} ${script}
            COMMENT "Embedding ${shader}"
            VERBATIM)
        target_sources(${target} PRIVATE ${output})
    endforeach()
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/embedded)
endfunction()

add_custom_target(tests)
add_custom_target(threaded_tests)
add_custom_target(benchmarks)
add_custom_target(fuzzers)

function(_tindral_add_program name folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;NEEDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${TINDRAL_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
    add_dependencies(${folder} ${name})
    if(ARG_NEEDS)
        add_dependencies(${name} ${ARG_NEEDS})
    endif()
endfunction()

# tindral_add_test(NAME [DISPLAY] [THREADED] [CORES n]
#                  SOURCES files... [LIBRARIES libraries...] [NEEDS targets...])
# CTest runs each test case in a sandbox of its own. build/PRESET/whole runs the program once as a
# whole, twice over and shuffled, so that no case leans on a process of its own.
#   DISPLAY   the cases get an X display
#   THREADED  CI runs them under the thread sanitizer too
#   CORES     what one case keeps busy, so that real-time tests are not starved by their neighbours
#   NEEDS     programs and plugins that the cases start or load
function(tindral_add_test name)
    cmake_parse_arguments(ARG "DISPLAY;THREADED" "CORES" "" ${ARGN})
    _tindral_add_program(${name} tests ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE test_main)

    set(sandbox ${PROJECT_SOURCE_DIR}/scripts/sandbox)
    if(NOT ARG_DISPLAY)
        list(APPEND sandbox --no-display)
    endif()
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${sandbox}")

    if(ARG_THREADED)
        add_dependencies(threaded_tests ${name})
    elseif(TINDRAL_SANITIZE STREQUAL "thread")
        return()
    endif()
    if(NOT ARG_CORES)
        set(ARG_CORES 1)
    endif()
    gtest_discover_tests(${name} TEST_PREFIX ${name}/ NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 180 PROCESSORS ${ARG_CORES})

    set(run "add_test(${name}")
    foreach(argument IN LISTS sandbox ITEMS $<TARGET_FILE:${name}> --gtest_repeat=2 --gtest_shuffle)
        string(APPEND run " [==[${argument}]==]")
    endforeach()
    string(APPEND run ")\nset_tests_properties(${name} PROPERTIES TIMEOUT 1800 PROCESSORS ${ARG_CORES})\n")
    set_property(GLOBAL APPEND_STRING PROPERTY TINDRAL_WHOLE_RUNS "${run}")
endfunction()

# tindral_write_whole_runs(): writes build/PRESET/whole, after the last tindral_add_test.
function(tindral_write_whole_runs)
    get_property(runs GLOBAL PROPERTY TINDRAL_WHOLE_RUNS)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/whole/CTestTestfile.cmake CONTENT "${runs}")
endfunction()

# tindral_add_benchmark(NAME SOURCES files... [LIBRARIES libraries...] [NEEDS targets...])
function(tindral_add_benchmark name)
    _tindral_add_program(${name} benchmarks ${ARGN})
    target_link_libraries(${name} PRIVATE bench_main)
endfunction()

# tindral_add_fuzzer(NAME libraries...)
# Builds NAME_fuzz.cpp, which scripts/fuzz runs on corpus/NAME. Only the fuzz preset can link it.
function(tindral_add_fuzzer name)
    _tindral_add_program(${name}_fuzz fuzzers SOURCES fuzz.cpp ${name}_fuzz.cpp
                         LIBRARIES test_support ${ARGN})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
endfunction()
