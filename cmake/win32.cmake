# The Win32 shell (mingw-w64): the screen saver, its tools and the Windows tests.
set(PLX_WIN_LINK -static -static-libgcc -static-libstdc++)

add_library(plxwin STATIC
  win32/win32_app.cpp
  win32/win32_screenWindow.cpp
  win32/win32_registry.cpp
  win32/win32_optionsWindow.cpp
  win32/win32_text.cpp
  win32/win32_window.cpp)
target_compile_definitions(plxwin PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(plxwin PUBLIC plxcore gdi32 comdlg32 winmm user32)

# Resources: the icon is drawn at build time, the version comes from project(VERSION).
find_program(PLX_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(PLX_ICON ${CMAKE_CURRENT_BINARY_DIR}/PLX.ico)
set(PLX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/PLX.manifest)
set(PLX_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," PLX_VERSION_COMMAS ${PLX_VERSION4})
add_custom_command(OUTPUT ${PLX_ICON}
  COMMAND ${PLX_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/tools/makeIcon.py ${PLX_ICON}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/makeIcon.py VERBATIM)
configure_file(win32/PLX.manifest.in ${PLX_MANIFEST} @ONLY)
configure_file(win32/PLX.rc.in ${CMAKE_CURRENT_BINARY_DIR}/PLX.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/PLX.rc PROPERTIES
  OBJECT_DEPENDS "${PLX_ICON};${PLX_MANIFEST};${CMAKE_CURRENT_SOURCE_DIR}/win32/resource.h")

add_executable(PLX WIN32 win32/win32_main.cpp ${CMAKE_CURRENT_BINARY_DIR}/PLX.rc ${PLX_ICON})
set_target_properties(PLX PROPERTIES SUFFIX ".scr" OUTPUT_NAME PLX)
target_link_options(PLX PRIVATE -municode ${PLX_WIN_LINK})
target_link_libraries(PLX PRIVATE plxwin)
# Reproducible builds: the PE time stamps that ld, strip and objcopy write are
# SOURCE_DATE_EPOCH, the commit's time unless it is set. A new value relinks PLX.scr and
# remakes the packages; the same one leaves them as they are.
execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/source-date-epoch.sh
  ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE PLX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(PLX_EPOCH_FILE ${CMAKE_CURRENT_BINARY_DIR}/source-date-epoch)
file(CONFIGURE OUTPUT ${PLX_EPOCH_FILE} CONTENT "${PLX_SOURCE_DATE_EPOCH}\n")
set(PLX_EPOCH_ENV ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${PLX_SOURCE_DATE_EPOCH})
set_target_properties(PLX PROPERTIES LINK_DEPENDS ${PLX_EPOCH_FILE})
# The release PLX.scr is stripped; its debug sections stay in PLX.scr.debug beside it, which
# gdb finds through the debug link.
add_custom_command(TARGET PLX POST_BUILD
  COMMAND ${PLX_EPOCH_ENV} ${CMAKE_OBJCOPY} --only-keep-debug PLX.scr PLX.scr.debug
  COMMAND ${PLX_EPOCH_ENV} ${CMAKE_STRIP} --strip-all PLX.scr
  COMMAND ${PLX_EPOCH_ENV} ${CMAKE_OBJCOPY} --add-gnu-debuglink=PLX.scr.debug PLX.scr
  WORKING_DIRECTORY $<TARGET_FILE_DIR:PLX> VERBATIM)

# Release packages: a zip and an NSIS installer.
set(PLX_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE PATH "Where the release packages go")
find_program(PLX_MAKENSIS makensis REQUIRED)
find_program(PLX_ZIP zip REQUIRED)
set(PLX_PACKAGES ${PLX_DIST_DIR}/PLX-${PROJECT_VERSION}-win64.zip ${PLX_DIST_DIR}/PLX-${PROJECT_VERSION}-setup.exe)
add_custom_command(OUTPUT ${PLX_PACKAGES}
  COMMAND ${PLX_EPOCH_ENV} bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/package.sh $<TARGET_FILE:PLX>
          ${PLX_ICON} ${PROJECT_VERSION} ${PLX_DIST_DIR}
  DEPENDS PLX ${PLX_ICON} ${PLX_EPOCH_FILE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/package.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/PLX.nsi ${CMAKE_CURRENT_SOURCE_DIR}/packaging/README.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${PLX_PACKAGES})

# GoogleTest for Windows, from the sources Debian ships.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

file(GLOB WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32/*_test.cpp)
if(WIN_TESTS)
  add_executable(plx_win_tests ${WIN_TESTS})
  target_link_libraries(plx_win_tests PRIVATE plxwin gtest gtest_main advapi32 version)
  # resources_test reads the resources of the PLX.scr built beside it.
  add_dependencies(plx_win_tests PLX)
  target_compile_definitions(plx_win_tests PRIVATE PLX_VERSION="${PROJECT_VERSION}"
    PLX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} PLX_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    PLX_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  target_link_options(plx_win_tests PRIVATE ${PLX_WIN_LINK})
  # Every test runs in one Wine session (own Xvfb and prefix) that the fixture starts and ends,
  # so that `ctest --test-dir build/win64` and `ctest -R NAME` work on their own; the test list
  # is read in a session of its own.
  set(PLX_WINE_SESSION ${CMAKE_BINARY_DIR}/wine-session.env)
  set(PLX_WINE_SESSION_SH ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/wine-session.sh)
  set_target_properties(plx_win_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "bash;${PLX_WINE_SESSION_SH};run;${PLX_WINE_SESSION}")
  add_test(NAME wine_session.start COMMAND bash ${PLX_WINE_SESSION_SH} start ${PLX_WINE_SESSION})
  add_test(NAME wine_session.stop COMMAND bash ${PLX_WINE_SESSION_SH} stop ${PLX_WINE_SESSION})
  set_tests_properties(wine_session.start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 600)
  set_tests_properties(wine_session.stop PROPERTIES FIXTURES_CLEANUP wine_session TIMEOUT 120)
  # One test at a time in a session (they share its desktop); the dpi runs go beside them.
  gtest_discover_tests(plx_win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
    PROPERTIES FIXTURES_REQUIRED wine_session RESOURCE_LOCK wine_session)
  # The tests whose figures depend on the dpi, again at 120, 144 and an odd 110 dpi, each run in
  # a session of that dpi.
  foreach(dpi 120 144 110)
    set(session ${CMAKE_BINARY_DIR}/wine-session-dpi${dpi}.env)
    add_test(NAME wine_session_dpi${dpi}.start COMMAND bash ${PLX_WINE_SESSION_SH} start ${session} ${dpi})
    add_test(NAME wine_session_dpi${dpi}.stop COMMAND bash ${PLX_WINE_SESSION_SH} stop ${session})
    set_tests_properties(wine_session_dpi${dpi}.start PROPERTIES FIXTURES_SETUP wine_session_dpi${dpi} TIMEOUT 600)
    set_tests_properties(wine_session_dpi${dpi}.stop PROPERTIES FIXTURES_CLEANUP wine_session_dpi${dpi} TIMEOUT 120)
    add_test(NAME dpi${dpi}.screen_window
      COMMAND bash ${PLX_WINE_SESSION_SH} run ${session} $<TARGET_FILE:plx_win_tests>
              --gtest_filter=Dpi.*:ScreenWindowTest.*)
    set_tests_properties(dpi${dpi}.screen_window PROPERTIES FIXTURES_REQUIRED wine_session_dpi${dpi}
      ENVIRONMENT PLX_TEST_DPI=${dpi} TIMEOUT 300)
  endforeach()
endif()

# Test tools: a preview host window that starts PLX.scr "/p HWND", or runs the preview in-process.
add_executable(plxhost WIN32 tools/win32_plxhost.cpp)
target_link_options(plxhost PRIVATE -municode ${PLX_WIN_LINK})
target_link_libraries(plxhost PRIVATE plxwin shell32)
