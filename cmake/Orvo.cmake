# Project-wide helpers: one static library per source folder, one test
# executable per folder under tests/, fuzz targets and benchmarks.

# The standard library headers that nearly every unit includes: they are about
# nine tenths of each unit's preprocessed text, so with ORVO_PCH every target
# precompiles them once (docs/ci.md). Project headers stay out: a precompiled header is
# seen by every unit of the target, and ours must keep being included where
# they are used.
set(ORVO_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <deque> <functional> <limits>
  <map> <memory> <mutex> <span> <string> <string_view> <thread> <type_traits> <unordered_map> <utility>
  <vector>)

# orvo_precompile(<target> [more headers...])
function(orvo_precompile target)
  if(ORVO_PCH)
    target_precompile_headers(${target} PRIVATE ${ORVO_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# orvo_library(<target> <folder> [DEPS targets...] [PKG pkg-config modules...] [LIBS libs...])
# Builds every .cpp of <folder> (relative to the project root) into a static
# library. Sources include headers by their path from the root.
function(orvo_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    orvo_precompile(${target})
    set(scope PUBLIC)
  else() # headers only
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} ${scope} ${ARG_DEPS})
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    if(NOT TARGET PkgConfig::${id})
      pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${target} ${scope} PkgConfig::${id})
  endforeach()
  target_link_libraries(${target} ${scope} ${ARG_LIBS}) # plain -l libraries without pkg-config
endfunction()

# orvo_tests(<library target> <folder under tests/> [DEPS more targets...])
# One GoogleTest executable for the folder, registered with CTest.
function(orvo_tests lib folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${lib})
  add_executable(${exe} ${sources})
  orvo_precompile(${exe} <gtest/gtest.h>)
  target_link_libraries(${exe} PRIVATE ${lib} ${ARG_DEPS} orvo_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${folder}
    PROPERTIES ENVIRONMENT "ORVO_BACKEND=headless"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()

# orvo_fuzzer(<name> <source> DEPS targets...): a libFuzzer target; its seed
# corpus lives in fuzz/corpus/<name>.
function(orvo_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers fuzz_${name})
endfunction()

# orvo_bench(<name> <source> DEPS targets...)
function(orvo_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(benchmarks bench_${name})
endfunction()
