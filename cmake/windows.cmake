# Windows build (mingw-w64): the screen saver, its Win32 shell and the Windows tests.
set(PLX_WIN_LINK -static -static-libgcc -static-libstdc++)

add_library(plxwin STATIC
  app/win32_app.cpp
  screen/win32_frmScreen.cpp
  settings/win32_registry.cpp
  settings/win32_frmOptions.cpp
  win32/win32_text.cpp
  win32/win32_window.cpp)
target_compile_definitions(plxwin PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(plxwin PUBLIC plxcore gdi32 comdlg32 winmm user32)

add_executable(PLX WIN32 app/win32_main.cpp app/PLX.rc)
set_target_properties(PLX PROPERTIES SUFFIX ".scr" OUTPUT_NAME PLX)
target_link_options(PLX PRIVATE -municode ${PLX_WIN_LINK})
target_link_libraries(PLX PRIVATE plxwin)

# GoogleTest for Windows, from the sources Debian ships.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

file(GLOB WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32/*_test.cpp)
if(WIN_TESTS)
  add_executable(plx_win_tests ${WIN_TESTS})
  target_link_libraries(plx_win_tests PRIVATE plxwin gtest gtest_main advapi32)
  target_link_options(plx_win_tests PRIVATE ${PLX_WIN_LINK})
  gtest_discover_tests(plx_win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endif()

# Test tools: a preview host window that starts PLX.scr "/p HWND", or runs the preview in-process.
add_executable(plxhost WIN32 tools/win32_plxhost.cpp)
target_link_options(plxhost PRIVATE -municode ${PLX_WIN_LINK})
target_link_libraries(plxhost PRIVATE plxwin shell32)
