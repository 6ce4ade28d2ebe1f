# The libraries both builds compile from Debian's source packages, with the game's own flags, so that the
# desktop and the browser compute the same floats from the same run (scripts/fetch-sources unpacks them):
#   fp_libm               musl's src/math under names of ours (fp_sinf...), and a stable qsort;
#   Bullet::Bullet        LinearMath, BulletCollision, BulletDynamics (single precision);
#   Recast::Recast, Recast::Detour, Recast::DetourCrowd.
# Bullet and Recast/Detour read platform/math/libm/ThirdPartyMath.h before each source: their sin, cos,
# atan2, pow... and qsort become fp_libm's, with no change to their files. So does every source that
# includes their headers (a usage requirement): their inline functions (btQuaternion's btSin, btAcos...)
# are compiled there.
# FP_SOURCES_DIR: the cache variable, else the environment's (as the script reads it), else build/sources.
set(_fp_doc "The unpacked source packages (scripts/fetch-sources)")
set(FP_SOURCES_DIR "$ENV{FP_SOURCES_DIR}" CACHE PATH "${_fp_doc}")
set(_fp_dir "${FP_SOURCES_DIR}")
if(NOT _fp_dir)
    set(_fp_dir build/sources)
endif()
get_filename_component(_fp_dir "${_fp_dir}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
set(FP_SOURCES_DIR "${_fp_dir}" CACHE PATH "${_fp_doc}" FORCE)
execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-sources" "${FP_SOURCES_DIR}"
                RESULT_VARIABLE _fp_fetch)
if(NOT _fp_fetch EQUAL 0)
    message(FATAL_ERROR "scripts/fetch-sources ${FP_SOURCES_DIR} failed: the build needs the source packages "
                        "of musl, bullet and recastnavigation (see its messages above).")
endif()
foreach(pkg musl bullet recastnavigation)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${FP_SOURCES_DIR}/stamps/${pkg}")
endforeach()
set(_fp_musl "${FP_SOURCES_DIR}/musl")
set(_fp_bullet "${FP_SOURCES_DIR}/bullet/src")
set(_fp_recast "${FP_SOURCES_DIR}/recastnavigation")
set(_fp_libm_dir "${PROJECT_SOURCE_DIR}/src/platform/math/libm")

# fp_third_party(<target>): the options of a library that is not ours. The same optimisation in every build
# type (they are not what one debugs), no sanitizers (their code is not what the sanitizer builds check),
# and -ffp-contract=off from the top-level list like everything else.
function(fp_third_party target)
    target_compile_options(${target} PRIVATE -O2)
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=" OR CMAKE_C_FLAGS MATCHES "-fsanitize=")
        target_compile_options(${target} PRIVATE -fno-sanitize=all)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# musl's maths: the functions MuslNames.h renames, their kernels, error helpers and tables. The generic
# code only (arch/generic): no x87 or FMA variants, so both builds run the same instructions' worth of
# arithmetic. musl's own build flags for its C (C99, excess precision as the standard says, rounding
# modes respected, no strict aliasing).
set(_fp_libm_functions
    sinf cosf tanf asinf acosf atanf atan2f hypotf cbrtf expf exp2f logf log2f log10f powf
    sin cos tan asin acos atan atan2 hypot cbrt exp exp2 log log2 log10 pow
    __sin __cos __tan __rem_pio2 __rem_pio2_large __sindf __cosdf __tandf __rem_pio2f
    __math_oflow __math_uflow __math_xflow __math_divzero __math_invalid
    __math_oflowf __math_uflowf __math_xflowf __math_divzerof __math_invalidf
    exp_data exp2f_data log_data logf_data log2_data log2f_data pow_data powf_data)
list(TRANSFORM _fp_libm_functions PREPEND "${_fp_musl}/src/math/" OUTPUT_VARIABLE _fp_libm_sources)
list(TRANSFORM _fp_libm_sources APPEND ".c")
add_library(fp_libm STATIC ${_fp_libm_sources} "${_fp_libm_dir}/StableQsort.c")
target_include_directories(fp_libm PUBLIC "${PROJECT_SOURCE_DIR}/src")
set_source_files_properties(${_fp_libm_sources} PROPERTIES
    COMPILE_OPTIONS "-include;${_fp_libm_dir}/MuslNames.h"
    INCLUDE_DIRECTORIES "${_fp_musl}/src/internal;${_fp_musl}/arch/generic")
# (clang, and so emcc, has no rounding modes to respect on wasm: it only warns about the option. The game
# never leaves round-to-nearest, so what either compiler folds at compile time is what would run.)
target_compile_options(fp_libm PRIVATE -std=c99 -fno-strict-aliasing
                       $<$<C_COMPILER_ID:GNU>:-frounding-math -fexcess-precision=standard>)
fp_third_party(fp_libm)
# The compiler's default warnings stay on: a call to a function whose renamed prototype is missing would
# otherwise be an implicit int function, silently.
target_compile_options(fp_libm PRIVATE -Werror=implicit-function-declaration)

set(_fp_force_include "-include;${_fp_libm_dir}/ThirdPartyMath.h")

add_library(fp_bullet STATIC "${_fp_bullet}/btLinearMathAll.cpp" "${_fp_bullet}/btBulletCollisionAll.cpp"
                             "${_fp_bullet}/btBulletDynamicsAll.cpp")
target_include_directories(fp_bullet SYSTEM PUBLIC "${_fp_bullet}")
target_include_directories(fp_bullet PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_compile_options(fp_bullet PUBLIC ${_fp_force_include})
target_link_libraries(fp_bullet PUBLIC fp_libm)
fp_third_party(fp_bullet)
target_compile_options(fp_bullet PRIVATE -w)
add_library(Bullet::Bullet ALIAS fp_bullet)

foreach(lib Recast Detour DetourCrowd)
    file(GLOB _fp_sources CONFIGURE_DEPENDS "${_fp_recast}/${lib}/Source/*.cpp")
    add_library(fp_${lib} STATIC ${_fp_sources})
    target_include_directories(fp_${lib} SYSTEM PUBLIC "${_fp_recast}/${lib}/Include")
    target_include_directories(fp_${lib} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(fp_${lib} PUBLIC ${_fp_force_include})
    target_link_libraries(fp_${lib} PUBLIC fp_libm)
    fp_third_party(fp_${lib})
    target_compile_options(fp_${lib} PRIVATE -w)
    add_library(Recast::${lib} ALIAS fp_${lib})
endforeach()
target_link_libraries(fp_DetourCrowd PUBLIC fp_Detour)
