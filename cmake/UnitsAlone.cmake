# The target units_alone (ORVO_UNITS_ALONE, which build.sh turns on in the
# release build it tests): every unit of the tests, the programs and the
# tools compiled on its own and without precompiled headers, as a plain
# configuration without options compiles them. In a unity batch or under a
# precompiled header a missing include is covered by what came before; here
# it fails the build (docs/ci.md). The libraries' units are proved so by the
# fuzz build, all but those of the X11 back end, which no fuzz target links:
# they are here too.
#
# Objects only: nothing links or runs them, so they are compiled unoptimized
# and without debug information, and cost about what their parse does.
# ccache keeps them like any object.
pkg_check_modules(UNITS_ALONE REQUIRED IMPORTED_TARGET taglib fftw3f xtst)

file(GLOB_RECURSE units CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/programs/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/win/x11/*.cpp)
# The trees under tests/data are fixtures that the tools read, not units.
list(FILTER units EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/tests/data/")
add_library(units_alone OBJECT ${units})
target_compile_options(units_alone PRIVATE -O0 -g0)
get_property(libraries GLOBAL PROPERTY ORVO_LIBRARIES)
target_link_libraries(units_alone PRIVATE ${libraries} GTest::gtest GTest::gmock PkgConfig::UNITS_ALONE)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/TestData.cpp
  PROPERTIES COMPILE_DEFINITIONS ORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
