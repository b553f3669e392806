# CPack runs this after it has made the packages (CPACK_POST_BUILD_SCRIPTS): the .deb's ar
# members get the mode dpkg-deb gives them, not one that follows the builder's umask.
foreach(p IN LISTS CPACK_PACKAGE_FILES)
  if(p MATCHES "\\.deb$")
    execute_process(COMMAND "${CPACK_PLX_PYTHON}" "${CPACK_PLX_DEB_MODES}" "${p}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not set the member modes of ${p}")
    endif()
  endif()
endforeach()
