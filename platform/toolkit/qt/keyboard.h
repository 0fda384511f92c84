#pragma once

// The keyboard as the canvas reads it: the keys down in the GUI thread's key
// events, over all of the program's windows (a message box included), by
// their virtual-key codes. The same key events give the game window its Esc
// and its key-pressed event.

#include "platform/canvas/keyboard.h"

#include <Qt>

#include <cstdint>

namespace toolkit {

// Starts reading every key event of the application; once is enough.
void watchKeyboard();

// The keys down now. The canvas reads it on every tick.
const canvas::KeyboardState& keyboardState();

// The virtual-key code of a Qt key, 0 for a key that has none.
std::int32_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace toolkit
