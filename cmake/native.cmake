# Native build: unit tests, the headless field runner and the benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit/*_test.cpp)
add_executable(plx_unit_tests ${UNIT_TESTS})
target_link_libraries(plx_unit_tests PRIVATE plxcore GTest::gtest GTest::gtest_main)
gtest_discover_tests(plx_unit_tests DISCOVERY_TIMEOUT 60)

add_executable(plxsim tools/plxsim.cpp tools/fieldtext.cpp)
target_include_directories(plxsim PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_link_libraries(plxsim PRIVATE plxcore)

file(GLOB PLXSIM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/*_test.sh)
foreach(t ${PLXSIM_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME tools.${name} COMMAND bash ${t} $<TARGET_FILE:plxsim>)
endforeach()

find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(plx_bench tools/bench.cpp)
  target_link_libraries(plx_bench PRIVATE plxcore benchmark::benchmark)
endif()

# End-to-end tests: drive the real PLX.scr under Wine and Xvfb, each in its own session.
set(PLX_WIN_BUILD ${CMAKE_CURRENT_SOURCE_DIR}/build/win64 CACHE PATH "Where the Windows build is")
# The harness's own checks (sessions, screenshots, pixels) run with them.
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/*_test.sh
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/*_selftest.sh)
foreach(t ${E2E_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME e2e.${name} COMMAND bash ${t} ${PLX_WIN_BUILD})
  set_tests_properties(e2e.${name} PROPERTIES LABELS e2e TIMEOUT 300)
endforeach()
# The soak runs a minute by default, with room for PLX_SOAK_SECONDS=600.
if(TEST e2e.soak_test)
  set_tests_properties(e2e.soak_test PROPERTIES TIMEOUT 900)
endif()
# The densest field takes every core for seconds a tick (and gigabytes while the collision pass
# keeps every pair): alone, so that it slows no timed test beside it.
if(TEST e2e.dense_field_test)
  set_tests_properties(e2e.dense_field_test PROPERTIES RUN_SERIAL TRUE)
endif()

# plx: the X11 program (an xscreensaver hack, or a window of its own), where Xlib is installed.
find_package(X11)
if(X11_FOUND AND X11_Xinerama_FOUND)
  add_executable(plx app/x11_main.cpp screen/x11_frmScreen.cpp x11/x11_display.cpp)
  target_link_libraries(plx PRIVATE plxcore X11::X11 X11::Xinerama)
  include(cmake/linux.cmake OPTIONAL)
else()
  message(STATUS "Xlib or Xinerama not found: plx is not built")
endif()
