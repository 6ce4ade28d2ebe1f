# fp_library(<name> [DEPS ...] [PRIVATE_DEPS ...]): one static library per source folder, made of every
# .cpp in the calling folder. Include paths start at src/, so "platform/core/GameObject.h".
function(fp_compile_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(FP_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC 12's flow-based warnings misfire inside libstdc++ and nlohmann-json when optimising
            # (array-bounds in std::map's tree, stringop-overflow in std::vector, maybe-uninitialized in
            # std::regex's automaton under the sanitizers): keep them as warnings.
            target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=stringop-overflow
                                                     -Wno-error=stringop-overread -Wno-error=restrict
                                                     -Wno-error=maybe-uninitialized)
        endif()
    endif()
endfunction()

function(fp_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    if(NOT sources)
        # A folder with headers only (or one being started): an interface target keeps the build whole.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    fp_compile_options(${name})
endfunction()

# fp_test(<name> [DEPS ...]): one GoogleTest executable of every .cpp in the calling folder.
function(fp_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} fp_test_support GTest::gtest GTest::gmock)
    fp_compile_options(${name})
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
                         "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen;LP_NUM_THREADS=2")
endfunction()

# fp_bench(<name> [DEPS ...]): one Google Benchmark executable of every .cpp in the calling folder.
function(fp_bench name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} fp_bench_support benchmark::benchmark)
    fp_compile_options(${name})
    set_property(GLOBAL APPEND PROPERTY FP_BENCHES ${name})
endfunction()
