# Run by cpack for each of the Windows packages: the installer is named as
# one, and time stamps come from the last commit as in the Debian package.
include(${CPACK_OKANDU_SOURCE_DIR}/packaging/cpack-config.cmake)
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
