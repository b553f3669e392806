# Native build: unit tests, the headless field runner and the benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/unit/*_test.cpp)
add_executable(plx_unit_tests ${UNIT_TESTS})
target_link_libraries(plx_unit_tests PRIVATE plxcore GTest::gtest GTest::gtest_main)
gtest_discover_tests(plx_unit_tests DISCOVERY_TIMEOUT 60)

add_executable(plxsim tools/plxsim.cpp tools/fieldText.cpp)
target_include_directories(plxsim PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_link_libraries(plxsim PRIVATE plxcore)

file(GLOB PLXSIM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/*_test.sh)
foreach(t ${PLXSIM_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME tools.${name} COMMAND bash ${t} $<TARGET_FILE:plxsim>)
endforeach()

# The rooms' include order (core below the two shells).
add_test(NAME layout.includes COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/layout_test.sh)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(plx_bench tools/bench.cpp)
  target_link_libraries(plx_bench PRIVATE plxcore benchmark::benchmark)
endif()

# End-to-end tests of PLX.scr under Wine and Xvfb.
include(cmake/win32_e2e.cmake)

# plx: the X11 shell (an xscreensaver hack, or a window of its own), where Xlib is installed.
find_package(X11)
if(X11_FOUND AND X11_Xinerama_FOUND)
  include(cmake/x11.cmake)
else()
  message(STATUS "Xlib or Xinerama not found: plx is not built")
endif()
