#pragma once

#include "platform/canvas/picture.h"

#include <chrono>

namespace sound {

// Opens the sound output; without the SDL libraries the game stays silent.
// Once open, the output closes its device after some seconds of silence,
// so that no sound stream runs while nothing plays, and opens it again on
// a thread of its own for the next sound. A device that cannot be opened,
// now or later, or that is lost while open, is tried again the same way
// at the next sound.
void open();
void close();

// Starts the WAV file image playing and returns at once. A sound already
// playing goes on; data that is not a playable WAV plays nothing. Where the
// device is resting the sound starts as soon as it has opened again.
void playSound(canvas::Bytes wav, bool loop);

// Whether playSound would play the WAV file image: it is read and converted
// for the open output as playSound does, then dropped. Waits for the
// output's thread to open a resting device; false while the output is
// closed or no device can be opened.
bool canPlay(canvas::Bytes wav);

// How many sounds are playing now, or waiting for the device to open
// again (0 when the output is closed or silent).
int playingCount();

// Whether the device is open, with its stream running.
bool isStreaming();

// How long the output waits after the last sound has ended before it
// closes its device; 3 seconds unless changed.
void setSilenceBeforeRest(std::chrono::milliseconds silence);

} // namespace sound
