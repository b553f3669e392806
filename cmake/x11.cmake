# The X11 shell: plx, its tools, its tests and its Debian package (included by native.cmake
# where Xlib is installed).
add_executable(plx x11/x11_main.cpp x11/x11_screen.cpp x11/x11_display.cpp)
target_link_libraries(plx PRIVATE plxcore X11::X11 X11::Xinerama)

# A stand-in for xscreensaver's windows: the hack's (taking clicks as the daemon's does) and another.
add_executable(x11_plxhost tools/x11_plxhost.cpp)
target_link_libraries(x11_plxhost PRIVATE X11::X11)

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
  set_tests_properties(e2e.x11.${name} PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()

# The Debian package: plx where xscreensaver looks for hacks, its dialog, man page, menu entry
# and icons. scripts/build.sh runs cpack into build/dist.
target_compile_definitions(plx PRIVATE _FORTIFY_SOURCE=2)
target_link_options(plx PRIVATE -Wl,-z,relro -Wl,-z,now)
set(PLX_DEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux)
set(PLX_ICON_SIZES 16 24 32 48 256)
set(PLX_ICON_PNGS)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
foreach(size ${PLX_ICON_SIZES})
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/plx-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/makeIcon.py
            ${CMAKE_CURRENT_BINARY_DIR}/icons/plx-${size}.ico --png ${size} ${png}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/makeIcon.py VERBATIM)
  list(APPEND PLX_ICON_PNGS ${png})
endforeach()
# Debian wants its man pages and changelog compressed without a time stamp.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/deb/plx.6x.gz ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/deb
  COMMAND sh -c "gzip -9n < ${PLX_DEB_DIR}/plx.6x > ${CMAKE_CURRENT_BINARY_DIR}/deb/plx.6x.gz"
  COMMAND sh -c "gzip -9n < ${PLX_DEB_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.gz"
  DEPENDS ${PLX_DEB_DIR}/plx.6x ${PLX_DEB_DIR}/changelog VERBATIM)
add_custom_target(plx_deb_files ALL DEPENDS ${PLX_ICON_PNGS}
  ${CMAKE_CURRENT_BINARY_DIR}/deb/plx.6x.gz ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.gz)

include(GNUInstallDirs)
install(TARGETS plx RUNTIME DESTINATION libexec/xscreensaver)
# On the PATH as Debian's games are.
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games\")
  file(CREATE_LINK ../libexec/xscreensaver/plx \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/plx\" SYMBOLIC)")
install(FILES ${PLX_DEB_DIR}/plx.xml DESTINATION share/xscreensaver/config)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/deb/plx.6x.gz DESTINATION share/man/man6)
install(FILES ${PLX_DEB_DIR}/plx.desktop DESTINATION share/applications)
install(FILES ${PLX_DEB_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/deb/changelog.gz DESTINATION share/doc/plx)
foreach(size ${PLX_ICON_SIZES})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/plx-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME plx.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VESK <plx@vesk.invalid>" CACHE STRING "The package's Maintainer field")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
# The extended description: CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Balls drawn as rings drift across the screen, bounce off its edges and off
each other in elastic collisions. PLX runs as an xscreensaver hack, with its
options in the xscreensaver settings tool, or as a full-screen window of its
own, where a left drag removes the balls inside a rectangle, a right drag
aims and launches a new ball and a double-click ends it.

To list it in xscreensaver, add the line given in plx(6x) to ~/.xscreensaver.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive ball-field screen saver for xscreensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cpack)
include(CPack)
