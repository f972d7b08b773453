# Runs first in every install: notes the folders of the install that do not exist yet, so
# that make uninstall can take away the ones it made once they are empty. The folders are
# KORVIAN_INSTALL_FOLDERS under the prefix, and every folder above them, up to the first
# that exists; they are noted without DESTDIR, as CMake's manifest notes the files, in a
# record beside the manifest (KORVIAN_FOLDER_RECORD_DIR) that keeps what earlier installs
# noted.
if(CMAKE_INSTALL_COMPONENT)
  set(record "${KORVIAN_FOLDER_RECORD_DIR}/install_folders_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(record "${KORVIAN_FOLDER_RECORD_DIR}/install_folders.txt")
endif()
set(made)
if(EXISTS "${record}")
  file(STRINGS "${record}" made)
endif()
foreach(folder IN LISTS KORVIAN_INSTALL_FOLDERS)
  set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
  while(NOT path STREQUAL "/" AND NOT IS_DIRECTORY "$ENV{DESTDIR}${path}")
    list(APPEND made "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
set(lines "")
foreach(path IN LISTS made)
  string(APPEND lines "${path}\n")
endforeach()
file(WRITE "${record}" "${lines}")
