# Run at install time (cmake --install, cpack): the files that name the install's own paths,
# written from the prefix in effect then (CMAKE_INSTALL_PREFIX; DESTDIR is only the staging
# folder). The variables come from x11_package.cmake's install(CODE).
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)
function(plx_full out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
plx_full(hackdir "${PLX_HACKDIR}")
plx_full(PLX_FULL_DATADIR "${PLX_DATADIR}")
plx_full(mandir "${PLX_MANDIR}")
plx_full(docdir "${PLX_DOCDIR}")
set(PLX_HACK_EXEC "${hackdir}/plx")
set(staged "${PLX_PKG_GEN}/installed")
file(MAKE_DIRECTORY "${staged}")

configure_file("${PLX_PKG_SRC}/plx.desktop.in" "${staged}/plx.desktop" @ONLY)
# The per-hack entry MATE's screensaver list reads, as Debian's hack packages ship theirs.
file(MAKE_DIRECTORY "${staged}/screensavers")
configure_file("${PLX_PKG_SRC}/screensavers/plx.desktop.in" "${staged}/screensavers/plx.desktop" @ONLY)
configure_file("${PLX_PKG_SRC}/plx.6x" "${staged}/plx.6x" @ONLY)
foreach(f plx.6x changelog.Debian)
  set(from "${staged}/${f}")
  if(f STREQUAL "changelog.Debian")
    set(from "${PLX_PKG_GEN}/${f}")
  endif()
  execute_process(COMMAND gzip -9n INPUT_FILE "${from}" OUTPUT_FILE "${staged}/${f}.gz"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${f} failed")
  endif()
endforeach()
set(rw_r_r PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL DESTINATION "${PLX_FULL_DATADIR}/applications" TYPE FILE ${rw_r_r}
  FILES "${staged}/plx.desktop")
file(INSTALL DESTINATION "${PLX_FULL_DATADIR}/applications/screensavers" TYPE FILE ${rw_r_r}
  FILES "${staged}/screensavers/plx.desktop")
file(INSTALL DESTINATION "${mandir}/man6" TYPE FILE ${rw_r_r} FILES "${staged}/plx.6x.gz")
file(INSTALL DESTINATION "${docdir}" TYPE FILE ${rw_r_r} RENAME changelog.gz
  FILES "${staged}/changelog.Debian.gz")

# The link on the PATH, relative so that it holds in a staging folder too.
if(NOT PLX_GAMESDIR STREQUAL "")
  plx_full(gamesdir "${PLX_GAMESDIR}")
  file(RELATIVE_PATH target "${gamesdir}" "${PLX_HACK_EXEC}")
  file(REMOVE "${staged}/plx")
  file(CREATE_LINK "${target}" "${staged}/plx" SYMBOLIC)
  file(INSTALL DESTINATION "${gamesdir}" TYPE FILE ${rw_r_r} FILES "${staged}/plx")
endif()
cmake_policy(POP)
