# plx's install rules and its packages: a .deb for Debian and an .rpm for Fedora, from the same
# rules (scripts/build.sh runs cpack into build/dist). Included by x11.cmake.
#
# The folders are GNUInstallDirs' (CMAKE_INSTALL_DATADIR, _MANDIR, _DOCDIR), so a packager's
# usual -D options apply, and two of PLX's own:
#   PLX_HACKDIR   where the hack goes, where the xscreensaver daemon runs hacks from
#                 (Debian and Fedora: libexec/xscreensaver; Arch: lib/xscreensaver)
#   PLX_GAMESDIR  a link to it on the PATH, as Debian's games are (empty: none)
# Relative folders are under the install prefix (STRING, not PATH: CMake would make a relative
# PATH given with -D absolute against the current folder). The menu entry's Exec and the man
# page's paths are written at install time from the prefix then in effect, so
# `cmake --install --prefix` and DESTDIR staging give an entry that runs the program beside it.
set(CMAKE_INSTALL_DOCDIR share/doc/plx CACHE PATH "Documentation folder (DOCDIR)")
include(GNUInstallDirs)
set(PLX_HACKDIR libexec/xscreensaver CACHE STRING
  "Folder of the xscreensaver hack (relative: under the prefix)")
set(PLX_GAMESDIR games CACHE STRING
  "Folder of a link to the hack on the PATH (relative: under the prefix; empty: none)")
# Placeholders, for a distribution's packager to set: the home page (the packages, the man
# page's BUGS, the metainfo) and the packager named in the .deb, the RPM and their changelogs.
set(PLX_HOMEPAGE "https://vesk.invalid/plx" CACHE STRING "The project's home page")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VESK <plx@vesk.invalid>" CACHE STRING
  "The packages' Maintainer / Packager")
# The AppStream id. PLX has no domain of its own: the vendor's name under .invalid, which is
# reserved never to be anyone's, so the id cannot collide with another project's. Change it
# here once there is a domain, before software centres have listed it.
set(PLX_APPSTREAM_ID invalid.vesk.plx)

target_compile_definitions(plx PRIVATE _FORTIFY_SOURCE=2)
target_link_options(plx PRIVATE -Wl,-z,relro -Wl,-z,now)
set(PLX_PKG_SRC ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux)
set(PLX_PKG_GEN ${CMAKE_CURRENT_BINARY_DIR}/pkg)
file(MAKE_DIRECTORY ${PLX_PKG_GEN})

# The history, from CHANGELOG.md: its newest release must be project(VERSION); the Debian
# changelog, the RPM's %changelog and the metainfo's releases are made from it.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(PLX_CHANGELOG ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md)
set(PLX_CHANGELOG_PY ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PLX_CHANGELOG} ${PLX_CHANGELOG_PY})
function(plx_changelog out)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PLX_CHANGELOG_PY} ${PLX_CHANGELOG} ${ARGN}
    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "CHANGELOG.md cannot be read: changelog.py ${ARGN} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
plx_changelog(PLX_CHANGELOG_LATEST latest)
string(STRIP "${PLX_CHANGELOG_LATEST}" PLX_CHANGELOG_LATEST)
if(NOT PLX_CHANGELOG_LATEST STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's newest release is ${PLX_CHANGELOG_LATEST}, project(VERSION) is "
    "${PROJECT_VERSION}: the packages' changelogs do not describe this version")
endif()
plx_changelog(PLX_RELEASE_DATE date ${PLX_CHANGELOG_LATEST})
string(STRIP "${PLX_RELEASE_DATE}" PLX_RELEASE_DATE)
# The man page's date: the release's month, in English whatever the builder's locale.
string(SUBSTRING "${PLX_RELEASE_DATE}" 0 4 year)
string(SUBSTRING "${PLX_RELEASE_DATE}" 5 2 month)
math(EXPR month "${month} - 1")
set(months January February March April May June July August September October November December)
list(GET months ${month} month)
set(PLX_MAN_DATE "${month} ${year}")
plx_changelog(text debian plx "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
file(WRITE ${PLX_PKG_GEN}/changelog.Debian "${text}")
plx_changelog(text rpm "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
file(WRITE ${PLX_PKG_GEN}/changelog.rpm "${text}")
plx_changelog(PLX_RELEASES metainfo)
string(STRIP "${PLX_RELEASES}" PLX_RELEASES)
set(PLX_RELEASES "    ${PLX_RELEASES}")
configure_file(${PLX_PKG_SRC}/plx.metainfo.xml.in
  ${PLX_PKG_GEN}/${PLX_APPSTREAM_ID}.metainfo.xml @ONLY)

# Icons drawn at build time.
set(PLX_ICON_SIZES 16 24 32 48 256)
set(PLX_ICON_PNGS)
foreach(size ${PLX_ICON_SIZES})
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/plx-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/makeIcon.py
            ${CMAKE_CURRENT_BINARY_DIR}/icons/plx-${size}.ico --png ${size} ${png}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/makeIcon.py VERBATIM)
  list(APPEND PLX_ICON_PNGS ${png})
endforeach()
add_custom_target(plx_icons ALL DEPENDS ${PLX_ICON_PNGS})

install(TARGETS plx RUNTIME DESTINATION ${PLX_HACKDIR})
install(FILES ${PLX_PKG_SRC}/plx.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# Fedora's xscreensaver lists the hacks of hacks.conf.d (the RPM's scriptlets merge them).
install(FILES ${PLX_PKG_SRC}/plx.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/hacks.conf.d)
install(FILES ${PLX_PKG_GEN}/${PLX_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PLX_PKG_SRC}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size ${PLX_ICON_SIZES})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/plx-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME plx.png)
endforeach()
# What depends on the prefix in effect at install time: the menu entry, the man page, the
# changelog (compressed as Debian wants, without a time stamp) and the link on the PATH.
install(CODE "
  set(PLX_PKG_SRC \"${PLX_PKG_SRC}\")
  set(PLX_PKG_GEN \"${PLX_PKG_GEN}\")
  set(PLX_HACKDIR \"${PLX_HACKDIR}\")
  set(PLX_GAMESDIR \"${PLX_GAMESDIR}\")
  set(PLX_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(PLX_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(PLX_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(PLX_MAN_DATE \"${PLX_MAN_DATE}\")
  set(PLX_HOMEPAGE \"${PLX_HOMEPAGE}\")
  include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/x11_install.cmake\")")

# Last of all the install rules, whoever adds them: the staged folders' modes.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL install
  SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/install_modes.cmake)

# The packages. CPack installs with DESTDIR into its staging folder and the prefix /usr.
# Plain `cpack` makes the .deb, and the .rpm where rpmbuild is.
find_program(PLX_RPMBUILD rpmbuild)
set(CPACK_GENERATOR DEB)
if(PLX_RPMBUILD)
  list(APPEND CPACK_GENERATOR RPM)
endif()
set(CPACK_PACKAGE_NAME plx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cpack)
set(CPACK_PACKAGE_VENDOR VESK)
set(CPACK_PACKAGE_HOMEPAGE_URL ${PLX_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive ball-field screen saver for xscreensaver")
set(PLX_DESCRIPTION "Balls drawn as rings drift across the screen, bounce off its edges and off
each other in elastic collisions. PLX runs as an xscreensaver hack, with its
options in the xscreensaver settings tool, or as a full-screen window of its
own, where a left drag removes the balls inside a rectangle, a right drag
aims and launches a new ball and a double-click ends it.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
# The extended description: CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${PLX_DESCRIPTION}

To list it in xscreensaver, add the line given in plx(6x) to ~/.xscreensaver.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The .deb's own members (debian-binary, control and data) get fixed modes once it is made.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_post_build.cmake)
set(CPACK_PLX_PYTHON ${Python3_EXECUTABLE})
set(CPACK_PLX_DEB_MODES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux/deb_modes.py)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_SUMMARY "Interactive ball-field screen saver for xscreensaver")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# The build time and host in the header, and the files' times, are SOURCE_DATE_EPOCH's and
# no machine's, so that the same sources make the same RPM.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
set(CPACK_RPM_PACKAGE_GROUP Amusements/Graphics)
set(CPACK_RPM_PACKAGE_URL ${PLX_HOMEPAGE})
set(CPACK_RPM_PACKAGE_DESCRIPTION "${PLX_DESCRIPTION}

Fedora's xscreensaver lists it once installed (hacks.conf.d/plx.conf).")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_CHANGELOG_FILE ${PLX_PKG_GEN}/changelog.rpm)
set(CPACK_RPM_POST_INSTALL_SCRIPT_FILE ${PLX_PKG_SRC}/update-hacks.sh)
set(CPACK_RPM_POST_UNINSTALL_SCRIPT_FILE ${PLX_PKG_SRC}/update-hacks.sh)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# Not relocatable: the menu entry names the hack by its full path.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The folders other packages own (the filesystem package, xscreensaver) are not claimed.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/libexec /usr/libexec/xscreensaver /usr/games /usr/share/xscreensaver
  /usr/share/xscreensaver/config /usr/share/xscreensaver/hacks.conf.d /usr/share/applications
  /usr/share/metainfo /usr/share/man /usr/share/man/man6 /usr/share/icons /usr/share/icons/hicolor
  /usr/share/doc)
foreach(size ${PLX_ICON_SIZES})
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()
include(CPack)
