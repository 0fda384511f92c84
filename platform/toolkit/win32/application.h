#pragma once

// The Win32 side of the toolkit, for its own windows: the loaded game
// window, texts as Windows wants them, and pictures as icons.

#include "platform/canvas/picture.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace toolkit {

class GameWindow;

// The window loadFirstWindow made, while its Windows window exists.
GameWindow* gameWindow();

// UTF-8 as the UTF-16 that the wide Windows calls take.
std::wstring wideOf(std::string_view text);

// A picture file image (PNG or GIF, its first frame) as an icon of the given
// size, read by the canvas's own decoders; null when it does not decode.
HICON iconOf(canvas::Bytes picture, int width, int height);

// The session is ending (WM_ENDSESSION): the game closes as by its close
// box and shuts down before the system may end the process.
void endWithSession();

} // namespace toolkit
