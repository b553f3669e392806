# Run at the end of an install into a staging folder (DESTDIR: cpack, a packager's build): the
# folders that hold the installed files are rwxr-xr-x whatever the builder's umask, and their
# times are SOURCE_DATE_EPOCH's where it is set. install()
# sets its files' modes itself, but the folders it makes are created through the umask (under
# umask 077 every one of them would be drwx------ in the packages).
cmake_policy(PUSH)
cmake_policy(VERSION 3.20)
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  file(TO_CMAKE_PATH "$ENV{DESTDIR}" plx_root)
  string(REGEX REPLACE "/+$" "" plx_root "${plx_root}")
  string(LENGTH "${plx_root}/" plx_root_length)
  set(plx_dirs)
  # The manifest lists the installed files without the staging folder.
  foreach(f IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(d "${plx_root}${f}" DIRECTORY)
    while(TRUE)
      # Only folders inside the staging folder, never the staging folder or above it.
      string(LENGTH "${d}" n)
      string(FIND "${d}" "${plx_root}/" at)
      if(NOT at EQUAL 0 OR n LESS_EQUAL plx_root_length OR d IN_LIST plx_dirs)
        break()
      endif()
      list(APPEND plx_dirs "${d}")
      get_filename_component(d "${d}" DIRECTORY)
    endwhile()
  endforeach()
  if(plx_dirs)
    file(CHMOD ${plx_dirs} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  # With SOURCE_DATE_EPOCH, every staged file and folder carries that time: rpmbuild keeps the
  # times it finds (it only lowers later ones to it), so a file's time would otherwise be when
  # it was built or checked out.
  if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(plx_files)
    foreach(f IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      list(APPEND plx_files "${plx_root}${f}")
    endforeach()
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${plx_files} ${plx_dirs}
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not set the staged files' times to SOURCE_DATE_EPOCH")
    endif()
  endif()
endif()
cmake_policy(POP)
