# qm_add_layer(NAME DIR [DEPS...]): one library per top-level folder (static, or shared with
# QM_SHARED_LAYERS), made of every .cpp below DIR. Product code is built without exceptions.
# Headers are included by their path from the repository root ("foundation/text/string.h").
function(qm_add_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  if(sources)
    add_library(${name} ${QM_LAYER_KIND} ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE -fno-exceptions)
    qm_precompile_headers(${name} layer)
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
  # Extra system libraries a layer needs are listed in DIR/libs.cmake, if any.
  if(EXISTS "${PROJECT_SOURCE_DIR}/${dir}/libs.cmake")
    include("${PROJECT_SOURCE_DIR}/${dir}/libs.cmake")
  endif()
endfunction()

# qm_precompile_headers(TARGET KIND): with QM_PCH, the target's sources are compiled with the
# standard headers of cmake/pch/KIND.h precompiled (layer or test).
function(qm_precompile_headers target kind)
  if(QM_PCH)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/${kind}.h")
  endif()
endfunction()

# qm_add_test_program(NAME DIR LIBS...): one GoogleTest program for a top-level folder, made of
# every *_test.cpp below tests/DIR, registered with CTest test by test.
function(qm_add_test_program name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qm_test_support ${ARGN})
  qm_precompile_headers(${name} test)
  # The headless tests draw text through the same font libraries as the GTK ones, whose caches
  # live as long as the process: the same leak suppressions apply. The time-out only catches a
  # hang: the service's kill test alone takes about 300 s in the sanitizer build on two cores.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan_gtk.supp")
endfunction()
