# The Windows packages, made by `cmake --build --preset windows --target package`:
#   vellmora-okandu-VERSION-win64.zip        the game to unpack and run, LICENSE, a readme
#   vellmora-okandu-VERSION-win64-setup.exe  an installer (NSIS): Start menu shortcut,
#                                            uninstaller, an entry in Apps & Features;
#                                            /S installs and uninstalls silently

# The readme with Windows' line ends, so that any editor shows it as written.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/readme.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/readme.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/packaging/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)

install(TARGETS vellmora-okandu RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/packaging/readme.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${OKANDU_DEVELOPER}")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maze game: drag a pig through a maze without touching a wall")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/packaging/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${OKANDU_PRODUCT_NAME}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${PROJECT_NAME}")
set(CPACK_PACKAGE_EXECUTABLES ${PROJECT_NAME} "${OKANDU_PRODUCT_NAME}")

# NSIS: per machine under Program Files, the Start menu shortcut, and the
# uninstaller's entry in Apps & Features with the game's icon.
# A 64-bit installer for the 64-bit game: it sees Program Files and the
# registry as the game does, and runs on 64-bit Wine alone.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "${OKANDU_PRODUCT_NAME}")
set(CPACK_NSIS_PACKAGE_NAME "${OKANDU_PRODUCT_NAME}")
set(CPACK_NSIS_INSTALLED_ICON_NAME ${PROJECT_NAME}.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/assets/icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/assets/icon.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_UNINSTALL_NAME uninstall)

# The installer's own name; time stamps from the last commit, as on Linux.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/cpack-config.cmake)
set(CPACK_OKANDU_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
include(CPack)
