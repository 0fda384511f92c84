# The toolkit on Windows: the same interface as the Qt toolkit
# (platform/toolkit/toolkit.h, form.h), on Win32 alone. The control
# registry (controls.cpp) is shared with the Qt toolkit.
add_library(okandu_toolkit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas_window.cpp
)
# Windows 10 and later: the per-monitor DPI calls (GetDpiForWindow,
# AdjustWindowRectExForDpi, GetSystemMetricsForDpi).
target_compile_definitions(okandu_toolkit PUBLIC _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(okandu_toolkit PUBLIC okandu_canvas okandu_sound PRIVATE user32 gdi32 winmm)
