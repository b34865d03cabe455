# Helpers shared by every folder's CMakeLists.

# halv_library(<name> [SHARED] [DIR <dir>] LIBS <libs...>)
# A library of every .cpp/.h in DIR (default: the current folder); static
# unless SHARED, which a library with per-process state needs so that the
# programs and the control plugins they load share one copy of it.
function(halv_library name)
  cmake_parse_arguments(ARG "SHARED" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT srcs)
    # Nothing written yet: an empty interface target keeps dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# halv_plugin(<name> [TEST] SOURCES... LIBS ...): a control plugin in
# lib/halv/controls, with hidden visibility so only its entry points are
# exported. A TEST plugin goes to a folder of its own that only tests
# register, so a suite run from the build tree never sees it.
function(halv_plugin name)
  cmake_parse_arguments(ARG "TEST" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  if(ARG_TEST)
    set(dir ${HALV_TEST_CONTROLS_DIR})
  else()
    set(dir ${HALV_CONTROLS_DIR})
  endif()
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${dir})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# Seconds a test case may run before CTest ends it as hung.
set(HALV_TEST_TIMEOUT 900)

# halv_test(<module> LIBS ...): one GoogleTest program of every .cpp in
# tests/<module>/, registered test by test with CTest, run offscreen.
function(halv_test module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.h)
  set(target test_${module})
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock halvtestsupport)
  target_compile_definitions(${target} PRIVATE HALV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                               HALV_CONTROLS_DIR="${HALV_CONTROLS_DIR}"
                                               HALV_TEST_CONTROLS_DIR="${HALV_TEST_CONTROLS_DIR}")
  # The limits only end a hung program: on a machine busy beside the suite a
  # case that takes 16 s alone has taken minutes, and listing the cases
  # more than the default 5 s.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${HALV_TEST_TIMEOUT})
endfunction()

# halv_bench(<name> SOURCES... LIBS ...)
function(halv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
