# End-to-end tests of the Windows program: they drive the real PLX.scr and its installer under
# Wine and Xvfb, each in its own session (registered in the native build, which runs them).
set(PLX_WIN_BUILD ${CMAKE_CURRENT_SOURCE_DIR}/build/win64 CACHE PATH "Where the Windows build is")
# The harness's own checks (sessions, screenshots, pixels) run with them.
file(GLOB WIN32_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/win32/*_test.sh
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/win32/*_selftest.sh)
foreach(t ${WIN32_E2E_TESTS})
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME e2e.win32.${name} COMMAND bash ${t} ${PLX_WIN_BUILD})
  set_tests_properties(e2e.win32.${name} PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
# The soak runs a minute by default, with room for PLX_SOAK_SECONDS=600.
if(TEST e2e.win32.soak_test)
  set_tests_properties(e2e.win32.soak_test PROPERTIES TIMEOUT 900)
endif()
# The densest field takes every core for seconds a tick (and gigabytes while the collision pass
# keeps every pair): alone, so that it slows no timed test beside it.
if(TEST e2e.win32.dense_field_test)
  set_tests_properties(e2e.win32.dense_field_test PROPERTIES RUN_SERIAL TRUE)
endif()
