# The Windows executable under Wine on a private X server, played through
# real input (tests/e2e/wine-game-test). Included by the Windows build's
# tests; skipped where Wine, Xvfb, openbox or xdotool are missing.

# The drag path through the first maze comes from a tool of the machine
# that runs the test, made with its compiler as the file embedder is.
set(OKANDU_HOST_DRAG_PATH ${PROJECT_BINARY_DIR}/host/okandu-drag-path)
add_custom_command(
  OUTPUT ${OKANDU_HOST_DRAG_PATH}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
  COMMAND ${OKANDU_HOST_CXX} -std=c++20 -O2 -I${PROJECT_SOURCE_DIR} -o ${OKANDU_HOST_DRAG_PATH}
          ${PROJECT_SOURCE_DIR}/tests/e2e/drag_path.cpp ${PROJECT_SOURCE_DIR}/tests/support/maze_way.cpp
  DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/drag_path.cpp ${PROJECT_SOURCE_DIR}/tests/support/maze_way.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/maze_way.h
  COMMENT "Building the drag path tool for the build machine"
  VERBATIM)
add_custom_target(okandu-host-drag-path ALL DEPENDS ${OKANDU_HOST_DRAG_PATH})

# What the game's open message box says, read back under Wine.
add_executable(okandu-wine-box-text ${PROJECT_SOURCE_DIR}/tests/e2e/wine_box_text.cpp)
target_link_libraries(okandu-wine-box-text PRIVATE user32)

if(TARGET vellmora-okandu)
  # Its own Wine prefix (made on the first run, some 15 s, then kept), as
  # Wine's desktop process takes the display of the first program in a
  # prefix, and the unit tests run without one.
  add_test(NAME wine_e2e_game
    COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/wine-game-test $<TARGET_FILE:vellmora-okandu>
            $<TARGET_FILE:okandu-wine-box-text> ${OKANDU_HOST_DRAG_PATH} ${PROJECT_SOURCE_DIR}/tools/mazes/level1.txt
            ${CMAKE_CURRENT_BINARY_DIR}/e2e)
  set_tests_properties(wine_e2e_game PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()

# The Win32 toolkit's rules that need no window: under Wine as the other unit tests run.
okandu_wine_test(win32_toolkit_test SOURCES ${PROJECT_SOURCE_DIR}/tests/win32_toolkit_test.cpp LIBS okandu_toolkit)
