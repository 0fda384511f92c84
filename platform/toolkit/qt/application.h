#pragma once

// The Qt side of the toolkit, for its own widgets and its tests: the loaded
// game window, and pictures as Qt images.

#include "platform/canvas/picture.h"

#include <QImage>

namespace toolkit {

class GameWindow;

// The window loadFirstWindow made, while it exists.
GameWindow* gameWindow();

// A picture file image (PNG or GIF, its first frame) as a QImage, read by
// the canvas's own decoders; a null image when it does not decode.
QImage imageOf(canvas::Bytes picture);

} // namespace toolkit
