#pragma once

// The keyboard as the canvas reads it: the keys down in the GUI thread's own
// keyboard state, which Windows builds from the key messages the thread
// takes in, over all of its windows (a message box included), by their
// virtual-key codes. The same key messages give the game window its Esc and
// its key-pressed event.

#include "platform/canvas/keyboard.h"

#include <windows.h>

#include <cstdint>

namespace toolkit {

// Starts watching the GUI thread's key messages, whatever loop takes them
// (a message box's too), so that a key going down wakes a resting tick.
// Once is enough; stopKeyboard ends it.
void watchKeyboard();
void stopKeyboard();

// The keys down now. The canvas reads it on every tick.
const canvas::KeyboardState& keyboardState();

// Ctrl 1, Shift 2, Alt 4, from the thread's keyboard state.
std::int32_t modifierBits();

// A key went down in the game window or its canvas (WM_KEYDOWN or
// WM_SYSKEYDOWN). True when the window took it for itself: plain Esc,
// which closes the window as its close box does. Otherwise the window's
// key-pressed event has run, and the key goes on as usual.
bool windowKeyDown(WPARAM virtualKey);

} // namespace toolkit
