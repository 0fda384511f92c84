# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake,
# the windows preset): no Qt, the Win32 toolkit, and one portable executable
# that imports only Windows' own DLLs.

# --- The libraries ---------------------------------------------------------

# libpng, giflib, SDL2 and SDL2_mixer cross-built from Debian's sources, and
# zlib, in one prefix outside the checkout, named by the versions. The
# script builds them on first use and only names the prefix once they are
# there, so each configure asks it, and follows a change of version. A
# prefix given with -DOKANDU_WINDOWS_LIBS=... is used as it is.
if(NOT DEFINED CACHE{OKANDU_WINDOWS_LIBS})
  message(STATUS "Looking for the cross-built libraries (tools/build-windows-libs)")
  execute_process(
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/build-windows-libs
    OUTPUT_VARIABLE libsOutput
    RESULT_VARIABLE libsResult)
  if(NOT libsResult EQUAL 0)
    message(FATAL_ERROR "tools/build-windows-libs failed; its output says why")
  endif()
  string(REGEX MATCH "[^\n]+\n?$" libsPrefix "${libsOutput}")
  string(STRIP "${libsPrefix}" OKANDU_WINDOWS_LIBS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/build-windows-libs)
endif()
message(STATUS "Windows libraries: ${OKANDU_WINDOWS_LIBS}")
# What was found in another prefix (older versions) is looked for afresh.
if(NOT OKANDU_WINDOWS_LIBS STREQUAL OKANDU_WINDOWS_LIBS_FOUND_IN)
  foreach(variable GIF_INCLUDE_DIR GIF_LIBRARY SDL2_DIR SDL2_mixer_DIR)
    unset(${variable} CACHE)
  endforeach()
  set(OKANDU_WINDOWS_LIBS_FOUND_IN ${OKANDU_WINDOWS_LIBS} CACHE INTERNAL "")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${OKANDU_WINDOWS_LIBS})
list(APPEND CMAKE_PREFIX_PATH ${OKANDU_WINDOWS_LIBS})
# Static archives only: the MinGW sysroot also holds import libraries
# (libz.dll.a) that would tie the game to DLLs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_ROOT ${OKANDU_WINDOWS_LIBS})
set(ZLIB_LIBRARY ${OKANDU_WINDOWS_LIBS}/lib/libz.a)
set(ZLIB_INCLUDE_DIR ${OKANDU_WINDOWS_LIBS}/include)
find_package(ZLIB REQUIRED)
set(PNG_LIBRARY ${OKANDU_WINDOWS_LIBS}/lib/libpng16.a)
set(PNG_PNG_INCLUDE_DIR ${OKANDU_WINDOWS_LIBS}/include)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)

# GoogleTest from Debian's source package (googletest), built with the game.
set(OKANDU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${OKANDU_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)

# --- Compiling and linking -------------------------------------------------

# Unicode Win32 calls throughout; no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
# The C and C++ runtimes, winpthread and every library linked in, so the
# executable runs by itself from any folder. Windows' own hardening of a
# PE image: address-space randomisation (also above 4 GB), no execution of
# data pages. No time stamp in the header, so one commit builds the same bytes.
add_link_options(-static -static-libgcc -static-libstdc++
                 LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va
                 LINKER:--no-insert-timestamp)
if(NOT OKANDU_SANITIZE)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-fstack-protector-strong)
endif()

# The file embedder, made with the build machine's compiler and run there.
find_program(OKANDU_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(OKANDU_EMBED ${CMAKE_CURRENT_BINARY_DIR}/host/okandu-embed)
add_custom_command(
  OUTPUT ${OKANDU_EMBED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
  COMMAND ${OKANDU_HOST_CXX} -std=c++20 -O2 -o ${OKANDU_EMBED} ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed.cpp
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/embed.cpp
  COMMENT "Building the file embedder for the build machine"
  VERBATIM)

# --- The toolkit -----------------------------------------------------------

set(OKANDU_WIN32_TOOLKIT ${CMAKE_CURRENT_SOURCE_DIR}/platform/toolkit/win32/toolkit.cmake)

# The Win32 toolkit's own file defines okandu_toolkit (its sources and the
# Windows libraries it calls); the canvas, the sound output and the clock
# come in here, as on Linux.
macro(okandu_windows_toolkit)
  if(EXISTS ${OKANDU_WIN32_TOOLKIT})
    include(${OKANDU_WIN32_TOOLKIT})
    target_link_libraries(okandu_toolkit PUBLIC okandu_canvas okandu_sound okandu_clock)
  else()
    message(WARNING "platform/toolkit/win32/toolkit.cmake is missing: the libraries and tests build, the game does not")
    add_library(okandu_toolkit INTERFACE)
    target_link_libraries(okandu_toolkit INTERFACE okandu_canvas okandu_sound okandu_clock)
  endif()
endmacro()

# --- The executable ---------------------------------------------------------

# A GUI program (no console window), with its icon, manifest and version
# record as resources.
macro(okandu_windows_executable)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licenseText)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyrightLine "${licenseText}")
  set(OKANDU_COPYRIGHT "${CMAKE_MATCH_1}")
  string(REPLACE "." "," OKANDU_VERSION_COMMAS "${PROJECT_VERSION}")
  set(OKANDU_ICON_FILE ${CMAKE_CURRENT_SOURCE_DIR}/assets/icon.ico)
  set(OKANDU_MANIFEST_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/vellmora-okandu.manifest)
  configure_file(packaging/windows/vellmora-okandu.rc.in generated/vellmora-okandu.rc @ONLY)
  target_sources(vellmora-okandu PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated/vellmora-okandu.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/generated/vellmora-okandu.rc PROPERTIES
    OBJECT_DEPENDS "${OKANDU_ICON_FILE};${OKANDU_MANIFEST_FILE}")
  set_target_properties(vellmora-okandu PROPERTIES WIN32_EXECUTABLE ON)
  if(NOT EXISTS ${OKANDU_WIN32_TOOLKIT})
    set_target_properties(vellmora-okandu okandu_game PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endmacro()
