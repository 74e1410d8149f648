# The layer table (cmake/layers.txt, which says what its rows mean) read into global properties:
# QM_LAYERS, the libraries bottom first, and for each library NAME the properties QM_LAYER_DIR_NAME
# and QM_LAYER_LINKS_NAME. The table's own format errors are the layer check's to report.
function(qm_read_layer_table)
  set(table "${PROJECT_SOURCE_DIR}/cmake/layers.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  file(STRINGS "${table}" rows)
  set(libraries "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "#.*" "" row "${row}")
    string(STRIP "${row}" row)
    if(NOT row MATCHES "^[0-9]")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(LENGTH fields count)
    if(count LESS 3)
      continue()
    endif()
    list(GET fields 1 dir)
    list(GET fields 2 name)
    set(links "")
    if(count GREATER 3)
      list(SUBLIST fields 3 -1 links)
    endif()
    list(APPEND libraries ${name})
    set_property(GLOBAL PROPERTY QM_LAYER_DIR_${name} "${dir}")
    set_property(GLOBAL PROPERTY QM_LAYER_LINKS_${name} "${links}")
  endforeach()
  set_property(GLOBAL PROPERTY QM_LAYERS "${libraries}")
endfunction()

# qm_layer_links(NAME OUT): the libraries that the table links library NAME to.
function(qm_layer_links name out)
  get_property(links GLOBAL PROPERTY QM_LAYER_LINKS_${name})
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# qm_add_layers(): every library of the table, bottom first, except those whose folder has a
# CMakeLists.txt of its own (which call qm_add_layer themselves).
function(qm_add_layers)
  get_property(libraries GLOBAL PROPERTY QM_LAYERS)
  foreach(name IN LISTS libraries)
    get_property(dir GLOBAL PROPERTY QM_LAYER_DIR_${name})
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      qm_layer_links(${name} links)
      qm_add_layer(${name} ${dir} ${links})
    endif()
  endforeach()
endfunction()

# qm_add_layer(NAME DIR [DEPS...]): one library (static, or shared with QM_SHARED_LAYERS), made of
# every .cpp below DIR except those below the folder of another library of the table. Product code
# is built without exceptions. Headers are included by their path from the repository root
# ("foundation/text/string.h").
function(qm_add_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  get_property(libraries GLOBAL PROPERTY QM_LAYERS)
  foreach(other IN LISTS libraries)
    get_property(other_dir GLOBAL PROPERTY QM_LAYER_DIR_${other})
    string(FIND "${other_dir}" "${dir}/" at)
    if(at EQUAL 0)
      list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${other_dir}/")
    endif()
  endforeach()
  if(sources)
    add_library(${name} ${QM_LAYER_KIND} ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE -fno-exceptions)
    qm_precompile_headers(${name} layer)
    qm_compile_in_batches(${name})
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
# standard headers of cmake/pch/KIND.h precompiled (layer or test). The header is precompiled once
# per kind, by the first target of that kind, and the others take that one: GCC takes a
# precompiled header only where every macro it was made with is defined alike, so then every
# target takes -pthread, which those on GTK, cairo and pango get from them (it defines _REENTRANT),
# the layers leave out the NAME_EXPORTS macro that CMake gives each shared library (no source
# reads it), and the test programs all define the folders of the helpers and the sources (those
# that add macros of their own reach no header of it). A target that could not take it fails to
# build (-Winvalid-pch, warnings as errors).
function(qm_precompile_headers target kind)
  if(QM_PCH)
    target_compile_options(${target} PRIVATE -pthread)
    if(kind STREQUAL "layer")
      set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    else()
      target_compile_definitions(${target} PRIVATE QM_HELPER_DIR="${PROJECT_BINARY_DIR}/tests"
                                                   QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    endif()
    get_property(first GLOBAL PROPERTY QM_PCH_FIRST_${kind})
    if(first)
      target_precompile_headers(${target} REUSE_FROM ${first})
    else()
      target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/${kind}.h")
      set_property(GLOBAL PROPERTY QM_PCH_FIRST_${kind} ${target})
    endif()
  endif()
endfunction()

# qm_compile_in_batches(TARGET): with QM_UNITY, the target's sources are compiled a few at a time
# as one source (a unity build), which reads the headers they share once. Every source is in a
# batch: a name of file scope (an anonymous namespace's function or constant, a static function, a
# macro left defined) is unique within its library and test program, which the layer check
# (scripts/check_file_scope_names.py) holds. In a batch a type of an anonymous namespace is seen
# from an "included" source, which GCC warns of (-Wsubobject-linkage) as it would in a header.
function(qm_compile_in_batches target)
  if(NOT QM_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH_SIZE})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# qm_test_browser(PROGRAM PROPERTIES_VAR): for a program of QM_TEST_PROGRAMS_WITH_BROWSER
# (tests/CMakeLists.txt), the CTest fixture of one Chromium shared by its browser tests
# (tests/browser/browser_server.mjs, started before the program's first test and stopped after its
# last); PROPERTIES_VAR is set to the test properties that require it and point the scripts at it
# (QM_SHARED_BROWSER), or emptied for a program without browser tests. They name the environment
# through ENVIRONMENT_MODIFICATION, a property of one value: gtest_discover_tests passes a list
# value on as separate arguments, of which ENVIRONMENT keeps only the first.
function(qm_test_browser program properties_var)
  set(${properties_var} "" PARENT_SCOPE)
  if(NOT program IN_LIST QM_TEST_PROGRAMS_WITH_BROWSER)
    return()
  endif()
  set(prefix "${PROJECT_BINARY_DIR}/browsers/${program}")
  set(server "${PROJECT_SOURCE_DIR}/tests/browser/browser_server.mjs")
  if(NOT TEST ${program}.browser)
    add_test(NAME ${program}.browser COMMAND node "${server}" start "${prefix}")
    add_test(NAME ${program}.browser_stop COMMAND node "${server}" stop "${prefix}")
    set_tests_properties(${program}.browser PROPERTIES FIXTURES_SETUP ${program}_browser TIMEOUT 300)
    set_tests_properties(${program}.browser_stop PROPERTIES FIXTURES_CLEANUP ${program}_browser TIMEOUT 300)
  endif()
  set(${properties_var} ENVIRONMENT_MODIFICATION "QM_SHARED_BROWSER=set:${prefix}" FIXTURES_REQUIRED ${program}_browser
      PARENT_SCOPE)
endfunction()

# qm_add_test_shards(PROGRAM SOURCES [SUFFIX S] [FILTER F] [ENVIRONMENT E...] [LABELS L...]): the
# tests of a GoogleTest program as CTest entries PROGRAM.shardIofN (then S), each a GoogleTest shard
# of the tests that the filter F selects, N being about a shard per QM_TEST_SOURCES_PER_SHARD of the
# program's SOURCES test sources. GoogleTest deals the tests round the shards in the program's order.
function(qm_add_test_shards program sources)
  cmake_parse_arguments(arg "" "SUFFIX;FILTER" "ENVIRONMENT;LABELS" ${ARGN})
  math(EXPR shards "(${sources} + ${QM_TEST_SOURCES_PER_SHARD} - 1) / ${QM_TEST_SOURCES_PER_SHARD}")
  math(EXPR last "${shards} - 1")
  set(filter)
  if(arg_FILTER)
    set(filter "--gtest_filter=${arg_FILTER}")
  endif()
  qm_test_browser(${program} browser)
  foreach(index RANGE ${last})
    set(test ${program}.shard${index}of${shards}${arg_SUFFIX})
    add_test(NAME ${test} COMMAND ${program} ${filter})
    set_tests_properties(${test} PROPERTIES TIMEOUT 900
                         ENVIRONMENT "${arg_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}" ${browser})
    if(arg_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${arg_LABELS}")
    endif()
  endforeach()
endfunction()

# qm_add_test_program(NAME DIR LIBS...): one GoogleTest program for a top-level folder, made of
# every *_test.cpp below tests/DIR, registered with CTest test by test; with QM_TEST_SHARDS as a few
# processes instead, each a GoogleTest shard of about QM_TEST_SOURCES_PER_SHARD sources' tests
# (but the programs of QM_TEST_PROGRAMS_UNSHARDED, tests/CMakeLists.txt).
# The store fault sweeps at every call are left out of both (tests/CMakeLists.txt registers them
# under their own label when QM_EVERY_CALL_SWEEPS asks for them).
function(qm_add_test_program name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qm_test_support ${ARGN})
  qm_precompile_headers(${name} test)
  qm_compile_in_batches(${name})
  # The headless tests draw text through the same font libraries as the GTK ones, whose caches
  # live as long as the process: the same leak suppressions apply. The time-out only catches a
  # hang: the service's kill test alone takes about 300 s in the sanitizer build on two cores.
  set(lsan "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan_gtk.supp;${QM_TEST_SANITIZER_OPTIONS}")
  set(not_every_call "*FaultSweepTest.*AtEveryCall")
  if(QM_TEST_SHARDS AND NOT name IN_LIST QM_TEST_PROGRAMS_UNSHARDED)
    list(LENGTH sources count)
    qm_add_test_shards(${name} ${count} FILTER "-${not_every_call}" ENVIRONMENT "${lsan}")
  else()
    qm_test_browser(${name} browser)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${not_every_call}"
                         PROPERTIES TIMEOUT 900 ${browser} ENVIRONMENT "${lsan}")
  endif()
endfunction()
