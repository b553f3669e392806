# The X11 shell: plx, its tools, its tests (with PLX_TESTS) and its packages (included by
# native.cmake where Xlib is installed).
add_executable(plx x11/x11_main.cpp x11/x11_screen.cpp x11/x11_display.cpp x11/x11_fps.cpp
               x11/x11_shmImage.cpp x11/x11_screenCopy.cpp)
target_link_libraries(plx PRIVATE plxcore X11::X11 X11::Xinerama X11::Xext)
target_compile_definitions(plx PRIVATE PLX_VERSION="${PROJECT_VERSION}")

if(PLX_TESTS)
# A stand-in for xscreensaver's windows: the hack's (taking clicks as the daemon's does) and another.
add_executable(x11_plxhost tools/x11_plxhost.cpp)
target_link_libraries(x11_plxhost PRIVATE X11::X11)

# What a copy to the window costs on this server, each way plx has (docs/performance.md).
add_executable(x11_copyCost tools/x11_copyCost.cpp x11/x11_display.cpp x11/x11_shmImage.cpp)
target_link_libraries(x11_copyCost PRIVATE plxcore X11::X11 X11::Xinerama X11::Xext)

# Quick checks of plx in a private Xvfb, in the plain and the sanitizer runs alike.
file(GLOB X11_QUICK_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11/*_test.sh)
foreach(t ${X11_QUICK_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME x11.${name} COMMAND bash ${t} $<TARGET_FILE:plx> $<TARGET_FILE:x11_plxhost>)
  set_tests_properties(x11.${name} PROPERTIES TIMEOUT 120)
endforeach()

# End-to-end tests of plx, its package and the real daemon: with the other end-to-end tests.
set(PLX_DIST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/build/dist CACHE PATH "Where the packages are")
file(GLOB X11_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/x11/*_test.sh)
foreach(t ${X11_E2E_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME e2e.x11.${name}
           COMMAND bash ${t} $<TARGET_FILE:plx> $<TARGET_FILE:x11_plxhost> ${PLX_DIST_DIR})
  # Those that install into the machine itself need root: label root, left out by `ctest -LE root`.
  set(labels e2e)
  if(name MATCHES "_install_test$")
    list(APPEND labels root)
  endif()
  set_tests_properties(e2e.x11.${name} PROPERTIES LABELS "${labels}" TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
endif()

# Its install rules and packages (.deb and .rpm).
include(cmake/x11_package.cmake)
