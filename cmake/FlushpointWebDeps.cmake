# The browser build's libraries (emscripten): the ones scripts/build-web-deps built into FP_WEB_DEPS_DIR,
# and only those; pkg-config and the system's libraries are for the native build. The targets and
# variables have the names FlushpointDeps.cmake gives the native ones, so the targets that use them are
# the same for both builds.
# FP_WEB_DEPS_DIR: the cache variable, else the environment's (as the script reads it), else build/web-deps.
set(_fp_doc "The browser build's libraries (scripts/build-web-deps)")
set(FP_WEB_DEPS_DIR "$ENV{FP_WEB_DEPS_DIR}" CACHE PATH "${_fp_doc}")
set(_fp_dir "${FP_WEB_DEPS_DIR}")
if(NOT _fp_dir)
    set(_fp_dir build/web-deps)
endif()
get_filename_component(_fp_dir "${_fp_dir}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
set(FP_WEB_DEPS_DIR "${_fp_dir}" CACHE PATH "${_fp_doc}" FORCE)
set(_fp_web_libraries headers sdl2 sdl2_mixer stb imgui sqlite)
foreach(lib IN LISTS _fp_web_libraries)
    if(NOT EXISTS "${FP_WEB_DEPS_DIR}/stamps/${lib}")
        message(FATAL_ERROR "The browser build's library '${lib}' is not in ${FP_WEB_DEPS_DIR}: run "
                            "scripts/build-web-deps ${FP_WEB_DEPS_DIR} (make web-deps) first.")
    endif()
endforeach()
# A new build of the libraries configures the game again.
foreach(lib IN LISTS _fp_web_libraries)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${FP_WEB_DEPS_DIR}/stamps/${lib}")
endforeach()
if(FP_BUILD_TESTS OR FP_BUILD_BENCH OR FP_BUILD_FUZZ)
    message(FATAL_ERROR "The browser build has no GoogleTest, Google Benchmark or libFuzzer: configure it "
                        "with FP_BUILD_TESTS, FP_BUILD_BENCH and FP_BUILD_FUZZ off (the web preset does).")
endif()

set(_fp_web_include "${FP_WEB_DEPS_DIR}/include")
set(_fp_web_lib "${FP_WEB_DEPS_DIR}/lib")

# fp_web_library(<target> [LIBS name...] [INCLUDES dir...] [DEFINES def...] [OPTIONS opt...]
#                [LINK_OPTIONS opt...] [DEPS target...]): an imported target over archives in lib/.
function(fp_web_library target)
    cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES;OPTIONS;LINK_OPTIONS;DEPS" ${ARGN})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set(paths)
    foreach(lib IN LISTS ARG_LIBS)
        set(path "${_fp_web_lib}/lib${lib}.a")
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "${path} is missing: run scripts/build-web-deps ${FP_WEB_DEPS_DIR} again.")
        endif()
        list(APPEND paths "${path}")
    endforeach()
    set_target_properties(${target} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${_fp_web_include};${ARG_INCLUDES}"
        INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
        INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}"
        INTERFACE_LINK_LIBRARIES "${paths};${ARG_DEPS}"
        INTERFACE_LINK_OPTIONS "${ARG_LINK_OPTIONS}")
endfunction()

# No threads in the browser build (with them the page would need cross-origin isolation): an empty
# Threads::Threads, so that nothing adds -pthread.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(Threads_FOUND TRUE)

fp_web_library(fmt::fmt DEFINES FMT_HEADER_ONLY=1)
fp_web_library(nlohmann_json::nlohmann_json)
fp_web_library(glm::glm)
fp_web_library(CLI11::CLI11)
fp_web_library(SQLite::SQLite3 LIBS sqlite3)
# SDL2 takes emscripten's SDL 1.2 headers off the include path and keeps its own JavaScript library out
# of the link (USE_SDL=0); its Web Audio code calls two JavaScript functions that nothing else pulls in.
# Their names start with '$', which no link option survives CMake's and the shell's quoting with: emcc
# reads them from a file.
file(WRITE "${PROJECT_BINARY_DIR}/sdl2-js-functions.txt" "$autoResumeAudioContext\n$dynCall\n")
fp_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES "${_fp_web_include}/SDL2" OPTIONS "-sUSE_SDL=0"
               LINK_OPTIONS "-sUSE_SDL=0"
                            "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/sdl2-js-functions.txt")
fp_web_library(PkgConfig::SDL2MIXER LIBS SDL2_mixer DEPS SDL2::SDL2)
# OpenGL ES 3.0 is WebGL 2; emscripten itself provides GLES and EGL.
fp_web_library(PkgConfig::GLES LINK_OPTIONS "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2")
fp_web_library(PkgConfig::EGL LINK_OPTIONS "-lEGL")

# stb and Dear ImGui, as variables like the native ones.
set(STB_INCLUDE_DIR "${_fp_web_include}/stb")
set(STB_LIBRARY "${_fp_web_lib}/libstb.a")
set(IMGUI_INCLUDE_DIR "${_fp_web_include}/imgui")
set(IMGUI_LIBRARY "${_fp_web_lib}/libimgui.a")
set(IMGUI_BACKENDS_DIR "${FP_WEB_DEPS_DIR}/share/imgui/backends")

# Node.js runs the tests' wasm (its fetch must stay off for emscripten's loader), and emscripten's
# JavaScript optimiser needs acorn, which a Node.js from outside Debian does not find by itself.
find_program(FP_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${FP_NODE};--no-experimental-fetch" CACHE STRING
    "Runs the browser build's programs (tests)" FORCE)
execute_process(COMMAND "${FP_NODE}" -e "require('acorn')" RESULT_VARIABLE _fp_acorn OUTPUT_QUIET ERROR_QUIET)
if(NOT _fp_acorn EQUAL 0 AND EXISTS /usr/share/nodejs/acorn)
    set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
    set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()
