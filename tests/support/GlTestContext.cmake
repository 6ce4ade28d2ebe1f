# A hidden window with a GLES 3.0 context for the render tests and benchmarks (SDL's offscreen driver).
# Included by each CMakeLists.txt that needs it; the guard makes the library once.
if(NOT TARGET fp_gl_test_context)
    add_library(fp_gl_test_context STATIC "${CMAKE_CURRENT_LIST_DIR}/GlTestContext.cpp")
    target_include_directories(fp_gl_test_context PUBLIC "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(fp_gl_test_context PRIVATE SDL2::SDL2 PkgConfig::GLES)
    fp_compile_options(fp_gl_test_context)
endif()
