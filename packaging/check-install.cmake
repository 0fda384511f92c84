# Installs the build into an empty prefix and checks what lands there: the
# executable under games/, the desktop entry, the metainfo, the icons, the
# manual pages, the changelog and the copyright file, and nothing else.
#
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty dir> -DAPP_ID=<id> -DEXECUTABLE=<name>
#         -DASSETS=<assets dir> -DPRODUCT_NAME=<name> -DVERSION=<version>
#         -DLANGUAGE=<language> -DLICENSE=<SPDX name> -P check-install.cmake

foreach(setting BUILD_DIR PREFIX APP_ID EXECUTABLE ASSETS PRODUCT_NAME VERSION LANGUAGE LICENSE)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "check-install: ${setting} is not given")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installResult OUTPUT_VARIABLE installOutput ERROR_VARIABLE installOutput)
if(NOT installResult EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installResult}):\n${installOutput}")
endif()

set(desktopEntry "share/applications/${APP_ID}.desktop")
set(metainfo "share/metainfo/${APP_ID}.metainfo.xml")
set(executable "games/${EXECUTABLE}")
set(iconSides 32 64 128 256)
# Each side as PNG's IHDR holds it: a big-endian word, read in hexadecimal.
set(hexSide32 00000020)
set(hexSide64 00000040)
set(hexSide128 00000080)
set(hexSide256 00000100)
set(icons)
foreach(side IN LISTS iconSides)
  list(APPEND icons "share/icons/hicolor/${side}x${side}/apps/${APP_ID}.png")
endforeach()
set(expected "${executable}" "${desktopEntry}" ${icons} "${metainfo}"
    "share/man/man6/${EXECUTABLE}.6.gz" "share/man/zh_CN/man6/${EXECUTABLE}.6.gz"
    "share/doc/${EXECUTABLE}/changelog.gz" "share/doc/${EXECUTABLE}/copyright")
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
if(NOT installed STREQUAL expected)
  list(JOIN expected "\n  " expectedText)
  list(JOIN installed "\n  " installedText)
  message(FATAL_ERROR "Installed files differ.\nExpected:\n  ${expectedText}\nInstalled:\n  ${installedText}")
endif()

set(problems "")

execute_process(COMMAND test -x "${PREFIX}/${executable}" RESULT_VARIABLE notExecutable)
if(notExecutable)
  string(APPEND problems "${executable} is not executable\n")
endif()

# The 32 x 32 icon is the window's: the same file the build embeds; the
# larger ones are the generator's drawings at their sizes.
foreach(side IN LISTS iconSides)
  set(icon "share/icons/hicolor/${side}x${side}/apps/${APP_ID}.png")
  set(source "${ASSETS}/icon-${side}.png")
  if(side EQUAL 32)
    set(source "${ASSETS}/icon.png")
  endif()
  file(SHA256 "${source}" sourceHash)
  file(SHA256 "${PREFIX}/${icon}" installedHash)
  if(NOT sourceHash STREQUAL installedHash)
    string(APPEND problems "${icon} is not ${source}\n")
  endif()
  # PNG: the width and height are the first two words of IHDR, at byte 16.
  file(READ "${PREFIX}/${icon}" iconSize OFFSET 16 LIMIT 8 HEX)
  set(wantedSize "${hexSide${side}}${hexSide${side}}")
  if(NOT iconSize STREQUAL wantedSize)
    string(APPEND problems "${icon} is not ${side} x ${side} (IHDR size ${iconSize})\n")
  endif()
endforeach()

file(STRINGS "${PREFIX}/${desktopEntry}" names REGEX "^Name=")
if(NOT names STREQUAL "Name=${PRODUCT_NAME}")
  string(APPEND problems "${desktopEntry}: expected Name=${PRODUCT_NAME}, found '${names}'\n")
endif()
# The menu starts the game by its full path: PREFIX/games is seldom on PATH.
foreach(key Exec TryExec)
  file(STRINGS "${PREFIX}/${desktopEntry}" lines REGEX "^${key}=")
  if(NOT lines STREQUAL "${key}=${PREFIX}/${executable}")
    string(APPEND problems "${desktopEntry}: expected ${key}=${PREFIX}/${executable}, found '${lines}'\n")
  endif()
endforeach()

file(READ "${PREFIX}/${metainfo}" metainfoText)
foreach(wanted "<id>${APP_ID}</id>" "<name>${PRODUCT_NAME}</name>" "<release version=\"${VERSION}\""
               ">${LANGUAGE}</lang>" "<project_license>${LICENSE}</project_license>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
  string(FIND "${metainfoText}" "${wanted}" at)
  if(at EQUAL -1)
    string(APPEND problems "${metainfo} lacks ${wanted}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "Installed as expected into ${PREFIX}")
